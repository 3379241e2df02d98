#pragma once
// The form view of "テスト実行" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV61_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV61_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
