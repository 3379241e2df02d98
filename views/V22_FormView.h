#pragma once
// The form view of "全列テスト" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV22_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV22_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
