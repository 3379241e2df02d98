#pragma once
// The form view of "スタイル文自動生成" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV12_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV12_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
