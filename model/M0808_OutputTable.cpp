/*
 * Reads, saves and maintains the settings of the plain table and its column entries. ColumnNames
 * works out the available columns, UpdateFieldList fits the stored entries to them, and
 * WrittenColumns, taken before and after, tells whether a run's result changed. Lookups go by
 * name, and the first entry wins. The parent is cast to the execution section to reach the style
 * sheet, so it must be that or null.
 */
#include "model/M0808_OutputTable.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M0200_FieldRenamer.h"
#include "model/M08_Encoding.h"
#include "model/M0102_ColumnLists.h"
#include "model/M08_Execution.h"
#include "platform/XmlElement.h"

#include <utility>
#include <vector>

namespace {
// The columns of `names` that a run of `table` writes, each with the header it is written under.
std::vector<std::pair<QString, QString>> WrittenColumns(const CM0808_OutputTable& table, const QStringList& names)
{
    std::vector<std::pair<QString, QString>> written;
    if (table.m_nOutput == 0)
        return written;
    // As the table writer selects: without the list every column under its own name, with it
    // by the first entry of the name.
    for (const QString& name : names) {
        if (table.m_nFieldMod == 0) {
            written.emplace_back(name, name);
        } else if (const CM080801_Field* field = table.FindField(name); field != nullptr && field->m_nOutput != 0) {
            written.emplace_back(name, field->m_strModName);
        }
    }
    return written;
}
} // namespace

int CM0808_OutputTable::OpenKSX(const CXmlElement& node)
{
    ReadFlag(GetAttribute(node, QStringLiteral("output")), m_nOutput);
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    M08_Encoding::Read(GetAttribute(node, QStringLiteral("encoding")), m_nEncoding, false);
    m_strFormat = GetAttribute(node, QStringLiteral("format"));
    // An unknown word leaves the code at its earlier value. On a new table that is 1, so Save then
    // writes "csv" and not the word read.
    if (m_strFormat == u"tsv")
        m_nFormat = 0;
    else if (m_strFormat == u"csv")
        m_nFormat = 1;
    ReadFlag(GetAttribute(node, QStringLiteral("field_mod")), m_nFieldMod);
    ReadFlag(GetAttribute(node, QStringLiteral("open")), m_nOpen);
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != u"field")
            continue;
        m_aField.push_back(std::make_unique<CM080801_Field>(this));
        if (m_aField.back()->OpenKSX(*child) != 0)
            return 1;
    }
    return 0;
}

int CM0808_OutputTable::Save(CXmlElement& element) const
{
    // The stored word follows the code; an unknown code keeps the word as read.
    QString format = m_strFormat;
    if (m_nFormat == 0)
        format = QStringLiteral("tsv");
    else if (m_nFormat == 1)
        format = QStringLiteral("csv");
    element.SetAttribute(QStringLiteral("output"), WriteFlag(m_nOutput));
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("encoding"), M08_Encoding::Write(m_nEncoding));
    element.SetAttribute(QStringLiteral("format"), format);
    element.SetAttribute(QStringLiteral("field_mod"), WriteFlag(m_nFieldMod));
    element.SetAttribute(QStringLiteral("open"), WriteFlag(m_nOpen));
    for (const auto& field : m_aField)
        if (field->Save(element.AppendElement(QStringLiteral("field"))) != 0)
            return 1;
    return 0;
}

void CM0808_OutputTable::SetFromView(const OutputTableViewValues& v)
{
    m_nOutput = v.output;
    m_strFName = v.fname;
    m_nEncoding = v.encoding;
    m_nFormat = v.format;
    m_strFormat = v.formatText;
    m_nFieldMod = v.fieldMod;
    m_nOpen = v.open;
}

CM080801_Field* CM0808_OutputTable::FindField(const QString& name) const
{
    for (const auto& field : m_aField)
        if (field->m_strName == name)
            return field.get();
    return nullptr;
}

// Has to run before the next UpdateFieldList when columns are renamed. Otherwise the new name
// finds no entry and gets a fresh one without the user's choices.
void CM0808_OutputTable::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (const auto& field : m_aField)
        field->m_strName = renamer.GetNewName(field->m_strName);
}

// This order becomes the order of the entries after a rebuild. Without a style sheet only the five
// record-number names from the settings remain.
QStringList CM0808_OutputTable::ColumnNames() const
{
    const auto* execution = static_cast<const CM08_Execution*>(m_pParent);
    const CKSX* doc = execution ? execution->m_pParent : nullptr;
    QStringList names;
    if (doc)
        for (const CM010201_Order* order : CM0102_ColumnLists::UsedInStoredOrder(doc->m_pFileProcess->m_pFldFormat->m_aOrder))
            names.append(order->m_strName);
    const CZWTINI& ini = Settings();
    names << ini.GetSysFldIntermediateNameDbFileNo() << ini.GetSysFldIntermediateNameDbRecNo()
          << ini.GetSysFldIntermediateNameDbEndRecNo() << ini.GetSysFldIntermediateNameOutRecNo()
          << ini.GetSysFldIntermediateNameOutEndRecNo();
    if (doc)
        for (int i = 0; i < doc->m_pTextProcess->GetCount(); ++i)
            names.append(doc->m_pTextProcess->GetNewField(i)->GetName());
    return names;
}

// Searches the whole order list, while ColumnNames takes only the used columns. The difference
// tells a column out of use from one that is gone.
bool CM0808_OutputTable::HasInputColumn(const QString& name) const
{
    const auto* execution = static_cast<const CM08_Execution*>(m_pParent);
    const CKSX* doc = execution ? execution->m_pParent : nullptr;
    return doc && doc->m_pFileProcess->m_pFldFormat->FindOrder(name) != nullptr;
}

bool CM0808_OutputTable::IsMissing(const QString& name) const
{
    const auto* execution = static_cast<const CM08_Execution*>(m_pParent);
    if (execution == nullptr || execution->m_pParent == nullptr)
        return false; // a table of no style sheet has nothing to miss
    return !HasInputColumn(name) && !ColumnNames().contains(name);
}

// The names must be input columns; this is not checked here. With output and field_mod both 0, an
// entry A that is marked written under header A is not reported, but under header B it is, as a
// choice. With output 1 and field_mod 0, each name given is reported, once.
QStringList CM0808_OutputTable::TakenOutWhenUnused(const QStringList& names) const
{
    QStringList lost;
    for (const QString& name : names) {
        const CM080801_Field* field = FindField(name);
        const bool written = m_nOutput != 0 && (m_nFieldMod == 0 || (field && field->m_nOutput != 0));
        const bool chosen = field && (field->m_nOutput == 0 || field->m_strModName != name);
        if ((written || chosen) && !lost.contains(name))
            lost.append(name);
    }
    return lost;
}

bool CM0808_OutputTable::UpdateFieldList()
{
    const QStringList names = ColumnNames();
    const auto before = WrittenColumns(*this, names);
    // The entry of an input column the style sheet no longer uses goes; a missing one stays.
    std::erase_if(m_aField, [&](const std::unique_ptr<CM080801_Field>& field) {
        return !names.contains(field->m_strName) && HasInputColumn(field->m_strName);
    });
    // The erase has to come first: this overload keeps entries that are not named, so one for an
    // unused column would stay at the end.
    UpdateFieldList(names);
    // Say column C is new and the table is on. With field_mod set, the pair (C, C) is added and
    // the result is true. With field_mod 0 the pairs come from the names alone, so both lists are
    // equal and the result is false.
    return WrittenColumns(*this, names) != before;
}

void CM0808_OutputTable::UpdateFieldList(const QStringList& names)
{
    std::vector<std::unique_ptr<CM080801_Field>> fields;
    for (const QString& name : names) {
        const CM080801_Field* old = FindField(name);
        // A known name gets a copy, because the original must stay in m_aField for FindField until
        // the lists are swapped at the end. A new name starts as written, with itself as header.
        fields.push_back(old ? std::make_unique<CM080801_Field>(*old) : std::make_unique<CM080801_Field>(this, name));
    }
    // A second entry of one name was never read; the first of each other name stays.
    QStringList kept;
    for (auto& field : m_aField) {
        // With names A, B and old entries B, X, X, the result is a new A, the copied B and the
        // first X.
        if (names.contains(field->m_strName) || kept.contains(field->m_strName))
            continue;
        // Must precede the move, which leaves field null.
        kept.append(field->m_strName);
        fields.push_back(std::move(field));
    }
    m_aField = std::move(fields);
}
