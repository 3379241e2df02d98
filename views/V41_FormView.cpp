#include "views/V41_FormView.h"

CV41_FormView::CV41_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V41, context, parent)
{
}
