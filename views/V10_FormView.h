#pragma once
// The explanation view of "ファイル": the file settings.
#include "views/ExplanationView.h"

class CV10_FormView : public CExplanationView {
    Q_OBJECT
public:
    explicit CV10_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    // The lines of the text, in order.
    static QStringList Lines();
};
