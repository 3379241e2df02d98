/*
 * Holds the definition of a processed column and keeps it consistent while it is read, saved,
 * edited in the dialog, copied or partly pasted. The column owns its input columns and three
 * parts, and each of them points back to it, so code that copies or moves one in must also set its
 * owner. The three parts exist from Init until Clear, and the other methods use them without a
 * null check. Dialog values go out through GetDialogValues and come back through SetFromDialog,
 * which rebuilds the column from nothing.
 */
#include "model/M0402_NewField.h"

#include "core/TagTextEscape.h"
#include "core/TraceLog.h"
#include "model/NewFieldDialogValues.h"
#include "platform/XmlElement.h"

namespace {
const QString kInField = QStringLiteral("in_field");
const QString kStringSelection = QStringLiteral("string_selection");
const QString kConversionTable = QStringLiteral("conversion_table");
const QString kAdditionalWord = QStringLiteral("additional_word");
} // namespace

CM0402_NewField::CM0402_NewField(CM04_TextProcess* owner) : m_pParent(owner) { Init(); }

CM0402_NewField::CM0402_NewField(const CM0402_NewField& other)
    : CM00_KSXElement(other),
      m_pParent(other.m_pParent),
      m_strName(other.m_strName),
      m_nNum(other.m_nNum),
      m_strDelimiter2Join(other.m_strDelimiter2Join),
      m_nWDelimiter(other.m_nWDelimiter),
      m_pStringSelection(std::make_unique<CM040202_StringSelection>(*other.m_pStringSelection)),
      m_pConversionTable(std::make_unique<CM040203_ConversionTable>(*other.m_pConversionTable)),
      m_pAdditionalWord(std::make_unique<CM040204_AdditionalWord>(*other.m_pAdditionalWord))
{
    // The parts were copied with the source column as their owner. Without these lines they would
    // point to a deleted column once the source is gone, and the tables would climb through it to
    // find the document.
    m_pStringSelection->m_pParent = this;
    m_pConversionTable->m_pParent = this;
    m_pAdditionalWord->m_pParent = this;
    for (const auto& field : other.m_aInField) {
        auto copy = std::make_unique<CM040201_InField>(*field);
        copy->m_pParent = this;
        m_aInField.push_back(std::move(copy));
    }
}

CM0402_NewField::~CM0402_NewField() { Clear(); }

// Creates new parts instead of resetting the old ones, so pointers to earlier parts or input
// columns are invalid afterwards.
void CM0402_NewField::Init()
{
    m_strName.clear();
    m_nNum = 0;
    m_strDelimiter2Join.clear();
    m_nWDelimiter = 0;
    m_aInField.clear();
    m_pStringSelection = std::make_unique<CM040202_StringSelection>(this);
    m_pConversionTable = std::make_unique<CM040203_ConversionTable>(this);
    m_pAdditionalWord = std::make_unique<CM040204_AdditionalWord>(this);
}

// Leaves the three part pointers null, so except in the destructor Init has to follow before the
// column is used again.
void CM0402_NewField::Clear()
{
    m_aInField.clear();
    m_pStringSelection.reset();
    m_pConversionTable.reset();
    m_pAdditionalWord.reset();
}

int CM0402_NewField::OpenKSX(const CXmlElement& node)
{
    m_strName = GetAttribute(node, QStringLiteral("name"));
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_strDelimiter2Join = UnescapeTagText(GetAttribute(node, QStringLiteral("delimiter2join")));
    ReadFlag(GetAttribute(node, QStringLiteral("w_delimiter")), m_nWDelimiter);
    // Children may come in any order. Each "in_field" adds an input column, while the other
    // elements are read into the part that already exists. An unknown element is ignored.
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (child->Name() == kInField) {
            m_aInField.push_back(std::make_unique<CM040201_InField>(this));
            result = m_aInField.back()->OpenKSX(*child);
        } else if (child->Name() == kStringSelection) {
            result = m_pStringSelection->OpenKSX(*child);
        } else if (child->Name() == kConversionTable) {
            result = m_pConversionTable->OpenKSX(*child);
        } else if (child->Name() == kAdditionalWord) {
            result = m_pAdditionalWord->OpenKSX(*child);
        }
        // What was read before the failure stays in the column, so the caller has to discard it.
        if (result != 0) {
            ZWT_LOG(1, QStringLiteral("CM0402_NewField::OpenKSX() %1 [ERROR]").arg(child->Name()));
            return 1;
        }
    }
    return 0;
}

int CM0402_NewField::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("name"), m_strName);
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("delimiter2join"), EscapeTagText(m_strDelimiter2Join));
    element.SetAttribute(QStringLiteral("w_delimiter"), WriteFlag(m_nWDelimiter));
    // Input columns are written in list order, which need not agree with their "num" values. A
    // failure in a child ends the saving and leaves the element partly filled.
    for (const auto& field : m_aInField)
        if (field->Save(element.AppendElement(kInField)) != 0)
            return 1;
    element.AppendComment(QStringLiteral("★ 文字抽出 ★"));
    if (m_pStringSelection->Save(element.AppendElement(kStringSelection)) != 0)
        return 1;
    element.AppendComment(QStringLiteral("★ 変換テーブル ★"));
    if (m_pConversionTable->Save(element.AppendElement(kConversionTable)) != 0)
        return 1;
    element.AppendComment(QStringLiteral("★ 前後への付加文字 ★"));
    return m_pAdditionalWord->Save(element.AppendElement(kAdditionalWord));
}

void CM0402_NewField::SetFromDialog(const CNewFieldDialogValues& dialog)
{
    // The dialog's tables may have been copied from this column and still point to its list:
    // they are copied while that list exists.
    auto tables = std::make_unique<CM040203_ConversionTable>(this);
    tables->SetFromDialog(dialog.tables);
    Clear();
    Init();
    // This has to come after Init, which puts an empty table list in place and would otherwise
    // delete the prepared one.
    m_pConversionTable = std::move(tables);
    m_strName = dialog.name;
    m_nNum = dialog.num;
    m_strDelimiter2Join = dialog.delimiter2join;
    m_nWDelimiter = dialog.wDelimiter;
    for (const QString& name : dialog.inFields) {
        m_aInField.push_back(std::make_unique<CM040201_InField>(this, name));
        // The size is taken after the append, so the first input column gets 1 and the second 2.
        m_aInField.back()->m_nNum = int(m_aInField.size());
    }
    m_pStringSelection->SetFromDialog(dialog.selection);
    m_pAdditionalWord->SetFromDialog(dialog.words);
}

// Input columns are reduced to their names. Their numbers are lost on the way through the dialog:
// columns numbered 3 and 7 come back from SetFromDialog as 1 and 2.
CNewFieldDialogValues CM0402_NewField::GetDialogValues() const
{
    CNewFieldDialogValues values;
    values.name = m_strName;
    values.num = m_nNum;
    values.delimiter2join = m_strDelimiter2Join;
    values.wDelimiter = m_nWDelimiter;
    for (const auto& field : m_aInField)
        values.inFields.append(field->m_strName);
    values.selection = m_pStringSelection->GetValues();
    // These copies still have this column's list as owner, so they must not be used to reach the
    // document after the list is deleted.
    for (const auto& file : m_pConversionTable->m_aFile)
        values.tables.push_back(std::make_unique<CM04020301_File>(*file));
    values.words = m_pAdditionalWord->GetValues();
    return values;
}

// The name, number, delimiter settings and input columns stay as they are. Each copy is finished
// before the old part is released, so the source may even be this column.
void CM0402_NewField::PasteParts(bool selection, bool tables, bool words, const CM0402_NewField& source)
{
    if (selection) {
        m_pStringSelection = std::make_unique<CM040202_StringSelection>(*source.m_pStringSelection);
        m_pStringSelection->m_pParent = this;
    }
    if (tables) {
        m_pConversionTable = std::make_unique<CM040203_ConversionTable>(*source.m_pConversionTable);
        m_pConversionTable->m_pParent = this;
    }
    if (words) {
        m_pAdditionalWord = std::make_unique<CM040204_AdditionalWord>(*source.m_pAdditionalWord);
        m_pAdditionalWord->m_pParent = this;
    }
}

void CM0402_NewField::AddInField(std::unique_ptr<CM040201_InField> field)
{
    // The owner is set here whatever it was before; the pointer must not be null.
    field->m_pParent = this;
    m_aInField.push_back(std::move(field));
}

// Renames only the references to input columns; the processed column's own name is left alone.
void CM0402_NewField::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (const auto& field : m_aInField)
        field->UpdateFieldName(renamer);
}
