#include "model/M0103_Record.h"

#include "model/M010101_DBRecord.h"
#include "platform/XmlElement.h"

int CM0103_Record::OpenKSX(const CXmlElement& node)
{
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != u"field")
            continue;
        m_aField.push_back(std::make_unique<CM0103_Field>(this));
        if (m_aField.back()->OpenKSX(*child) != 0)
            return 1;
    }
    return 0;
}

int CM0103_Record::Save(CXmlElement& element) const
{
    for (const auto& field : m_aField)
        if (field->Save(element.AppendElement(QStringLiteral("field"))) != 0)
            return 1;
    return 0;
}

void CM0103_Record::AddField(const QString& name, const QString& value)
{
    m_aField.push_back(std::make_unique<CM0103_Field>(this, name, value));
}

void CM0103_Record::SetFromRows(const CM010101_DBRecord& title, const CM010101_DBRecord& values)
{
    Clear();
    for (int i = 0; i < title.GetFieldCount(); ++i)
        AddField(title.GetValue(i), values.GetValue(i));
}
