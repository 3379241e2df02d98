/*
 * Writes a comma-separated test file whose bytes depend only on the record count, so runs with the
 * same count measure the same input. Generate picks values by taking the record index modulo a
 * list length or a range, without random numbers, and gathers lines in memory to write them in
 * large pieces. kColumns sets the number of titles and lets a caller define fields to match them.
 */
#pragma once
// The generated input database of the benchmarks: a title line and `records` lines of 20
// Shift-JIS columns (numbers, codes, dates, Japanese names and addresses, a quoted value with a
// comma now and then).
#include "platform/TextEncoding.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace benchdb {
constexpr int kColumns = 20;

inline bool Generate(const QString& path, qint64 records)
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
    // Encoded once, so the loop only copies bytes. With five names against four entries in the
    // other lists, index 5 takes name 0 but kana 1.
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
        // Stopping at day 28 keeps the date valid in every month; index 13 gives 2026/2/14,
        // unpadded.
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
    // Writes what the loop left below its threshold, or the title line alone for zero records;
    // flush brings out errors of buffered writes.
    return f.write(block) == block.size() && f.flush();
}
} // namespace benchdb
