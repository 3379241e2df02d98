#include "views/V30_FormView.h"

CV30_FormView::CV30_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V30, context, parent)
{
}
