#pragma once
// The explanation view of "列データ加工": column processing.
#include "views/ExplanationView.h"

class CV20_FormView : public CExplanationView {
    Q_OBJECT
public:
    explicit CV20_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    // The lines of the text, in order.
    static QStringList Lines();
};
