/*
 * Loads, holds and writes the column-processing section: a naming rule, an ordered list of
 * processed columns and the choices of two tests. Each known child element is handed to the object
 * that reads it, and once all have loaded the columns are checked for problems, which are logged
 * without failing the load. Edits arrive from a view as copies that replace the whole list. New
 * names are checked against the caller's list, the field definitions reached through the owning
 * document, and the pseudo-columns from the settings. Init must have run before loading, saving or
 * naming, since these use the part objects without a null check.
 */
#include "model/M04_TextProcess.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/NewFieldListValues.h"
#include "platform/XmlElement.h"

#include <QSet>

namespace {
const QString kNewName = QStringLiteral("new_name");
const QString kNewField = QStringLiteral("new_field");
const QString kTestOneField = QStringLiteral("test_one_field");
const QString kTestAllField = QStringLiteral("test_all_field");

// The column being named is skipped by address, not by name, so a second column with the same name
// still counts as a clash. A null self compares against the whole list.
bool IsOtherFieldName(const QString& name, const CM04_TextProcess::FieldList& list, const CM0402_NewField* self)
{
    for (const auto& field : list)
        if (field.get() != self && field->m_strName == name)
            return true;
    return false;
}
} // namespace

CM04_TextProcess::CM04_TextProcess(CKSX* owner) : m_pParent(owner) { Init(); }

CM04_TextProcess::~CM04_TextProcess() { Clear(); }

void CM04_TextProcess::Init()
{
    m_pNewName = std::make_unique<CM0401_NewName>(this);
    m_aNewField.clear();
    m_pTestOneField = std::make_unique<CM0403_TestOneField>(this);
    m_pTestAllField = std::make_unique<CM0404_TestAllField>(this);
}

// Leaves the three part objects null, so Init has to run again before the section is loaded, saved
// or asked for a unique name.
void CM04_TextProcess::Clear()
{
    m_pNewName.reset();
    m_aNewField.clear();
    m_pTestOneField.reset();
    m_pTestAllField.reset();
}

int CM04_TextProcess::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM04_TextProcess::OpenKSX");
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (child->Name() == kNewName) {
            result = m_pNewName->OpenKSX(*child);
        } else if (child->Name() == kNewField) {
            m_aNewField.push_back(std::make_unique<CM0402_NewField>(this));
            result = m_aNewField.back()->OpenKSX(*child);
        } else if (child->Name() == kTestOneField) {
            result = m_pTestOneField->OpenKSX(*child);
        } else if (child->Name() == kTestAllField) {
            result = m_pTestAllField->OpenKSX(*child);
        }
        if (result != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    // Input columns are looked up in the document's field definitions, so those must already be
    // loaded, or valid inputs are logged as unknown.
    LogLoadProblems();
    return 0;
}

void CM04_TextProcess::LogLoadProblems() const
{
    QSet<QString> seen;
    for (const auto& field : m_aNewField) {
        if (seen.contains(field->m_strName))
            ZWT_LOG(1, QStringLiteral("CM04_TextProcess::OpenKSX() 加工列名が重複しています：%1").arg(field->m_strName));
        seen.insert(field->m_strName);
    }
    for (const QString& unknown : GetUnknownInFields())
        ZWT_LOG(1, QStringLiteral("CM04_TextProcess::OpenKSX() 入力列が見つかりません：%1").arg(unknown));
}

int CM04_TextProcess::Save(CXmlElement& element) const
{
    element.AppendComment(QStringLiteral("★ 加工列名の命名ルール ★"));
    if (m_pNewName->Save(element.AppendElement(kNewName)) != 0)
        return 1;
    for (const auto& field : m_aNewField)
        if (field->Save(element.AppendElement(kNewField)) != 0)
            return 1;
    element.AppendComment(QStringLiteral("★ 単列テスト ★"));
    if (m_pTestOneField->Save(element.AppendElement(kTestOneField)) != 0)
        return 1;
    element.AppendComment(QStringLiteral("★★ 全列テスト ★★"));
    return m_pTestAllField->Save(element.AppendElement(kTestAllField));
}

int CM04_TextProcess::GetNewFieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_aNewField.size(); ++i)
        if (m_aNewField[i]->m_strName == name)
            return int(i);
    return -1;
}

void CM04_TextProcess::AddNewField(std::unique_ptr<CM0402_NewField> field)
{
    field->m_pParent = this;
    m_aNewField.push_back(std::move(field));
}

void CM04_TextProcess::ReplaceFields(const CNewFieldListValues& view)
{
    // The list is emptied before the view is read, so the view must hold columns of its own, not
    // pointers into this list.
    m_aNewField.clear();
    for (const auto& field : view.fields) {
        auto copy = std::make_unique<CM0402_NewField>(*field);
        copy->m_pParent = this;
        copy->m_nNum = int(m_aNewField.size()) + 1;
        m_aNewField.push_back(std::move(copy));
    }
}

void CM04_TextProcess::SetFromView(const CNewFieldListValues& view) { ReplaceFields(view); }

void CM04_TextProcess::SetFromStyleBunView(const CNewFieldListValues& view) { ReplaceFields(view); }

void CM04_TextProcess::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (const auto& field : m_aNewField)
        field->UpdateFieldName(renamer);
}

QStringList CM04_TextProcess::PseudoFieldNames()
{
    const CZWTINI& ini = Settings();
    return {ini.GetSysFldReservedNameDbRecNo(),        ini.GetSysFldReservedNameOutRecNo(),
            ini.GetSysFldIntermediateNameDbFileNo(),   ini.GetSysFldIntermediateNameDbRecNo(),
            ini.GetSysFldIntermediateNameDbEndRecNo(), ini.GetSysFldIntermediateNameOutRecNo(),
            ini.GetSysFldIntermediateNameOutEndRecNo()};
}

bool CM04_TextProcess::IsInputFieldName(const QString& name) const
{
    // Without an owner or field definitions, the test falls through to the pseudo-columns alone.
    if (m_pParent && m_pParent->m_pFileProcess && m_pParent->m_pFileProcess->m_pFldFormat
        && m_pParent->m_pFileProcess->m_pFldFormat->GetOrderIndex(name) >= 0)
        return true;
    return PseudoFieldNames().contains(name);
}

bool CM04_TextProcess::IsNameUsed(const QString& name, const FieldList& list, const CM0402_NewField* self) const
{
    return IsOtherFieldName(name, list, self) || IsInputFieldName(name);
}

// With suffix "_" and "A" taken, the first try is "A_1"; if that is taken too, the base "A" is
// counted up from 1, giving "A_2" when free. "A_7" also starts at 1, so it can become "A_1". With
// an empty suffix each pass appends another 1: "A1", then "A11".
QString CM04_TextProcess::MakeUniqueName(const QString& name, const FieldList& list, const CM0402_NewField* self) const
{
    const QString suffix = m_pNewName->m_strSuffix;
    QString candidate = name;
    int counter = 0; // one counter for the whole renaming
    while (IsNameUsed(candidate, list, self)) {
        // A name that already ends in suffix + number gets the next free number on the same base.
        const qsizetype at = suffix.isEmpty() ? -1 : candidate.lastIndexOf(suffix);
        // A position of 0 means the suffix opens the name with no base before it, so a taken "_5"
        // becomes "_5_1".
        if (at <= 0 || ReadInt(candidate.mid(at + suffix.size())) <= 0) {
            candidate = candidate + suffix + u'1';
            continue;
        }
        const QString base = candidate.left(at);
        // This inner loop tests the processed columns only; the outer one also tests field
        // definitions and pseudo-columns. If "A_2" clashes only there, the kept counter goes on to
        // 3, where a restart would offer "A_2" again forever.
        do
            candidate = base + suffix + QString::number(++counter);
        while (IsOtherFieldName(candidate, list, self));
    }
    return candidate;
}

QString CM04_TextProcess::MakeUniqueNameAndReport(const QString& name, const FieldList& list,
                                                  const CM0402_NewField* self) const
{
    const QString unique = MakeUniqueName(name, list, self);
    if (unique != name)
        CMessageAlert(nullptr, 306, 305, MessageType::kInformation, name, unique);
    return unique;
}

QStringList CM04_TextProcess::GetUnknownInFields() const
{
    QStringList unknown;
    for (const auto& field : m_aNewField)
        for (const auto& input : field->m_aInField)
            if (!IsInputFieldName(input->m_strName))
                unknown.append(field->m_strName + QStringLiteral(": ") + input->m_strName);
    return unknown;
}
