#include "views/V20_FormView.h"

CV20_FormView::CV20_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V20, context, parent)
{
}
