/*
 * Gathers, while records are written, which columns and statements each one used, and at the end
 * writes this as a tab-separated sheet. AddRecord opens an entry that the caller fills; the next
 * AddRecord seals it and leaves only its profile id in m_aProfiles. ExecProc seals the last entry,
 * then counts and lists the columns before it exports, since the export reads both results. Entry
 * i and record i of the working list are paired by position alone, so entries have to be added in
 * the order of that list.
 */
#include "engine/E65_CreateOutDateCheckFile.h"

#include "core/NumberFormat.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_Execution.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E65_CreateOutDateCheckData.h"
#include "engine/E65_FileError.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "platform/Utf16TextFile.h"

#include <utility>

namespace {
CKSX* Document()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}
} // namespace

// The execution must not be null. Its own field format goes first, the document's is only the
// fallback. Without a document the text process stays null and the line-break substitute empty.
CE65_CreateOutDateCheckFile::CE65_CreateOutDateCheckFile(CE60_Execution* execution)
    : m_pFldFormat(execution->m_pFldFormat), m_pExecution(execution), m_aRecords(execution->m_aRecords)
{
    if (CKSX* doc = Document()) {
        m_pTextProcess = doc->m_pTextProcess.get();
        if (doc->m_pFileProcess) {
            m_strReturn = doc->m_pFileProcess->GetExcelReturn();
            if (!m_pFldFormat)
                m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        }
    }
}

CE65_CreateOutDateCheckFile::~CE65_CreateOutDateCheckFile() = default;

// Stores the id in the last slot, the one of the entry being collected. Calling it again does no
// harm: Seal returns at once when sealed, and if columns were added since, the slot gets the new
// id.
void CE65_CreateOutDateCheckFile::SealCurrent()
{
    if (!m_pCurrent || m_aProfiles.empty())
        return;
    m_pCurrent->Seal();
    m_aProfiles.back() = m_pCurrent->GetProfile();
}

CE65_CreateOutDateCheckData* CE65_CreateOutDateCheckFile::AddRecord(const CM010101_DBRecord& record)
{
    // Has to come before Restart, which drops the cells, and before the push_back, after which the
    // last slot belongs to the new record.
    SealCurrent();
    if (m_pCurrent)
        m_pCurrent->Restart(record);
    else
        m_pCurrent = std::make_unique<CE65_CreateOutDateCheckData>(record, &m_names);
    m_aProfiles.push_back(-1);
    return m_pCurrent.get();
}

// Sealing first makes the last entry readable as well. An index beyond the entries throws
// std::out_of_range from at(); one beyond the working list only gives an empty record.
std::unique_ptr<CE65_CreateOutDateCheckData> CE65_CreateOutDateCheckFile::GetEntry(std::size_t i)
{
    SealCurrent();
    const CM010101_DBRecord record = i < m_aRecords.size() ? CM010101_DBRecord(m_aRecords[i]) : CM010101_DBRecord();
    return std::make_unique<CE65_CreateOutDateCheckData>(record, &m_names, m_aProfiles.at(i));
}

QString CE65_CreateOutDateCheckFile::GetFileName() const
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI()->MakeAbsolutePath(app->GetINI()->GetCheckUpFName()) : QString();
}

// Needs the last entry sealed, as ExecProc does beforehand: an open one still has -1 and would
// count as silent. With 10 extracted records and 2 entries that wrote no column, the output count
// is 8.
void CE65_CreateOutDateCheckFile::CountRecords()
{
    CM0101_OrgDB* orgDB = m_pExecution->m_pOrgDB;
    if (!orgDB) {
        CKSX* doc = Document();
        orgDB = doc && doc->m_pFileProcess ? doc->m_pFileProcess->m_pOrgDB.get() : nullptr;
    }
    m_nInputRecordCount = orgDB ? int(orgDB->GetRecordCount()) : 0;
    m_nExtractRecordCount = int(m_aRecords.size());
    int silent = 0;
    for (int profile : m_aProfiles) {
        if (profile < 0 || m_names.GetProfile(profile).empty())
            ++silent;
    }
    m_nOutputRecordCount = m_nExtractRecordCount - silent;
}

// Builds the list in three parts: columns with a typesetting position, used columns without one,
// then the new fields of the text process.
void CE65_CreateOutDateCheckFile::MakeFieldList()
{
    m_aColumns.clear();
    if (m_pFldFormat) {
        const auto& orders = m_pFldFormat->m_aOrder;
        // Columns in typesetting order, up to the first position no column holds.
        for (int n = 1;; ++n) {
            const CM010201_Order* found = nullptr;
            for (const auto& order : orders) {
                if (order->HasLayoutOrder(n)) {
                    found = order.get();
                    break;
                }
            }
            if (!found)
                break;
            // A column may hold several positions; it is listed once, at the first of them.
            if (!m_aColumns.contains(found->GetName()))
                m_aColumns.append(found->GetName());
        }
        // Used columns without a typesetting position: each compared with the group's front only.
        QStringList group;
        int frontUse = 0;
        for (const auto& order : orders) {
            if (order->m_nKSX < 1 || !order->m_aLayout.isEmpty())
                continue;
            // This is not a full sort. For m_nKSX values 5, 3, 4, 2 in this order, 3 goes before
            // 5, 4 is not below the front's 3 and goes to the end, and 2 goes to the front: 2, 3,
            // 5, 4.
            if (!group.isEmpty() && order->m_nKSX < frontUse) {
                group.prepend(order->GetName());
                frontUse = order->m_nKSX;
            } else {
                if (group.isEmpty())
                    frontUse = order->m_nKSX;
                group.append(order->GetName());
            }
        }
        m_aColumns.append(group);
    }
    if (m_pTextProcess) {
        for (int i = 0; i < m_pTextProcess->GetCount(); ++i)
            m_aColumns.append(m_pTextProcess->GetNewField(i)->GetName());
    }
}

int CE65_CreateOutDateCheckFile::ExecProc()
{
    ZWT_TRACE("CE65_CreateOutDateCheckFile::ExecProc");
    SealCurrent();
    CountRecords();
    MakeFieldList();
    const int result = ExportOutDataCheckFile();
    if (result != 0) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CE65_CreateOutDateCheckFile::ExecProc() [ERROR]"));
    }
    return result;
}

int CE65_CreateOutDateCheckFile::ExportOutDataCheckFile()
{
    ZWT_TRACE("CE65_CreateOutDateCheckFile::ExportOutDataCheckFile");
    CZWTApp* app = CZWTApp::Instance();
    const QString path = GetFileName();
    const qsizetype columns = m_aColumns.size();
    const size_t records = m_aRecords.size();
    // The steps match the calls of cancelled(): one for each column in the totals row, one for
    // each in the heading row and one for each record.
    if (app)
        app->SetProgress(QStringLiteral("出力データチェックを実行しています..."), 0, int(records + 2 * size_t(columns)), 1);
    auto cancelled = [app] { return app && app->StepSubProgress(); };
    const QString tab(QLatin1Char('\t'));

    CUtf16TextFile file;
    // Every failure leaves through here: the unfinished file is dropped, the user told and 1
    // returned.
    auto fail = [&](const QString& error) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CE65_CreateOutDateCheckFile::ExportOutDataCheckFile() [ERROR] %1: %2").arg(path, error));
        file.Discard();
        E65_ShowFileError(path, error);
        return 1;
    };
    if (path.isEmpty() || file.Open(path) != 0)
        return fail(path.isEmpty() ? QStringLiteral("ファイル名がありません。") : file.ErrorString());
    // Only Commit puts the sheet in place, and it can fail as well, so its result decides what is
    // returned.
    auto finish = [&]() { return file.Commit() == 0 ? 0 : fail(file.ErrorString()); };
    // A cancelled sheet is not put in place: the earlier one stays as it was.
    auto cancel = [&]() {
        file.Discard();
        return 0;
    };
    // A TAB inside a column or statement name would start a new cell: it is written as a blank,
    // and the first column where that happened is named once in the log. A line break would start
    // a new row: it is written as the line-break substitute.
    bool tabLogged = false;
    auto cell = [&](QString text, const QString& column) {
        if (text.contains(u'\t')) {
            text.replace(u'\t', u' ');
            if (!std::exchange(tabLogged, true))
                CE62_IntermediateColumns::LogTab(QStringLiteral("CE65_CreateOutDateCheckFile::ExportOutDataCheckFile()"),
                                                 column, path);
        }
        if (text.contains(u'\r') || text.contains(u'\n'))
            text = ReplaceLineBreaks(text, m_strReturn);
        return text;
    };

    file.WriteLine(QStringLiteral("入力レコード数合計：\t") + FormatThousands(m_nInputRecordCount));
    file.WriteLine(QStringLiteral("抽出レコード数合計：\t") + FormatThousands(m_nExtractRecordCount));
    file.WriteLine(QStringLiteral("出力レコード数合計：\t") + FormatThousands(m_nOutputRecordCount));
    file.WriteLine(QStringLiteral("フィールド別出力数"));

    // The listed columns as ids of the registered names (-1: never registered).
    std::vector<int> ids(size_t(columns), -1);
    // Indexed by column id and sized for all registered names, not just the listed ones, because a
    // profile may hold a column that the list lacks.
    std::vector<qint64> totals(size_t(m_names.GetColumnCount()), 0);
    for (qsizetype c = 0; c < columns; ++c)
        ids[size_t(c)] = m_names.FindColumn(m_aColumns[c]);
    // The entries of one profile count alike: each profile is counted once, times its entries.
    std::vector<qint64> uses(size_t(m_names.GetProfileCount()), 0);
    for (int profile : m_aProfiles)
        if (profile >= 0)
            ++uses[size_t(profile)];
    // A profile that 3 entries share and that counts a column twice adds 3 * 2 = 6 to its total.
    // The record passed to the entry is empty because only the profile is read.
    for (size_t p = 0; p < uses.size(); ++p) {
        if (uses[p] == 0)
            continue;
        const CE65_CreateOutDateCheckData profile(CM010101_DBRecord(), &m_names, int(p));
        profile.ForEachField([&](int column, int count) { totals[size_t(column)] += uses[p] * count; });
    }

    // The label and two empty cells stand above the three number columns, so the first total, with
    // its own tab in front, falls into the fourth cell, like the first column name below.
    QString line = QStringLiteral("計\t\t");
    bool stop = false;
    for (qsizetype c = 0; c < columns && !stop; ++c) {
        const int id = ids[size_t(c)];
        line += tab + FormatThousands(id < 0 ? 0 : totals[size_t(id)]);
        stop = cancelled();
    }
    file.WriteLine(line);
    if (stop)
        return cancel();

    line = QStringLiteral("出力レコード№\t入力ファイル№\t入力レコード№");
    for (qsizetype c = 0; c < columns && !stop; ++c) {
        line += tab + cell(m_aColumns[c], m_aColumns[c]);
        stop = cancelled();
    }
    file.WriteLine(line);
    if (stop)
        return cancel();

    // The cells of an entry: the same for every entry of one profile, so joined once per profile.
    auto joinCells = [&](const CE65_CreateOutDateCheckData* data) {
        QString cells;
        for (qsizetype c = 0; c < columns; ++c) {
            cells += tab;
            if (data)
                cells += cell(data->GetFieldStylesById(ids[size_t(c)]), m_aColumns[c]);
        }
        return cells;
    };
    std::vector<QString> profileCells(size_t(m_names.GetProfileCount()));
    std::vector<bool> profileJoined(profileCells.size(), false);
    for (size_t i = 0; i < records; ++i) {
        const CM010101_OrgDBRecord record = m_aRecords[i];
        const CM010101_Order* order = record.GetOwner();
        line.resize(0);
        AppendNumber(line, qint64(i + 1));
        line += tab;
        AppendNumber(line, order ? order->m_nNum : 0);
        line += tab;
        AppendNumber(line, record.GetDBRecNum());
        // A record without an entry, or with one never sealed, has -1 and gets empty cells.
        const int profile = i < m_aProfiles.size() ? m_aProfiles[i] : -1;
        if (profile >= 0 && size_t(profile) < profileCells.size()) {
            if (!profileJoined[size_t(profile)]) {
                // Any record of the profile will do here, since the cells depend on the profile
                // and the column list only.
                const CE65_CreateOutDateCheckData data(record, &m_names, profile);
                profileCells[size_t(profile)] = joinCells(&data);
                profileJoined[size_t(profile)] = true;
            }
            line += profileCells[size_t(profile)];
        } else {
            line += joinCells(nullptr);
        }
        file.WriteLine(line);
        if (cancelled())
            return cancel();
    }
    return finish();
}
