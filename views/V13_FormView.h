#pragma once
// The form view of "入力ファイル" (a stand-in until the view is built).
#include "views/FormViewStandIn.h"

class CV13_FormView : public CFormViewStandIn {
    Q_OBJECT
public:
    explicit CV13_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
};
