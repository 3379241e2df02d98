#include "views/V61_FormView.h"

CV61_FormView::CV61_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V61, context, parent)
{
}
