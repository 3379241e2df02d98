/*
 * Builds a view that shows just its class name, centred; the label and layout are its children and
 * go when it goes.
 */
#include "views/FormViewStandIn.h"

#include <QLabel>
#include <QVBoxLayout>

CFormViewStandIn::CFormViewStandIn(EFormView kind, const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(kind, context, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(ClassName(), this);
    label->setObjectName(QStringLiteral("standInClass"));
    label->setAccessibleName(QStringLiteral("画面"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
