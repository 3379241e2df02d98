#include "views/V60_FormView.h"

CV60_FormView::CV60_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V60, context, parent)
{
}
