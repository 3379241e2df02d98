#pragma once
// Makes the form view of a class: the one place that knows every view's header.
#include "views/FormViewBase.h"

// A new view, owned by `parent`; null for EFormView::Count.
CFormViewBase* CreateFormView(EFormView kind, const SFormViewContext& context, QWidget* parent);
