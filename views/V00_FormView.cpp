#include "views/V00_FormView.h"

CV00_FormView::CV00_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewStandIn(EFormView::V00, context, parent)
{
}
