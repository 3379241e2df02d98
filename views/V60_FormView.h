#pragma once
// The form view of "実行の説明" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV60_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV60_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
