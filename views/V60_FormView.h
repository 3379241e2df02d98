#pragma once
// The explanation view of "実行": the runs.
#include "views/ExplanationView.h"

class CV60_FormView : public CExplanationView {
    Q_OBJECT
public:
    explicit CV60_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    // The lines of the text, in order.
    static QStringList Lines();
};
