#pragma once
// A legacy binary workbook (.xls): its sheets and their extent through FreeXL, and the workbook's
// own records (CXlsFormatRecords) for each cell's number format and the value it shows, so that
// every cell goes through the same format engine as a zip-based workbook's; formula results and
// rich text, which FreeXL leaves out, and every text come from those records (FreeXL is given the
// workbook without its shared texts, which it misreads). A sound workbook that FreeXL still
// cannot read fails as Unsupported(). A workbook older than those
// records keeps FreeXL's values, its dates in the locale's short forms ("2024/1/5",
// "2024/1/5 13:05", "13:05:00"), its rich text from its own records, and a formula cell in it is
// named, since its result is not read.
// Both run in a short-lived child process (CForkedReader) for the sheet names and for each sheet
// read, so a workbook they crash or hang on only fails.
#include "platform/ForkedReader.h"
#include "platform/SheetWorkbook.h"

class CXlsWorkbook : public CSheetWorkbook {
public:
    CXlsWorkbook() = default;
    // A reader child that sends nothing for this long is taken as hung (every workbook opened
    // after the call; a fuzz target sets it below its own time limit).
    static void SetSilenceLimitMs(int ms) { s_silenceLimitMs = ms; }
    CXlsWorkbook(const CXlsWorkbook&) = delete;
    CXlsWorkbook& operator=(const CXlsWorkbook&) = delete;

    int Load(const QString& path); // 0 success, 1 failure with ErrorText()

    QStringList SheetNames() const override { return m_names; }
    int ReadSheet(int index, const RowSink& sink) override;

private:
    inline static int s_silenceLimitMs = CForkedReader::kSilenceLimitMs;
    int m_silenceLimitMs = s_silenceLimitMs;
    QByteArray m_name; // the path as the file system takes it
    QStringList m_names;
};
