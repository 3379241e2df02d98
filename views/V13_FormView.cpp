#include "views/V13_FormView.h"

CV13_FormView::CV13_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V13, context, parent)
{
}
