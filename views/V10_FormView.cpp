#include "views/V10_FormView.h"

CV10_FormView::CV10_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V10, context, parent)
{
}
