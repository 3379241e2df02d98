// Any bytes as a legacy workbook's container and records: a compound file gives its "Workbook"
// stream, anything else is taken as the stream itself. Every sheet's cell records are read (an
// older workbook's rich-text cells), what each formula shows is resolved through the references
// between them, and each cell goes through its format; the readers must answer with a result and
// a reason, never read outside the bytes, and find every cell they collected. A workbook that
// reads, rewritten without its texts, reads again with the same sheets.
// Seeds: tests/data/excel
#include "platform/SheetCellText.h"
#include "platform/XlsCompoundFile.h"
#include "platform/XlsFormatRecords.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::Bytes(data, size).toByteArray();
    QByteArray stream = bytes;
    CXlsCompoundFile container;
    if (container.Load(bytes) == 0) {
        const int rc = container.ReadStream(QStringLiteral("Workbook"), &stream);
        if (rc != 0 && container.ErrorText().isEmpty())
            std::abort();
        if (rc != 0)
            return 0;
    } else if (container.ErrorText().isEmpty()) {
        std::abort();
    }

    CXlsFormatRecords records;
    const auto check = [&records] {
        for (int row = 0; row < 64; ++row) {
            for (int column = 0; column < 16; ++column) {
                const CXlsFormatRecords::Cell* cell = records.Find(row, column);
                if (!cell)
                    continue;
                if (cell->key != (quint32(row) << 8 | quint32(column)))
                    std::abort();
                const QString code = records.FormatCode(cell->xf);
                if (cell->kind == CXlsFormatRecords::Cell::kNumber)
                    SheetCellText::Format(cell->number, code, records.Date1904());
                else if (cell->kind == CXlsFormatRecords::Cell::kText)
                    SheetCellText::FormatText(records.Text(*cell), code);
                else if (cell->kind == CXlsFormatRecords::Cell::kUnknown && CXlsFormatRecords::WhyText(*cell).isEmpty())
                    std::abort();
            }
        }
    };
    const int rc = records.LoadWorkbook(stream);
    if (rc == 1 && records.ErrorText().isEmpty())
        std::abort();
    if (rc == 2 && records.Older()) {
        for (int sheet = 0; sheet < 4; ++sheet) {
            int row = -1, column = -1;
            if (records.ReadOlderSheet(sheet, &row, &column) != 0) {
                if (records.ErrorText().isEmpty())
                    std::abort();
                break;
            }
            check();
        }
    }
    if (rc != 0)
        return 0;
    // The stream without its texts, as the legacy library is given it, keeps its sheets.
    CXlsFormatRecords bare;
    if (bare.LoadWorkbook(records.StreamWithoutTexts()) != 0 || bare.SheetNames() != records.SheetNames())
        std::abort();
    for (const QString& sheet : records.SheetNames()) {
        if (records.ReadSheet(sheet) != 0) {
            if (records.ErrorText().isEmpty())
                std::abort();
            continue;
        }
        check();
    }
    return 0;
}
