#include "views/V62_FormView.h"

CV62_FormView::CV62_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V62, context, parent)
{
}
