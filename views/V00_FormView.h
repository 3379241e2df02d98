#pragma once
// The explanation view of the root: the whole program and the style sheet format.
#include "views/ExplanationView.h"

class CV00_FormView : public CExplanationView {
    Q_OBJECT
public:
    explicit CV00_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    // The lines of the text, in order.
    static QStringList Lines();
};
