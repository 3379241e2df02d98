#include "views/V11_FormView.h"

CV11_FormView::CV11_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V11, context, parent)
{
}
