#pragma once
// The form view of "行抽出" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV31_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV31_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
