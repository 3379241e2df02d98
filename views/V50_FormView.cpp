#include "views/V50_FormView.h"

CV50_FormView::CV50_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V50, context, parent)
{
}
