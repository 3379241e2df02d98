/*
 * Holds two dialog choices as small numbers and translates them to and from attribute text. Values
 * start from the settings, may be replaced by a style sheet, and change later through the options
 * page, which also flags the document.
 */
#include "model/M0916_ShowDialog.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M09_Initial.h"
#include "platform/XmlElement.h"

namespace {
// The position in this list is the stored number, so 1 is written as "on_style"; reordering the
// entries would change the meaning of values already held.
const QList<QString> kPalette = {QStringLiteral("on_edit"), QStringLiteral("on_style"), QStringLiteral("always")};
}

CM0916_ShowDialog::CM0916_ShowDialog(CM09_Initial* parent)
    : m_pParent(parent),
      m_nFieldPalette(short(Settings().GetShowDialogFieldPalette())),
      m_nConfirmation(short(Settings().GetShowDialogConfirmation()))
{
}

int CM0916_ShowDialog::OpenKSX(const CXmlElement& node)
{
    ReadChoice(GetAttribute(node, QStringLiteral("field_palette")), kPalette, m_nFieldPalette);
    ReadFlag(GetAttribute(node, QStringLiteral("confirmation")), m_nConfirmation);
    return 0;
}

int CM0916_ShowDialog::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("field_palette"), WriteChoice(m_nFieldPalette, kPalette));
    element.SetAttribute(QStringLiteral("confirmation"), WriteFlag(m_nConfirmation));
    return 0;
}

void CM0916_ShowDialog::SetFromDialog(short fieldPalette, short confirmation)
{
    bool changed = false;
    if (fieldPalette != m_nFieldPalette) {
        m_nFieldPalette = fieldPalette;
        changed = true;
    }
    if (confirmation != m_nConfirmation) {
        m_nConfirmation = confirmation;
        changed = true;
    }
    // The flag is set here but not cleared, so equal values leave an earlier mark alone. Going
    // from (0, 1) to (2, 1) changes the palette and sets it.
    if (changed && m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
