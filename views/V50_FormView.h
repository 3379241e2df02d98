#pragma once
// The form view of "スタイル処理の説明" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV50_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV50_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
