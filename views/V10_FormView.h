#pragma once
// The form view of "ファイルの説明" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV10_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV10_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
