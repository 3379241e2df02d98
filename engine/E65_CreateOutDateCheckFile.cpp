#include "engine/E65_CreateOutDateCheckFile.h"

#include "core/NumberFormat.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_Execution.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E65_CreateOutDateCheckData.h"
#include "engine/E65_FileError.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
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

QString ReplaceCrLf(const QString& text, const QString& substitute)
{
    if (!text.contains(QStringLiteral("\r\n")))
        return text;
    return QString(text).replace(QStringLiteral("\r\n"), substitute);
}
} // namespace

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

CE65_CreateOutDateCheckFile::~CE65_CreateOutDateCheckFile()
{
    for (CE65_CreateOutDateCheckData* data : m_aData)
        delete data;
}

CE65_CreateOutDateCheckData* CE65_CreateOutDateCheckFile::AddRecord(CM010101_DBRecord* record)
{
    if (!m_aData.empty())
        m_aData.back()->Seal();
    m_aData.push_back(new CE65_CreateOutDateCheckData(record, &m_names));
    return m_aData.back();
}

QString CE65_CreateOutDateCheckFile::GetFileName() const
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI()->MakeAbsolutePath(app->GetINI()->GetCheckUpFName()) : QString();
}

void CE65_CreateOutDateCheckFile::CountRecords()
{
    CM0101_OrgDB* orgDB = m_pExecution->m_pOrgDB;
    if (!orgDB) {
        CKSX* doc = Document();
        orgDB = doc && doc->m_pFileProcess ? doc->m_pFileProcess->m_pOrgDB.get() : nullptr;
    }
    qint64 input = 0;
    if (orgDB) {
        for (const auto& order : orgDB->m_aOrder)
            input += qint64(order->GetRecords().size());
    }
    m_nInputRecordCount = int(input);
    m_nExtractRecordCount = int(m_aRecords.size());
    int silent = 0;
    for (const CE65_CreateOutDateCheckData* data : m_aData) {
        if (!data->HasFields())
            ++silent;
    }
    m_nOutputRecordCount = m_nExtractRecordCount - silent;
}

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
            if (!m_aColumns.contains(found->GetName()))
                m_aColumns.append(found->GetName());
        }
        // Used columns without a typesetting position: each compared with the group's front only.
        QStringList group;
        int frontUse = 0;
        for (const auto& order : orders) {
            if (order->m_nKSX < 1 || !order->m_aLayout.isEmpty())
                continue;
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
    if (!m_aData.empty())
        m_aData.back()->Seal();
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
    if (app)
        app->SetProgress(QStringLiteral("出力データチェックを実行しています..."), 0, int(records + 2 * size_t(columns)), 1);
    auto cancelled = [app] { return app && app->StepSubProgress(); };
    const QString tab(QLatin1Char('\t'));

    CUtf16TextFile file;
    auto fail = [&](const QString& error) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CE65_CreateOutDateCheckFile::ExportOutDataCheckFile() [ERROR] %1: %2").arg(path, error));
        file.Discard();
        E65_ShowFileError(path, error);
        return 1;
    };
    if (path.isEmpty() || file.Open(path) != 0)
        return fail(path.isEmpty() ? QStringLiteral("ファイル名がありません。") : file.ErrorString());
    auto finish = [&]() { return file.Commit() == 0 ? 0 : fail(file.ErrorString()); };
    // A cancelled sheet is not put in place: the earlier one stays as it was.
    auto cancel = [&]() {
        file.Discard();
        return 0;
    };
    // A TAB inside a column or statement name would start a new cell: it is written as a blank,
    // and the first column where that happened is named once in the log.
    bool tabLogged = false;
    auto cell = [&](QString text, const QString& column) {
        if (text.contains(u'\t')) {
            text.replace(u'\t', u' ');
            if (!std::exchange(tabLogged, true))
                CE62_IntermediateColumns::LogTab(QStringLiteral("CE65_CreateOutDateCheckFile::ExportOutDataCheckFile()"),
                                                 column, path);
        }
        return text;
    };

    file.WriteLine(QStringLiteral("入力レコード数合計：\t") + FormatThousands(m_nInputRecordCount));
    file.WriteLine(QStringLiteral("抽出レコード数合計：\t") + FormatThousands(m_nExtractRecordCount));
    file.WriteLine(QStringLiteral("出力レコード数合計：\t") + FormatThousands(m_nOutputRecordCount));
    file.WriteLine(QStringLiteral("フィールド別出力数"));

    // The listed columns as ids of the registered names (-1: never registered).
    std::vector<int> ids(size_t(columns), -1);
    std::vector<qint64> totals(size_t(m_names.GetColumnCount()), 0);
    for (qsizetype c = 0; c < columns; ++c)
        ids[size_t(c)] = m_names.FindColumn(m_aColumns[c]);
    for (const CE65_CreateOutDateCheckData* data : m_aData)
        data->ForEachField([&](int column, int count) { totals[size_t(column)] += count; });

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
        line += tab + cell(ReplaceCrLf(m_aColumns[c], m_strReturn), m_aColumns[c]);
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
    constexpr size_t kAhead = 8; // the records lie scattered in memory: fetch them a little early
    for (size_t i = 0; i < records; ++i) {
        if (i + kAhead < records) {
            __builtin_prefetch(m_aRecords[i + kAhead]);
            if (i + kAhead < m_aData.size())
                __builtin_prefetch(m_aData[i + kAhead]);
        }
        const CM010101_OrgDBRecord* record = m_aRecords[i];
        const int fileNo = record && record->m_pOwner ? record->m_pOwner->m_nNum : 0;
        line.resize(0);
        AppendNumber(line, qint64(i + 1));
        line += tab;
        AppendNumber(line, fileNo);
        line += tab;
        AppendNumber(line, record ? record->m_nDBRecNum : 0);
        const CE65_CreateOutDateCheckData* data = i < m_aData.size() ? m_aData[i] : nullptr;
        const int profile = data ? data->GetProfile() : -1;
        if (profile >= 0 && size_t(profile) < profileCells.size()) {
            if (!profileJoined[size_t(profile)]) {
                profileCells[size_t(profile)] = joinCells(data);
                profileJoined[size_t(profile)] = true;
            }
            line += profileCells[size_t(profile)];
        } else {
            line += joinCells(data);
        }
        file.WriteLine(line);
        if (cancelled())
            return cancel();
    }
    return finish();
}
