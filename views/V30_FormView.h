#pragma once
// The explanation view of "レコード": record arrangement.
#include "views/ExplanationView.h"

class CV30_FormView : public CExplanationView {
    Q_OBJECT
public:
    explicit CV30_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    // The lines of the text, in order.
    static QStringList Lines();
};
