/*
 * Keeps the line-break substitute as plain text, first from the settings, then from the element or
 * a dialog.
 */
#include "model/M0109_Excel.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "platform/XmlElement.h"


CM0109_Excel::CM0109_Excel(CM01_FileProcess* parent) : m_pParent(parent), m_value(Settings().GetExcelReturn()) {}

int CM0109_Excel::OpenKSX(const CXmlElement& node)
{
    // The settings' text holds only until an element is loaded; whatever GetAttribute returns
    // replaces it without a check.
    m_value = GetAttribute(node, QStringLiteral("return"));
    return 0;
}

int CM0109_Excel::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("return"), m_value);
    return 0;
}

void CM0109_Excel::SetFromDialog(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
