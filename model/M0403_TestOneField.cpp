/*
 * Extends the shared test record with the name of the column under test. The base class handles
 * the common attributes, and "out_field" is read and written after them.
 */
#include "model/M0403_TestOneField.h"

#include "platform/XmlElement.h"

int CM0403_TestOneField::OpenKSX(const CXmlElement& node)
{
    OpenRecord(node, true);
    m_strOutField = GetAttribute(node, QStringLiteral("out_field"));
    return 0;
}

int CM0403_TestOneField::Save(CXmlElement& element) const
{
    SaveRecord(element);
    element.SetAttribute(QStringLiteral("out_field"), m_strOutField);
    return 0;
}

void CM0403_TestOneField::SetFromDialog(short testDB, const QString& outField)
{
    m_nTestDB = testDB;
    m_strOutField = outField;
}
