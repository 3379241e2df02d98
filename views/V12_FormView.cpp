#include "views/V12_FormView.h"

CV12_FormView::CV12_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V12, context, parent)
{
}
