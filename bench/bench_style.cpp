// Style processing of a batch run: 300,000 records (by default) through a flow of a branch with
// three conditions and five statements, written as Shift-JIS tagged text, followed by the output
// data check sheet. Prints the time of each step and the peak memory (getrusage).
#include "BenchSupport.h"
#include "core/HeadlessServices.h"
#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "engine/E65_StyleProc.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0101_OrgDB.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M0501_StyleBun.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M0701_If.h"
#include "model/M070101_Group.h"
#include "model/M0805_OutputText.h"
#include "model/M08_Execution.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {
// The name goes in as it is, without escaping: 品名 gives <C xF="品名"/>.
QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }

// The node has to be a statement, since the result of AsStyleBun is used directly. The name is
// stored on the node itself, the text on the object it links to.
void SetStatement(CM0500_StyleItem* node, const QString& text, const QString& name)
{
    CM0501_StyleBun* s = node->AsStyleBun();
    s->m_strName = name;
    s->GetLink()->SetText(text);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    // An argument that is not a number gives 0, and the run then has no records.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300000;
    CBenchHome home;
    if (!home.Create())
        return 1;
    CZWTApp& app = home.App();
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    app.SetServices(std::move(services));
    app.ResetDocument();
    CKSX* doc = app.GetDocument();

    CM0102_FldFormat* fld = doc->m_pFileProcess->m_pFldFormat.get();
    const QStringList columns = {"区分", "品名", "産地", "価格", "説明", "備考"};
    for (int i = 0; i < columns.size(); ++i)
        fld->m_aOrder.push_back(std::make_unique<CM010201_Order>(fld, columns[i], i + 1));
    CM0101_OrgDB* orgDB = doc->m_pFileProcess->m_pOrgDB.get();
    // No file is written under this path; the records are added in memory below.
    orgDB->AddOrder(home.FilePath("in.txt"));
    CM010101_Order* file = orgDB->m_aOrder.back().get();
    const QStringList kinds = {"A", "B", "C", "D"};
    // The kinds take turns, and D has no condition in the branch, so every fourth record matches
    // none of the three. One record in three has a remark. For i = 5 the values are kind B, 品名5, a
    // place ending in 5, the price 105 and an empty remark.
    for (int i = 0; i < count; ++i) {
        file->AddRecord({kinds[i % 4], QStringLiteral("品名%1").arg(i), QStringLiteral("産地％ー東京都千代田区%1").arg(i % 97),
                         QString::number(100 + i % 1000), QStringLiteral("説明文です。改行<br>も含みます。%1").arg(i),
                         i % 3 ? QString() : QStringLiteral("備考")});
    }

    // A header statement, a branch of three conditions with a statement each, a closing statement.
    CM05_ProcedureFlow& flow = *doc->m_pProcedureFlow;
    SetStatement(flow.InsertStyleBunAfter(&flow, nullptr), "<ParaStyle:見出し>" + Tag("品名") + "\r", "見出し");
    CM0502_Branch* branch = flow.InsertBranchAfter(&flow, nullptr);
    // Only one condition is added here, but the loop below uses three, so it relies on
    // InsertBranchAfter having made the first two. In the same way it expects each condition to
    // hold a statement already.
    flow.InsertIfAfter(branch, nullptr);
    const QStringList texts = {"<CharStyle:A>" + Tag("産地") + "\t" + Tag("価格") + "円\r",
                               "<CharStyle:B>" + Tag("説明") + "\r", "<CharStyle:C>" + Tag("備考") + "\r"};
    for (int i = 0; i < 3; ++i) {
        CM0503_If* condition = branch->GetChildren()[size_t(i)]->AsIf();
        condition->m_strName = QStringLiteral("区分%1").arg(kinds[i]);
        condition->GetLink()->GetGroup()->AddField("区分", "のデータが", "【特定文字列】", kinds[i], "と等しい");
        SetStatement(condition->GetChildren()[0], texts[i], QStringLiteral("分岐%1").arg(i + 1));
    }
    SetStatement(flow.InsertStyleBunAfter(&flow, nullptr),
                 Tag("!#出力レコード番号") + "/" + Tag("!#出力最終レコード番号") + " " + Tag("品名") + "\r", "末尾");

    CM0805_OutputText* out = doc->m_pExecution->m_pOutputText.get();
    out->m_nOutput = 1;
    out->m_strFName = home.FilePath("out.txt");
    out->m_nEncoding = 2;

    // The execution object is filled by hand with the columns, the input and the records, so no
    // row selection or sorting runs and only the two steps below are timed.
    CE60_Execution exec(0);
    exec.m_pFldFormat = fld;
    exec.m_pOrgDB = orgDB;
    exec.m_aRecords.AppendStore(&file->GetStore());
    // Taken once the input is in memory. A peak never falls, so the difference printed at the end
    // is what the two steps added above this level.
    const long before = PeakKB();

    QElapsedTimer timer;
    timer.start();
    // The sheet has to be attached before the style step runs, because that step is given nothing
    // but exec. Creating it counts towards the style time.
    auto* sheet = new CE65_CreateOutDateCheckFile(&exec);
    exec.m_pOutDataCheckFile = sheet;
    CE65_StyleProc style(&exec);
    const int styled = style.ExecProc();
    // Returns the time so far and starts again from zero, so the sheet step is measured alone.
    const qint64 styleMs = timer.restart();
    const int checked = sheet->ExecProc();
    const qint64 sheetMs = timer.elapsed();
    const long after = PeakKB();

    std::printf("records                %d\n", count);
    std::printf("style processing       %lld ms (%s), tagged text %lld bytes\n", styleMs, styled ? "FAILED" : "ok",
                QFileInfo(out->m_strFName).size());
    std::printf("check sheet            %lld ms (%s), %d profiles, %lld bytes\n", sheetMs, checked ? "FAILED" : "ok",
                sheet->GetNames().GetProfileCount(), QFileInfo(sheet->GetFileName()).size());
    std::printf("peak memory            %ld KB before the steps, %ld KB after (+%ld KB)\n", before, after,
                after - before);
    // The sheet belongs to this function and exec lives longer, so the pointer is cleared first
    // and exec is never left with a deleted object.
    exec.m_pOutDataCheckFile = nullptr;
    delete sheet;
    return styled || checked ? 1 : 0;
}
