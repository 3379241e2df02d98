// Loads a generated Shift-JIS input database through the style sheet's input-database element
// (read, convert, parse, records, checks) and reports the time and the peak memory.
// Usage: bench_orgdb [records=300000] [keep-file-path]
#include "BenchDatabase.h"
#include "BenchSupport.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "platform/TextEncoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using benchdb::Generate;
using benchdb::kColumns;

int main(int argc, char** argv)
{
    const qint64 records = argc > 1 ? std::atoll(argv[1]) : 300000;
    CBenchHome home;
    if (!home.Create())
        return 1;
    // A path on the command line lies outside the temporary folder, so that file stays after the
    // run; one already there is overwritten.
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.FilePath(QStringLiteral("db.csv"));
    if (!Generate(path, records)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 fileBytes = QFile(path).size();

    CKSX doc;
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    // The names col1, col2 and so on are those Generate writes in the title line.
    for (int c = 1; c <= kColumns; ++c)
        fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, QStringLiteral("col%1").arg(c), c));
    orgDB.m_nFormat = CM010101_Order::kComma;
    orgDB.AddOrder(path);

    // The peak never falls, so it already includes what generating the file took. The growth
    // printed later is only what loading added above that mark, and can be zero.
    const long before = PeakKB();
    QElapsedTimer timer;
    timer.start();
    const int result = orgDB.LoadOrgDB(0);
    const qint64 ms = std::max<qint64>(timer.elapsed(), 1);
    const long peak = PeakKB();

    const qint64 loaded = orgDB.m_aOrder.empty() ? 0 : qint64(orgDB.m_aOrder.front()->GetRecordCount());
    qint64 chars = 0;
    // Walks every value after the time and the peak have been taken, so this pass affects neither.
    for (const CM010101_OrgDBRecord r : orgDB.GetAllRecords())
        for (int i = 0; i < r.GetFieldCount(); ++i)
            chars += r.GetFieldView(i).size();
    const double fileMB = double(fileBytes) / (1 << 20);
    std::printf("file: %.1f MB Shift-JIS, %d columns, %lld records loaded (generated %lld), %lld value characters\n",
                fileMB, kColumns, loaded, records, chars);
    std::printf("load: %lld ms, %.0f ms per 100,000 records\n", ms, double(ms) * 100000.0 / double(std::max<qint64>(loaded, 1)));
    // The peaks are in kilobytes and the file size in bytes, hence the factor 1024: a growth of
    // 204,800 KB over a 100 MiB file prints 2.00.
    std::printf("peak memory: %.1f MB (%.1f MB before loading); growth %.2f x the file size\n", peak / 1024.0,
                before / 1024.0, double(peak - before) * 1024.0 / double(fileBytes));
    // records does not count the title line, so a load that took it for a record would fail here.
    return result == 0 && loaded == records ? 0 : 1;
}
