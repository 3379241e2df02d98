// Times the sample database (character counts of every column, the three sample records and the
// distribution table) over a generated Shift-JIS input database of 20 columns, all of them used,
// at 100,000 and 300,000 records, best of three each.
// Usage: bench_sample
#include "BenchDatabase.h"
#include "BenchSupport.h"
#include "model/KSX.h"
#include "prepare/E11_CreateSampleDB.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {
// Best of three runs of the sample database over `records` records; -1 on failure.
qint64 TimeSample(CBenchHome& home, qint64 records)
{
    const QString path = home.FilePath(QStringLiteral("db.csv"));
    if (!benchdb::Generate(path, records)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return -1;
    }
    CKSX doc;
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    for (int c = 1; c <= benchdb::kColumns; ++c) {
        fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, QStringLiteral("col%1").arg(c), c));
        fields.m_aOrder.back()->m_nNum = c;
    }
    orgDB.m_nFormat = CM010101_Order::kComma;
    orgDB.AddOrder(path);
    if (orgDB.LoadOrgDB(0) != 0 || orgDB.GetAllRecords().size() != size_t(records)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return -1;
    }
    doc.m_pInitial->m_FrequencyTable.SetValue(home.FilePath(QStringLiteral("usr/work/freq.tsv")));
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        CE11_CreateSampleDB sample(&doc);
        if (sample.ExecProc() != 0) {
            std::fprintf(stderr, "the sample database failed\n");
            return -1;
        }
        const qint64 ms = std::max<qint64>(timer.elapsed(), 1);
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("%lld records: %lld ms (best of 3), table %.1f MB\n", records, best,
                double(QFile(home.FilePath(QStringLiteral("usr/work/freq.tsv"))).size()) / (1 << 20));
    return best;
}
} // namespace

int main()
{
    CBenchHome home;
    if (!home.Create())
        return 1;
    const qint64 t100 = TimeSample(home, 100000);
    const qint64 t300 = TimeSample(home, 300000);
    if (t100 < 0 || t300 < 0)
        return 1;
    std::printf("sample database: %.0f ms per 100,000 records, linearity %.2f\n", double(t300) / 3.0,
                double(t300) / (3.0 * double(t100)));
    return 0;
}
