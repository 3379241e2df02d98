// Any UTF-16 text as the workbook reader's work file (TAB-separated, double-quote quoting).
#include "core/ReadExcelFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString work = FuzzSupport::WriteInput(QStringLiteral("fuzz_work.txt"), bytes);
    CReadExcelFile reader(QString(), QString(), work);
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        std::abort();
    const qsizetype limit = qsizetype(size / 2) + 1;
    qsizetype records = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            break;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            reader.GetField(i);
        if (++records > limit)
            std::abort(); // a record that consumes nothing loops its caller for ever
    }
    return 0;
}
