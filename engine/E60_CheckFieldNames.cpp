/*
 * Looks up the column names used by the chosen parts of the document and stops at the first one
 * its engine could not read. ExecProc takes the parts in a fixed order: row extraction, sort keys,
 * processed columns, output table, conditions. Missing and Refused record the failure in members,
 * and the local flag keeps the later parts from being checked. One message is then chosen from
 * what was recorded.
 */
#include "engine/E60_CheckFieldNames.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E65_CheckIf.h"
#include "model/KSX.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M0201_Field.h"
#include "model/M02_RecordSelection.h"
#include "model/M0301_Field.h"
#include "model/M03_SortKeys.h"
#include "model/M040201_InField.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M07010101_Field.h"
#include "model/M070101_Group.h"
#include "model/M0701_If.h"
#include "model/M0808_OutputTable.h"
#include "model/M08_Execution.h"

namespace {
constexpr int kMsgMissingColumn = 1010, kMsgMissingInput = 278, kCaption = 277;
}

// The document is kept by reference and must outlive this object; the settings are read only here.
CE60_CheckFieldNames::CE60_CheckFieldNames(const CKSX& doc, const CZWTINI& ini)
    : m_doc(doc),
      m_aRecordNumberNames{ini.GetSysFldReservedNameDbRecNo(), ini.GetSysFldReservedNameOutRecNo()},
      m_aNumberNames(CE62_IntermediateColumns::DBNumberNames() + CE62_IntermediateColumns::OutputNumberNames())
{
}

bool CE60_CheckFieldNames::IsInput(const QString& name) const
{
    const CM01_FileProcess* fp = m_doc.m_pFileProcess.get();
    // Without a file process or a field definition no name is an input column, so every named sort
    // key is then refused.
    return fp && fp->m_pFldFormat && fp->m_pFldFormat->GetOrderIndex(name) >= 0;
}

bool CE60_CheckFieldNames::IsProcessed(const QString& name) const
{
    return m_doc.m_pTextProcess && m_doc.m_pTextProcess->GetNewFieldIndex(name) >= 0;
}

bool CE60_CheckFieldNames::IsTestable(const QString& name) const
{
    return IsInput(name) || IsProcessed(name) || m_aRecordNumberNames.contains(name);
}

// True means failure, and only then are name and place stored; as the callers stop at once, they
// describe the first failure.
bool CE60_CheckFieldNames::Missing(const QString& name, bool known, const QString& place)
{
    if (known || name.isEmpty())
        return false;
    m_strName = name;
    m_strPlace = place;
    return true;
}

bool CE60_CheckFieldNames::Refused(const CM0200_FieldItem& item, const QString& place)
{
    // The name comes first: an unknown column is reported as missing even when its condition could
    // not be evaluated either.
    if (Missing(item.GetName(), IsTestable(item.GetName()), place))
        return true;
    if (CE65_CheckIf::CanEvaluate(item))
        return false;
    // m_strName stays empty in this case; the pointer is what makes ExecProc choose the other
    // message.
    m_pNotEvaluable = &item;
    m_strPlace = place;
    return true;
}

bool CE60_CheckFieldNames::CheckConditions(const CM0500_StyleItem& node)
{
    // A node that is no condition, or a condition without a link, has nothing to check itself, but
    // its children are still visited below.
    if (const CM0503_If* condition = node.AsIf(); condition && condition->GetLink()) {
        const CM070101_Group& group = *condition->GetLink()->GetGroup();
        const QString place = QStringLiteral("条件（%1）").arg(condition->m_strName);
        for (int i = 0; i < group.GetFieldCount(); ++i)
            if (Refused(*group.GetField(i), place))
                return true;
    }
    // Parents are checked before their children and siblings in order, so the failure reported is
    // the first one in the flow.
    for (const CM0500_StyleItem* child : node.GetChildren())
        if (CheckConditions(*child))
            return true;
    return false;
}

bool CE60_CheckFieldNames::CheckOutputTable()
{
    const CM0808_OutputTable* table = m_doc.m_pExecution ? m_doc.m_pExecution->m_pOutputTable.get() : nullptr;
    if (!table || table->m_nFieldMod == 0)
        return false; // without "field_mod" the table writes what there is and names nothing
    for (const auto& field : table->m_aField) {
        // A column that is not written cannot spoil the table, so its name may be unknown.
        if (field->m_nOutput == 0)
            continue;
        const QString& name = field->m_strName;
        const QString place = QStringLiteral("出力用表形式テキスト（変更フィールド名：%1）").arg(field->m_strModName);
        if (Missing(name, IsInput(name) || IsProcessed(name) || m_aNumberNames.contains(name), place))
            return true;
    }
    return false;
}

int CE60_CheckFieldNames::ExecProc(int parts)
{
    ZWT_TRACE("CE60_CheckFieldNames::ExecProc");
    // Cleared so that a second call does not report the failure of the first.
    m_strName.clear();
    m_strPlace.clear();
    m_pNotEvaluable = nullptr;
    bool missing = false;
    // parts is a bit mask: 12 checks the processed columns (4) and the conditions (8) and skips
    // the rest.
    if ((parts & kRecordSelection) && m_doc.m_pRecordSelection) {
        const CM02_RecordSelection& selection = *m_doc.m_pRecordSelection;
        for (int i = 0; !missing && i < selection.GetFieldCount(); ++i)
            missing = Refused(*selection.GetField(i), QStringLiteral("行抽出"));
    }
    if ((parts & kSortKeys) && m_doc.m_pSortKeys) {
        const CM03_SortKeys& keys = *m_doc.m_pSortKeys;
        for (int i = 0; !missing && i < keys.GetCount(); ++i) {
            const QString name = keys.GetField(i)->GetName();
            missing = Missing(name, IsInput(name), QStringLiteral("ソートキー"));
        }
    }
    const CM0402_NewField* processed = nullptr; // whose input column is missing
    if ((parts & kTextProcess) && !missing && m_doc.m_pTextProcess) {
        for (const auto& field : m_doc.m_pTextProcess->m_aNewField) {
            const QString place = QStringLiteral("列加工（加工列名：%1）").arg(field->GetName());
            for (int i = 0; !missing && i < field->GetInFieldCount(); ++i) {
                // IsProcessed is not asked, so a processed column cannot take another processed
                // column as its input.
                const QString name = field->GetInField(i).m_strName;
                missing = Missing(name, IsInput(name) || m_aNumberNames.contains(name), place);
            }
            // The inner loop has stopped, but missing stays true: without the break, processed
            // would end up as the last column instead of the one at fault.
            if (missing) {
                processed = field.get();
                break;
            }
        }
    }
    if ((parts & kOutputTable) && !missing)
        missing = CheckOutputTable();
    if ((parts & kConditions) && !missing && m_doc.m_pProcedureFlow)
        missing = CheckConditions(*m_doc.m_pProcedureFlow);
    if (!missing)
        return 0;
    if (m_pNotEvaluable) {
        ZWT_LOG(1, QStringLiteral("CE60_CheckFieldNames::ExecProc() [ERROR] a condition that cannot be evaluated / %1").arg(m_strPlace));
        CE65_CheckIf::ShowNotEvaluable(*m_pNotEvaluable, m_strPlace);
        return 1;
    }
    ZWT_LOG(1, QStringLiteral("CE60_CheckFieldNames::ExecProc() [ERROR] %1 / %2").arg(m_strName, m_strPlace));
    // A processed column's input has the compound column's own message, which scripts look for.
    if (processed)
        CMessageAlert(nullptr, kMsgMissingInput, kCaption, MessageType::kError, processed->GetName(), m_strName);
    else
        CMessageAlert(nullptr, kMsgMissingColumn, kCaption, MessageType::kError, m_strName, m_strPlace);
    return 1;
}
