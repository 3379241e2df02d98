#pragma once
// The form view of "スタイル文" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV52_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV52_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
