#include "views/V51_FormView.h"

CV51_FormView::CV51_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V51, context, parent)
{
}
