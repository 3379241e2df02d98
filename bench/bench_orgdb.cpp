// Loads a generated Shift-JIS input database through the style sheet's input-database element
// (read, convert, parse, records, checks) and reports the time and the peak memory.
// Usage: bench_orgdb [records=300000] [keep-file-path]
#include "BenchSupport.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "platform/TextEncoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kColumns = 20;


// A title line and `records` lines of 20 columns: numbers, codes, dates, Japanese names and
// addresses, a quoted value with a comma now and then.
bool Generate(const QString& path, qint64 records)
{
    const QStringList names = {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"), QStringLiteral("髙橋 一郎"),
                               QStringLiteral("ＡＢＣ商事"), QStringLiteral("鈴木 次郎")};
    const QStringList kana = {QStringLiteral("ヤマダ タロウ"), QStringLiteral("サトウ ハナコ"),
                              QStringLiteral("タカハシ イチロウ"), QStringLiteral("エービーシーショウジ")};
    const QStringList places = {QStringLiteral("東京都千代田区丸の内1-2-3"), QStringLiteral("大阪府大阪市北区梅田4-5"),
                                QStringLiteral("\"北海道札幌市中央区, 北1条西2\""), QStringLiteral("福岡県福岡市博多区")};
    const QStringList notes = {QStringLiteral("特記事項なし"), QStringLiteral("要確認"), QString(),
                               QStringLiteral("至急")};
    auto sjis = [](const QStringList& list) {
        QList<QByteArray> out;
        for (const QString& s : list)
            out << CTextEncoding::EncodeShiftJIS(s);
        return out;
    };
    const QList<QByteArray> n = sjis(names), k = sjis(kana), p = sjis(places), t = sjis(notes);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    for (int c = 1; c <= kColumns; ++c)
        block += (c > 1 ? "," : "") + QByteArray("col") + QByteArray::number(c);
    block += "\r\n";
    for (qint64 r = 0; r < records; ++r) {
        block += QByteArray::number(r + 1) + ',';
        block += n[r % n.size()] + ',' + k[r % k.size()] + ',' + p[r % p.size()] + ',';
        block += "03-" + QByteArray::number(1000 + r % 9000) + "-" + QByteArray::number(2000 + r % 7000) + ',';
        block += QByteArray::number((r * 37) % 100000) + ',' + QByteArray::number((r * 7) % 1000) + ".5,";
        block += "2026/" + QByteArray::number(1 + r % 12) + "/" + QByteArray::number(1 + r % 28) + ',';
        block += "CODE-" + QByteArray::number(r % 5000) + ',' + t[r % t.size()] + ',';
        for (int c = 12; c <= kColumns; ++c)
            block += QByteArray::number((r + c) % 997) + (c < kColumns ? "," : "\r\n");
        if (block.size() > (1 << 20)) {
            if (f.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return f.write(block) == block.size() && f.flush();
}
} // namespace

int main(int argc, char** argv)
{
    const qint64 records = argc > 1 ? std::atoll(argv[1]) : 300000;
    CBenchHome home;
    if (!home.Create())
        return 1;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.FilePath(QStringLiteral("db.csv"));
    if (!Generate(path, records)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 fileBytes = QFile(path).size();

    CKSX doc;
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    for (int c = 1; c <= kColumns; ++c)
        fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, QStringLiteral("col%1").arg(c), c));
    orgDB.m_nFormat = CM010101_Order::kComma;
    orgDB.AddOrder(path);

    const long before = PeakKB();
    QElapsedTimer timer;
    timer.start();
    const int result = orgDB.LoadOrgDB(0);
    const qint64 ms = std::max<qint64>(timer.elapsed(), 1);
    const long peak = PeakKB();

    const qint64 loaded = orgDB.m_aOrder.empty() ? 0 : qint64(orgDB.m_aOrder.front()->GetRecords().size());
    qint64 chars = 0;
    for (const CM010101_OrgDBRecord* r : orgDB.GetAllRecords())
        for (int i = 0; i < r->GetFieldCount(); ++i)
            chars += r->GetFieldView(i).size();
    const double fileMB = double(fileBytes) / (1 << 20);
    std::printf("file: %.1f MB Shift-JIS, %d columns, %lld records loaded (generated %lld), %lld value characters\n",
                fileMB, kColumns, loaded, records, chars);
    std::printf("load: %lld ms, %.0f ms per 100,000 records\n", ms, double(ms) * 100000.0 / double(std::max<qint64>(loaded, 1)));
    std::printf("peak memory: %.1f MB (%.1f MB before loading); growth %.2f x the file size\n", peak / 1024.0,
                before / 1024.0, double(peak - before) * 1024.0 / double(fileBytes));
    return result == 0 && loaded == records ? 0 : 1;
}
