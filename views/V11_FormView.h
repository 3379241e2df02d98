#pragma once
// The form view of "サンプル作成" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV11_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV11_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
