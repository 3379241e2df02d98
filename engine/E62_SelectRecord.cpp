#include "engine/E62_SelectRecord.h"

#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "engine/E65_CheckIf.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M02_RecordSelection.h"

CE62_SelectRecord::CE62_SelectRecord(CE60_Execution* execution) : m_pExecution(execution)
{
    Reset();
}

CE62_SelectRecord::CE62_SelectRecord(const RecordList& records)
{
    Reset();
    m_aInputRecords.insert(m_aInputRecords.end(), records.begin(), records.end());
}

CE62_SelectRecord::~CE62_SelectRecord() = default;

void CE62_SelectRecord::Reset()
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* document = app != nullptr ? app->GetDocument() : nullptr;
    if (document != nullptr) {
        if (document->m_pFileProcess) {
            m_pOrgDB = document->m_pFileProcess->m_pOrgDB.get();
            m_pFldFormat = document->m_pFileProcess->m_pFldFormat.get();
        }
        m_pRecordSelection = document->m_pRecordSelection.get();
    }
    if (m_pExecution != nullptr)
        m_aInputRecords = m_pExecution->m_aRecords;
    m_aSelectRecords.clear();
    m_aDBFileNo.clear();
    m_aDBRecNo.clear();
    m_aDBEndRecNo.clear();
    m_pPrevRecord = m_pCurRecord = m_pNextRecord = nullptr;
}

int CE62_SelectRecord::ExecProc()
{
    if (m_pRecordSelection != nullptr && m_pRecordSelection->GetLogicalOperator() != 0)
        return ExecLogicalOperatorOr();
    return ExecLogicalOperatorAnd();
}

int CE62_SelectRecord::ExecLogicalOperatorAnd()
{
    return SelectLoop(false);
}

int CE62_SelectRecord::ExecLogicalOperatorOr()
{
    return SelectLoop(true);
}

int CE62_SelectRecord::SelectLoop(bool useOr)
{
    CZWTApp* app = CZWTApp::Instance();
    const int n = int(m_aInputRecords.size());
    if (app != nullptr)
        app->SetProgress(QStringLiteral("行抽出を実行しています..."), 0, n, 1);
    const bool hasConditions = m_pRecordSelection != nullptr && m_pRecordSelection->GetFieldCount() > 0;
    CFileRanges ranges(m_pOrgDB);
    m_aSelectRecords.reserve(m_aSelectRecords.size() + size_t(n));
    m_aDBFileNo.reserve(m_aDBFileNo.size() + size_t(n));
    m_aDBRecNo.reserve(m_aDBRecNo.size() + size_t(n));
    m_aDBEndRecNo.reserve(m_aDBEndRecNo.size() + size_t(n));
    m_pPrevRecord = nullptr;
    // One evaluator for the whole selection: the conditions and settings are read once.
    CE65_CheckIf check(this, m_pRecordSelection, 0, n);
    for (int i = 0; i < n; ++i) {
        m_pCurRecord = m_aInputRecords[size_t(i)];
        m_pNextRecord = i + 1 < n ? m_aInputRecords[size_t(i + 1)] : nullptr;
        bool pass = true;
        if (hasConditions) {
            check.SetRecord(this, i + 1);
            pass = useOr ? check.CheckOr() : check.CheckAnd();
        }
        if (pass) {
            m_aSelectRecords.push_back(m_pCurRecord);
            ranges.AppendNumbers(i, m_aDBFileNo, m_aDBRecNo, m_aDBEndRecNo);
        }
        m_pPrevRecord = m_pCurRecord;
        if (app != nullptr && app->StepSubProgress())
            break;
    }
    return 0;
}

CE62_SelectRecord::CFileRanges::CFileRanges(const CM0101_OrgDB* orgDB)
{
    if (orgDB == nullptr)
        return;
    for (const auto& order : orgDB->m_aOrder)
        m_aCounts.push_back(int(order->GetRecords().size()));
}

void CE62_SelectRecord::CFileRanges::AppendNumbers(int position, std::vector<int>& fileNo, std::vector<int>& recNo,
                                                   std::vector<int>& endRecNo)
{
    // Positions only grow, so the file holding one is found by walking forward.
    while (m_nFile < m_aCounts.size() && position >= m_nBase + m_aCounts[m_nFile]) {
        m_nBase += m_aCounts[m_nFile];
        ++m_nFile;
    }
    if (m_nFile >= m_aCounts.size() || position < m_nBase) {
        fileNo.push_back(kNoNumber);
        recNo.push_back(kNoNumber);
        endRecNo.push_back(kNoNumber);
        return;
    }
    fileNo.push_back(int(m_nFile + 1));
    recNo.push_back(position - m_nBase + 1);
    endRecNo.push_back(m_aCounts[m_nFile]);
}

QString CE62_SelectRecord::NumberText(const std::vector<int>& numbers, int index)
{
    if (index < 0 || size_t(index) >= numbers.size() || numbers[size_t(index)] == kNoNumber)
        return QString();
    return QString::number(numbers[size_t(index)]);
}

QString CE62_SelectRecord::GetDBFileNo(int index) const
{
    Q_ASSERT(index >= 0 && size_t(index) < m_aDBFileNo.size());
    return NumberText(m_aDBFileNo, index);
}

QString CE62_SelectRecord::GetDBRecNo(int index) const
{
    Q_ASSERT(index >= 0 && size_t(index) < m_aDBRecNo.size());
    return NumberText(m_aDBRecNo, index);
}

QString CE62_SelectRecord::GetDBEndRecNo(int index) const
{
    Q_ASSERT(index >= 0 && size_t(index) < m_aDBEndRecNo.size());
    return NumberText(m_aDBEndRecNo, index);
}
