#include "views/V21_FormView.h"

CV21_FormView::CV21_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V21, context, parent)
{
}
