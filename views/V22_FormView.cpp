#include "views/V22_FormView.h"

CV22_FormView::CV22_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V22, context, parent)
{
}
