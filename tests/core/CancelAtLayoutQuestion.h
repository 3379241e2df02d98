#pragma once
// Answers the layout application's question 「PT-K7 起動確認」 with キャンセル while it is installed,
// and counts how often it was asked; `whileAsked`, when given, runs while the question is open.
#include "core/PTK7DialogService.h"

#include <functional>
#include <memory>

class CancelAtLayoutQuestion : public CPTK7DialogService {
public:
    static std::shared_ptr<int> Install(std::function<void()> whileAsked = {})
    {
        auto asked = std::make_shared<int>(0);
        auto service = std::make_unique<CancelAtLayoutQuestion>();
        service->m_asked = asked;
        service->m_whileAsked = std::move(whileAsked);
        CPTK7DialogService::Install(std::move(service));
        return asked;
    }
    int AskOpenDocuments(qint64, int) override
    {
        ++*m_asked;
        if (m_whileAsked)
            m_whileAsked();
        return kCancel;
    }
    bool CanAsk() const override { return true; }

private:
    std::shared_ptr<int> m_asked;
    std::function<void()> m_whileAsked;
};
