#pragma once
// The form view of "分岐" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV51_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV51_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
