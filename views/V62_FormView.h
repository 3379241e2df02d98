#pragma once
// The form view of "一括実行" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV62_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV62_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
