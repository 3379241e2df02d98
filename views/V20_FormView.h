#pragma once
// The form view of "列データ加工の説明" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV20_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV20_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
