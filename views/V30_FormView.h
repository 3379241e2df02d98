#pragma once
// The form view of "レコードの説明" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV30_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV30_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
