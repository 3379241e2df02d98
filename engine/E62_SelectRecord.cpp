/*
 * Filters a list of records by the row-extraction conditions and remembers where in the input each
 * kept record stood. Construction looks up the input files, field format and conditions in the
 * application's document; ExecProc then chooses AND or OR evaluation, and both lead to SelectLoop,
 * which fills two parallel lists of records and positions. The number getters work from those
 * positions, locating each among the running totals of the files' record counts. The numbers are
 * therefore right only while the input list holds the files' records joined in file order.
 */
#include "engine/E62_SelectRecord.h"

#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "engine/E65_CheckIf.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M02_RecordSelection.h"

#include <algorithm>

CE62_SelectRecord::CE62_SelectRecord(CE60_Execution* execution) : m_pExecution(execution)
{
    Reset();
}

CE62_SelectRecord::CE62_SelectRecord(const RecordList& records)
{
    // Reset leaves the input list alone when there is no execution, so the records are assigned
    // after it.
    Reset();
    m_aInputRecords = records;
}

CE62_SelectRecord::~CE62_SelectRecord() = default;

void CE62_SelectRecord::Reset()
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* document = app != nullptr ? app->GetDocument() : nullptr;
    // The pointers are borrowed from the document, which must outlive their use here. Without a
    // document they stay null, and a null selection lets every record pass.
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
    m_aSelectPosition.clear();
    m_prevRecord = m_curRecord = m_nextRecord = CM010101_OrgDBRecord();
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
    m_ranges = CFileRanges(m_pOrgDB);
    m_bRanges = true;
    m_aSelectRecords.reserve(m_aSelectRecords.size() + size_t(n));
    m_aSelectPosition.reserve(m_aSelectPosition.size() + size_t(n));
    m_prevRecord = CM010101_OrgDBRecord();
    // One evaluator for the whole selection: the conditions and settings are read once.
    CE65_CheckIf check(this, m_pRecordSelection, 0, n);
    for (int i = 0; i < n; ++i) {
        m_curRecord = m_aInputRecords[size_t(i)];
        m_nextRecord = i + 1 < n ? m_aInputRecords[size_t(i + 1)] : CM010101_OrgDBRecord();
        bool pass = true;
        if (hasConditions) {
            // The evaluator takes the record's number counted from 1, and reads the neighbours
            // from this object, so all three records must be set first.
            check.SetRecord(this, i + 1);
            pass = useOr ? check.CheckOr() : check.CheckAnd();
        }
        if (pass) {
            m_aSelectRecords.push_back(m_curRecord);
            // Pushed together with the record: one index addresses both lists.
            m_aSelectPosition.push_back(std::uint32_t(i));
        }
        m_prevRecord = m_curRecord;
        // Checked after the record is stored, so a cancel at record i still keeps i's result.
        if (app != nullptr && app->StepSubProgress())
            break;
    }
    return 0;
}

CE62_SelectRecord::CFileRanges::CFileRanges(const CM0101_OrgDB* orgDB)
{
    if (orgDB == nullptr)
        return;
    std::uint32_t end = 0;
    for (const auto& order : orgDB->m_aOrder) {
        m_aCounts.push_back(order->GetRecordCount());
        end += std::uint32_t(order->GetRecordCount());
        // Running totals: files of 3, 0 and 2 records give ends 3, 3 and 5.
        m_aEnds.push_back(end);
    }
}

bool CE62_SelectRecord::CFileRanges::Numbers(std::uint32_t position, int& fileNo, int& recNo, int& endRecNo) const
{
    // The first end beyond the position is its file, which also skips empty files. With ends 3, 3,
    // 5, position 3 finds the 5: file 3, base 3, record 1 of 2.
    const auto after = std::upper_bound(m_aEnds.begin(), m_aEnds.end(), position);
    if (after == m_aEnds.end()) {
        fileNo = recNo = endRecNo = kNoNumber;
        return false;
    }
    const std::size_t file = std::size_t(after - m_aEnds.begin());
    const std::uint32_t base = file == 0 ? 0 : m_aEnds[file - 1];
    fileNo = int(file + 1);
    recNo = int(position - base + 1);
    endRecNo = m_aCounts[file];
    return true;
}

bool CE62_SelectRecord::GetNumbers(int index, int& fileNo, int& recNo, int& endRecNo) const
{
    if (index < 0 || size_t(index) >= m_aSelectPosition.size())
        return false;
    if (!m_bRanges) {
        m_ranges = CFileRanges(m_pOrgDB);
        m_bRanges = true;
    }
    // The result is ignored on purpose: a place beyond the files still returns true, with
    // kNoNumber in all three.
    m_ranges.Numbers(m_aSelectPosition[size_t(index)], fileNo, recNo, endRecNo);
    return true;
}

// `which`: 0 the file's number, 1 the number in the file, 2 the file's record count.
QString CE62_SelectRecord::NumberText(int index, int which) const
{
    Q_ASSERT(index >= 0 && size_t(index) < m_aSelectPosition.size());
    int numbers[3];
    if (!GetNumbers(index, numbers[0], numbers[1], numbers[2]) || numbers[which] == kNoNumber)
        return QString();
    return QString::number(numbers[which]);
}

QString CE62_SelectRecord::GetDBFileNo(int index) const { return NumberText(index, 0); }

QString CE62_SelectRecord::GetDBRecNo(int index) const { return NumberText(index, 1); }

QString CE62_SelectRecord::GetDBEndRecNo(int index) const { return NumberText(index, 2); }
