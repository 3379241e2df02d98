#pragma once
// The explanation view of "スタイル処理": style processing.
#include "views/ExplanationView.h"

class CV50_FormView : public CExplanationView {
    Q_OBJECT
public:
    explicit CV50_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    // The lines of the text, in order.
    static QStringList Lines();
};
