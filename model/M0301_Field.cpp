/*
 * Keeps one sort key together with the table references it owns, and moves them between the XML
 * element, the sort key dialog and pasted keys. Every copy of tables into a key goes through
 * CopyTables, which appends, so callers that replace the list empty it first and renumber
 * afterwards. Reading only fills in the references; their data is attached by LoadTables or by a
 * copy that finds it in the document's cache.
 */
#include "model/M0301_Field.h"

#include "core/TraceLog.h"
#include "model/M0200_FieldRenamer.h"
#include "model/SortKeyDialogValues.h"
#include "platform/XmlElement.h"

namespace {
// The position of a word is its Order value: "descending" is at 1, which is kDescending.
const QList<QString> kOrderWords = {QStringLiteral("ascending"), QStringLiteral("descending")};
const QString kConversionTable = QStringLiteral("conversion_table");
} // namespace

CM0301_Field::CM0301_Field(CM03_SortKeys* owner) : m_pParent(owner) {}

CM0301_Field::CM0301_Field(const CM0301_Field& other, bool keepName)
    : CM00_KSXElement(other),
      m_pParent(other.m_pParent),
      m_nNum(other.m_nNum),
      m_strName(keepName ? other.m_strName : QString()),
      m_nOrder(other.m_nOrder)
{
    CopyTables(other.m_aConversionTable);
}

CM0301_Field::~CM0301_Field() = default;

void CM0301_Field::CopyTables(const std::vector<std::unique_ptr<CM030101_ConversionTable>>& tables)
{
    // The copies belong to this key, so they never point back to a key that may be deleted first.
    for (const auto& table : tables) {
        // The copy constructor looks the table up through the source's owner, so that owner must
        // still exist here; only then does the copy change to this key.
        auto copy = std::make_unique<CM030101_ConversionTable>(*table);
        copy->m_pParent = this;
        m_aConversionTable.push_back(std::move(copy));
    }
}

int CM0301_Field::OpenKSX(const CXmlElement& node)
{
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_strName = GetAttribute(node, QStringLiteral("name"));
    ReadChoice(GetAttribute(node, QStringLiteral("order")), kOrderWords, m_nOrder);
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != kConversionTable)
            continue;
        // The table joins the list before it is read, so after a failure the key still holds the
        // part that was read.
        m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(this));
        if (m_aConversionTable.back()->OpenKSX(*child) != 0)
            return 1;
    }
    return 0;
}

int CM0301_Field::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("name"), m_strName);
    element.SetAttribute(QStringLiteral("order"), WriteChoice(m_nOrder, kOrderWords));
    for (const auto& table : m_aConversionTable)
        if (table->Save(element.AppendElement(kConversionTable)) != 0)
            return 1;
    return 0;
}

int CM0301_Field::LoadTables()
{
    ZWT_TRACE("CM0301_Field::LoadTables");
    int failed = 0;
    for (const auto& table : m_aConversionTable) {
        if (!table->IsTableFileExisting()) {
            // Without this, a table attached earlier would go on supplying rows although its file
            // is gone.
            table->DetachTable();
            table->ReportMissingFile();
            ++failed;
            continue;
        }
        // SetTableInfo goes first because it takes the form and columns from the header; when it
        // fails, LoadTable is not tried. With three tables, one missing and one with an unreadable
        // header, the result is 2.
        if (table->SetTableInfo() != 0 || table->LoadTable(false) != 0) {
            ZWT_LOG(1, QStringLiteral("CM0301_Field::LoadTables() [ERROR] %1").arg(table->m_strFName));
            ++failed;
        }
    }
    return failed;
}

CSortKeyDialogValues CM0301_Field::GetDialogValues() const
{
    CSortKeyDialogValues values;
    values.name = m_strName;
    values.order = m_nOrder;
    for (const auto& table : m_aConversionTable)
        values.tables.push_back(std::make_unique<CM030101_ConversionTable>(*table));
    return values;
}

void CM0301_Field::SetFromDialog(const CSortKeyDialogValues& dialog)
{
    m_aConversionTable.clear();
    m_strName = dialog.name;
    m_nOrder = dialog.order;
    CopyTables(dialog.tables);
    for (size_t i = 0; i < m_aConversionTable.size(); ++i)
        m_aConversionTable[i]->m_nNum = int(i) + 1;
}

void CM0301_Field::PasteParts(bool name, bool order, bool tables, const CM0301_Field& source, bool keepName)
{
    if (name)
        m_strName = keepName ? source.m_strName : QString();
    if (order)
        m_nOrder = source.m_nOrder;
    if (!tables)
        return;
    std::vector<std::unique_ptr<CM030101_ConversionTable>> old;
    // The swap empties the source's list too when the source is this key, so the copies are then
    // made from old, which keeps the former tables alive until the function returns.
    old.swap(m_aConversionTable); // the source may be this key
    CopyTables(&source == this ? old : source.m_aConversionTable);
    // Copies bring the numbers of their source, so they are numbered again by position: 2, 5
    // becomes 1, 2.
    for (size_t i = 0; i < m_aConversionTable.size(); ++i)
        m_aConversionTable[i]->m_nNum = int(i) + 1;
}

void CM0301_Field::UpdateFieldName(const CM0200_FieldRenamer& renamer) { m_strName = renamer.GetNewName(m_strName); }
