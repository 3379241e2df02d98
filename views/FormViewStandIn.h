#pragma once
// A placeholder for a form view that is not built yet: it names its class and has nothing to
// apply, so the frame's table of views is complete while each view is built on its own.
#include "views/FormViewBase.h"

class CFormViewStandIn : public CFormViewBase {
    Q_OBJECT
public:
    CFormViewStandIn(EFormView kind, const SFormViewContext& context, QWidget* parent = nullptr);
    bool IsStandIn() const override { return true; }
};
