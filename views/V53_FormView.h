#pragma once
// The form view of "条件" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV53_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV53_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
