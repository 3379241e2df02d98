/*
 * Collects the figures of a sample creation and writes them as one short text report. The
 * constructor picks up the model objects and the report path; ExecProc opens the report, sums up
 * the input files, expands the used ranges into labels, measures the sample text and writes every
 * line at the end. The totals live in members, so they can be read after the run, even after a
 * failed one. The ranges come from a CE11_UseRecord whose CheckFormat must have succeeded before,
 * because it has no ranges until then.
 */
#include "prepare/E11_CreateSampleLog.h"

#include "core/NumberFormat.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E11_UseRecord.h"

#include <QFile>
#include <QFileInfo>

// The record selection is kept as a plain pointer, so it must outlive this object. A model part
// that cannot be reached leaves its pointer null, and ExecProc then skips that part; only an empty
// report path is an error.
CE11_CreateSampleLog::CE11_CreateSampleLog(const CE11_UseRecord* useRecord, CKSX* doc) : m_pUseRecord(useRecord)
{
    CZWTApp* app = CZWTApp::Instance();
    if (!doc && app)
        doc = app->GetDocument();
    if (doc && doc->m_pFileProcess) {
        m_pOrgDB = doc->m_pFileProcess->m_pOrgDB.get();
        m_pSampleRecord = doc->m_pFileProcess->m_pSampleRecord.get();
    }
    if (doc && doc->m_pInitial)
        m_pSampleText = &doc->m_pInitial->m_SampleText;
    if (app)
        m_strLogPath = app->GetINI()->GetSampleLogFName();
}

int CE11_CreateSampleLog::Fail(const QString& path)
{
    ZWT_LOG(1, QStringLiteral("CE11_CreateSampleLog::ExecProc() [ERROR] %1").arg(path));
    return 1;
}

int CE11_CreateSampleLog::ExecProc()
{
    ZWT_TRACE("CE11_CreateSampleLog::ExecProc");
    CUtf16TextFile file;
    // Opened before the reset below, so a report that cannot be opened leaves the totals of an
    // earlier run as they were.
    if (m_strLogPath.isEmpty() || file.Open(m_strLogPath) != 0) {
        ZWT_TRACE_ERROR();
        return Fail(m_strLogPath);
    }

    m_aInputFiles.clear();
    m_nInputRecordTotal = m_nInputSizeTotal = m_nOutputRecordCount = m_nOutputSize = 0;
    if (m_pOrgDB) {
        // The records are summed in a loop of their own, so this total is complete even when an
        // input file cannot be opened below.
        for (const auto& order : m_pOrgDB->m_aOrder)
            m_nInputRecordTotal += order->GetRecordCount();
        for (const auto& order : m_pOrgDB->m_aOrder) {
            const QString path = CE01_CheckExportFile::ResolvePath(order->GetFName());
            QFile input(path);
            if (!input.open(QIODevice::ReadOnly)) {
                ZWT_TRACE_ERROR();
                return Fail(path);
            }
            m_nInputSizeTotal += input.size();
            m_aInputFiles.append(order->GetFName());
        }
    }

    QStringList labels;
    if (m_pUseRecord) {
        for (int k = 0; k < m_pUseRecord->GetCount(); ++k) {
            const int first = m_pUseRecord->GetFirstIndex(k), last = m_pUseRecord->GetLastIndex(k);
            // Both ends belong to the range: indexes 13 to 17 give 17 - 13 + 1 = 5 records. Ranges
            // that overlap count, and list, their shared records once for each range.
            m_nOutputRecordCount += qint64(last) - first + 1;
            for (int i = first; i <= last; ++i)
                labels.append(m_pUseRecord->GetRecordLabel(i));
        }
    }
    QStringList samples;
    if (m_pSampleRecord) {
        const struct {
            short on;
            const char16_t* name;
        } flags[] = {{m_pSampleRecord->GetMin(), u"最小"}, {m_pSampleRecord->GetAve(), u"平均"}, {m_pSampleRecord->GetMax(), u"最大"}};
        // Each sample record switched on adds one to the same count as the ranges above, so two
        // ranges' 5 records plus minimum and maximum give 7.
        for (const auto& f : flags) {
            if (f.on) {
                ++m_nOutputRecordCount;
                samples.append(QString::fromUtf16(f.name));
            }
        }
    }
    const QString sampleText = m_pSampleText ? m_pSampleText->GetValue() : QString();
    // A sample text that is not there is no error here; its size stays 0.
    const QFileInfo text(CE01_CheckExportFile::ResolvePath(sampleText));
    if (text.isFile())
        m_nOutputSize = text.size();

    file.WriteLine(u"★★★　サンプル作成結果　★★★");
    file.WriteLine(u"●オリジナルＤＢ（入力）");
    for (qsizetype k = 0; k < m_aInputFiles.size(); ++k)
        file.WriteLine(QStringLiteral("・ファイル%1：%2").arg(k + 1, 4, 10, QChar(u'0')).arg(m_aInputFiles[k]));
    file.WriteLine(QStringLiteral("・レコード数合計　　：%1件").arg(FormatThousands(m_nInputRecordTotal)));
    file.WriteLine(QStringLiteral("・ファイルサイズ合計：%1バイト").arg(FormatThousands(m_nInputSizeTotal)));
    file.WriteLine(u"●サンプル文書用テキスト（出力）");
    file.WriteLine(QStringLiteral("・ファイル　　　　　　　　　　　：") + sampleText);
    file.WriteLine(QStringLiteral("・オリジナルＤＢ　使用レコード№：") + labels.join(u','));
    file.WriteLine(QStringLiteral("・サンプルＤＢ　使用レコード　　：") + samples.join(u','));
    file.WriteLine(QStringLiteral("・ファイルサイズ　　　　　　　　：%1バイト").arg(FormatThousands(m_nOutputSize)));
    file.WriteLine(u"★★★　以上　★★★");
    if (file.Commit() != 0) {
        ZWT_TRACE_ERROR();
        return Fail(m_strLogPath);
    }
    return 0;
}
