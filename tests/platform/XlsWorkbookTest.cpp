#include "platform/SheetWorkbook.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

TEST(XlsWorkbook, ReadsNamesAndCellsOfALegacyWorkbook)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/sample.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), QStringList({"Data", "Other"}));
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0);
    const QList<QPair<int, QStringList>> expected = {
        {0, {"名前", "値", "日付"}},
        {1, {"りんご", "1.5", "2024/1/5"}},
        {3, {"a\nb", "42", "", "end"}},
    };
    EXPECT_EQ(rows, expected);
}

TEST(XlsWorkbook, ADamagedCompoundFileFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xls");
    QByteArray bytes = ReadAllBytes(TestDataPath("excel/sample.xls"));
    ASSERT_FALSE(bytes.isEmpty());
    bytes.truncate(700); // header and FAT, no workbook stream
    ASSERT_TRUE(WriteAllBytes(path, bytes));
    QString error;
    EXPECT_FALSE(CSheetWorkbook::Open(path, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A directory entry whose name length exceeds the 64 bytes a name may have is refused before the
// legacy reader copies that many bytes out of its name buffer (found by fuzzing).
TEST(XlsWorkbook, ADirectoryEntryWithAnOverlongNameFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long_name.xls");
    const QByteArray sample = ReadAllBytes(TestDataPath("excel/sample.xls"));
    ASSERT_GT(sample.size(), 1024);
    const qint64 directory = (qFromLittleEndian<quint32>(sample.constData() + 48) + 1) * 512;
    for (const quint16 length : {quint16(66), quint16(0xFFF5)}) {
        for (const int entry : {0, 1}) {
            QByteArray bytes = sample;
            qToLittleEndian<quint16>(length, bytes.data() + directory + entry * 128 + 64);
            ASSERT_TRUE(WriteAllBytes(path, bytes));
            QString error;
            EXPECT_FALSE(CSheetWorkbook::Open(path, &error)) << length << " in entry " << entry;
            EXPECT_FALSE(error.isEmpty());
        }
    }
}
