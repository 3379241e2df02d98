#include "views/V52_FormView.h"

CV52_FormView::CV52_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V52, context, parent)
{
}
