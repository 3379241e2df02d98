#include "views/V53_FormView.h"

CV53_FormView::CV53_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V53, context, parent)
{
}
