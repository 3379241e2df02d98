// Any file as a workbook: every sheet is read, and the first one goes through the work file
// of the workbook reader, whose records must be the sheet's rows again. Legacy binary workbooks
// are read in a child process, so what their library does with damage can only fail the read.
// Seeds: tests/data/excel
#include "core/ReadExcelFile.h"
#include "platform/SheetWorkbook.h"
#include "platform/XlsWorkbook.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QMap>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    // A damaged legacy workbook can keep its library busy for seconds; a hang must be ended by
    // the reader, well before libFuzzer's own limit.
    CXlsWorkbook::SetSilenceLimitMs(15000);
    return 0;
}

namespace {
// The records read back from the work file, by row; an empty row has no fields.
bool ReadBack(CReadExcelFile& reader, QList<QStringList>& records)
{
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return false;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            return false;
        QStringList fields;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            fields << reader.GetField(i);
        records << fields;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::WriteInput(QStringLiteral("fuzz_book"), FuzzSupport::Bytes(data, size));
    QString error;
    const std::unique_ptr<CSheetWorkbook> book = CSheetWorkbook::Open(path, &error);
    if (!book) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QStringList names = book->SheetNames();
    QMap<int, QStringList> first;
    bool hasNul = false;
    for (int i = 0; i < names.size(); ++i) {
        int last = -1;
        const int rc = book->ReadSheet(i, [&](int row, const QStringList& cells) {
            if (row <= last || row >= CSheetWorkbook::kMaxRows || cells.size() > CSheetWorkbook::kMaxColumns)
                std::abort();
            last = row;
            if (i == 0) {
                first.insert(row, cells.size() == 1 && cells[0].isEmpty() ? QStringList() : cells);
                for (const QString& c : cells)
                    hasNul = hasNul || c.contains(QChar(0));
            }
            return true;
        });
        if (rc != 0 && book->ErrorText().isEmpty())
            std::abort();
        if (rc != 0 && i == 0)
            return 0;
    }
    if (names.isEmpty() || hasNul)
        return 0;

    const QString work = FuzzSupport::FilePath(QStringLiteral("fuzz_book_work.txt"));
    CReadExcelFile reader(path, names[0], work);
    if (reader.ExportExcelSheet() != 0)
        return 0;
    QList<QStringList> records;
    if (!ReadBack(reader, records))
        std::abort();
    QFile::remove(work);
    for (int row = 0; row < records.size(); ++row)
        if (records[row] != first.value(row))
            std::abort();
    if (!first.isEmpty() && first.lastKey() >= records.size() && !first.last().isEmpty())
        std::abort();
    return 0;
}
