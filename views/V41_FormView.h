#pragma once
// The form view of "ソート" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV41_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV41_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
