#include "views/V31_FormView.h"

CV31_FormView::CV31_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V31, context, parent)
{
}
