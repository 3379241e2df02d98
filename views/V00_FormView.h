#pragma once
// The form view of "説明" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV00_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV00_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
