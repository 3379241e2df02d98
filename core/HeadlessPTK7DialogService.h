#pragma once
// Without a display nobody can close PT-K7's documents or agree to discard them: the question is
// reported with the process and its number of documents (standard error, trace log, status file) and answered with kNoAnswer, which fails the
// operation. It never ends PT-K7, which would throw away the user's open documents.
#include "core/PTK7DialogService.h"

class CHeadlessPTK7DialogService : public CPTK7DialogService {
public:
    int AskOpenDocuments(qint64 process, int documents) override;
    bool CanAsk() const override { return false; }
};
