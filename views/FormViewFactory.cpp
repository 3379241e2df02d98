/*
 * Maps each view kind to the constructor of its class and passes the context and parent through
 * unchanged. It keeps no state, so two calls with the same kind give two separate views. The
 * parent deletes the view under Qt's ownership rule; with a null parent that duty falls to the
 * caller.
 */
#include "views/FormViewFactory.h"

#include "views/V00_FormView.h"
#include "views/V10_FormView.h"
#include "views/V11_FormView.h"
#include "views/V12_FormView.h"
#include "views/V13_FormView.h"
#include "views/V20_FormView.h"
#include "views/V21_FormView.h"
#include "views/V22_FormView.h"
#include "views/V30_FormView.h"
#include "views/V31_FormView.h"
#include "views/V41_FormView.h"
#include "views/V50_FormView.h"
#include "views/V51_FormView.h"
#include "views/V52_FormView.h"
#include "views/V53_FormView.h"
#include "views/V60_FormView.h"
#include "views/V61_FormView.h"
#include "views/V62_FormView.h"

CFormViewBase* CreateFormView(EFormView kind, const SFormViewContext& context, QWidget* parent)
{
    // There is no default label, so a compiler that warns about unhandled enumerators reports a
    // kind added to EFormView without a case here.
    switch (kind) {
    case EFormView::V00: return new CV00_FormView(context, parent);
    case EFormView::V10: return new CV10_FormView(context, parent);
    case EFormView::V11: return new CV11_FormView(context, parent);
    case EFormView::V12: return new CV12_FormView(context, parent);
    case EFormView::V13: return new CV13_FormView(context, parent);
    case EFormView::V20: return new CV20_FormView(context, parent);
    case EFormView::V21: return new CV21_FormView(context, parent);
    case EFormView::V22: return new CV22_FormView(context, parent);
    case EFormView::V30: return new CV30_FormView(context, parent);
    case EFormView::V31: return new CV31_FormView(context, parent);
    case EFormView::V41: return new CV41_FormView(context, parent);
    case EFormView::V50: return new CV50_FormView(context, parent);
    case EFormView::V51: return new CV51_FormView(context, parent);
    case EFormView::V52: return new CV52_FormView(context, parent);
    case EFormView::V53: return new CV53_FormView(context, parent);
    case EFormView::V60: return new CV60_FormView(context, parent);
    case EFormView::V61: return new CV61_FormView(context, parent);
    case EFormView::V62: return new CV62_FormView(context, parent);
    // Count is the number of kinds and not a view, so it leaves the switch and gives null.
    case EFormView::Count: break;
    }
    return nullptr;
}
