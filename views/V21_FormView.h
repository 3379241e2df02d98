#pragma once
// The form view of "処理内容一覧" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV21_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV21_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
