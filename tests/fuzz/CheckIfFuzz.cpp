// Any UTF-8 text as columns, records and conditions of row extraction, one per line, fields by TAB:
//   line 1 the column names, lines 2-4 three records, every further line a condition
//   (column, what is tested, object-2 label, typed-in value, operator).
// Every record is tested: "and" of the list must be every condition's result, "or" any of them.
#include "engine/E62_SelectRecord.h"
#include "engine/E65_CheckIf.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "model/M02_RecordSelection.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(FuzzSupport::Bytes(data, size)).split(u'\n');
    if (lines.size() < 5 || lines.size() > 40)
        return 0;
    CZWTApp& app = *CZWTApp::Instance();
    app.ResetDocument();
    CKSX& doc = *app.GetDocument();
    CM0102_FldFormat& format = *doc.m_pFileProcess->m_pFldFormat;
    for (const QString& column : lines[0].split(u'\t'))
        format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, column, int(format.m_aOrder.size()) + 1));
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    orgDB.AddOrder(QStringLiteral("/tmp/fuzz_input.txt"));
    CM010101_Order& order = *orgDB.m_aOrder.back();
    for (int i = 1; i <= 3; ++i)
        order.AddRecord(lines[i].split(u'\t'));
    CM010101_RecordList records = orgDB.GetAllRecords();

    CM02_RecordSelection selection;
    for (qsizetype i = 4; i < lines.size(); ++i) {
        QStringList f = lines[i].split(u'\t');
        while (f.size() < 5)
            f << QString();
        selection.AddField(f[0], f[1], f[2], f[3], f[4]);
    }
    const int n = int(records.size());
    for (int k = 0; k < n; ++k) {
        CE62_SelectRecord select(records);
        select.m_prevRecord = k > 0 ? records[size_t(k - 1)] : CM010101_OrgDBRecord();
        select.m_curRecord = records[size_t(k)];
        select.m_nextRecord = k + 1 < n ? records[size_t(k + 1)] : CM010101_OrgDBRecord();
        CE65_CheckIf check(&select, &selection, k + 1, n);
        bool all = selection.GetFieldCount() > 0;
        bool any = false;
        for (int i = 0; i < selection.GetFieldCount(); ++i) {
            const bool one = check.CheckFieldItem(*selection.GetField(i));
            if (one != check.CheckFieldItem(*selection.GetField(i)))
                std::abort(); // the same test twice gave two results
            all = all && one;
            any = any || one;
        }
        if (check.CheckAnd() != all || check.CheckOr() != any)
            std::abort();
    }
    return 0;
}
