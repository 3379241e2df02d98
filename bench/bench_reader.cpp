// Reads a generated Shift-JIS comma-separated file through the delimited text reader and reports
// records per second. Usage: bench_reader [megabytes=100] [keep-file-path]
#include "BenchSupport.h"
#include "core/ReadSVFile2.h"
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Records with Japanese text, quoted commas, doubled quotes and a line break inside a field.
bool Generate(const QString& path, qint64 bytesWanted, qint64& records)
{
    // Five names against four notes make the pairs repeat only after 20 records.
    const QStringList names = {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"), QStringLiteral("髙橋 一郎"),
                               QStringLiteral("ＡＢＣ商事"), QStringLiteral("①番 窓口")};
    // The quotes are part of the file's text: the doubled ones in the second note stand for single
    // quotes in the value, and the last note makes one record span two lines.
    const QStringList notes = {QStringLiteral("\"東京都千代田区1-2-3, ビル5F\""),
                               QStringLiteral("\"備考\"\"引用\"\"あり\""), QStringLiteral("特記事項なし"),
                               QStringLiteral("\"一行目\r\n二行目\"")};
    QList<QByteArray> sjisNames, sjisNotes;
    for (const QString& s : names)
        sjisNames << CTextEncoding::EncodeShiftJIS(s);
    for (const QString& s : notes)
        sjisNotes << CTextEncoding::EncodeShiftJIS(s);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    block.reserve(1 << 20);
    qint64 written = 0;
    records = 0;
    // Whole blocks are written until the wanted size is reached, so the file ends with a complete
    // record and is usually somewhat larger than asked. A block stops just short of 1 MiB, so
    // asking for 1 MiB takes two blocks, nearly 2 MiB. A size of zero leaves the file empty.
    while (written < bytesWanted) {
        block.clear();
        // A record is far shorter than 256 bytes, so the one that crosses this limit still ends
        // below 1 MiB.
        while (block.size() < (1 << 20) - 256) {
            block += QByteArray::number(records + 1);
            block += ',';
            block += sjisNames[records % sjisNames.size()];
            block += ',';
            block += sjisNotes[records % sjisNotes.size()];
            block += ',';
            block += QByteArray::number((records * 37) % 100000);
            block += ",2026/12/12\r\n";
            ++records;
        }
        if (f.write(block) != block.size())
            return false;
        written += block.size();
    }
    return f.flush();
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    CBenchHome home;
    if (!home.Create())
        return 1;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.FilePath(QStringLiteral("db.csv"));

    qint64 generated = 0;
    if (!Generate(path, megabytes << 20, generated)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 fileBytes = QFile(path).size();

    QElapsedTimer timer;
    timer.start();
    CReadSVFile2 reader(path, 0, QStringLiteral(","));
    // ReadFile runs only if opening succeeded. The time taken after it separates this phase from
    // the parsing below.
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0) {
        std::fprintf(stderr, "reading failed\n");
        return 1;
    }
    const qint64 loadMs = timer.elapsed();
    qint64 records = 0, chars = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0) {
            std::fprintf(stderr, "format error after %lld records\n", records);
            return 1;
        }
        // A read that yields no fields is not counted, as it would upset the comparison with the
        // generated number.
        if (reader.GetFieldCount() == 0)
            continue;
        ++records;
        // Fetching each field's view inside the timed part makes the parse figure include access
        // to the values.
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            chars += reader.GetFieldView(i).size();
    }
    // At least one millisecond, so the rates below never divide by zero.
    const qint64 totalMs = std::max<qint64>(timer.elapsed(), 1);
    const double seconds = double(totalMs) / 1000.0;
    std::printf("file: %.1f MB Shift-JIS, %lld records (generated %lld), %lld field characters\n",
                double(fileBytes) / (1 << 20), records, generated, chars);
    std::printf("convert+load: %lld ms, parse: %lld ms, total: %lld ms\n", loadMs, totalMs - loadMs, totalMs);
    std::printf("%.0f records/s, %.1f MB/s\n", double(records) / seconds, double(fileBytes) / (1 << 20) / seconds);
    // One record in four has a quoted line break; a reader that split there would return too many
    // records and end with exit code 1.
    return records == generated ? 0 : 1;
}
