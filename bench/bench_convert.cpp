// Column processing over a large run: 300,000 records and three processed columns, a compound
// column, one converted by an in-program table (longest match) and one converted by a Perl table
// script. Each column is timed on its own, then all three together.
// Usage: bench_convert [records=300000]
#include "BenchSupport.h"
#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "engine/E64_ConvertField.h"
#include "engine/E64_NewDataRecord.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M030100_ConvTable.h"
#include "model/M04020301_File.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// The inputs are added in the order given, which is the order of the parts of a compound column.
// The delimiter matters only with more than one input, so the single-input columns pass an empty
// one.
std::unique_ptr<CM0402_NewField> MakeColumn(CM04_TextProcess* process, const QString& name, const QStringList& inputs,
                                            const QString& delimiter)
{
    auto field = std::make_unique<CM0402_NewField>(process);
    field->m_strName = name;
    field->m_strDelimiter2Join = delimiter;
    for (const QString& input : inputs)
        field->AddInField(std::make_unique<CM040201_InField>(field.get(), input));
    return field;
}

// Gives the column a table filled from memory. The caller owns the returned table, while the
// column's file entry keeps only a pointer to it, so the table has to be kept for as long as the
// column is processed.
std::unique_ptr<CM030100_ConvTable> AttachTable(CM0402_NewField* column, const QString& form, const Rows& rows)
{
    auto file = std::make_unique<CM04020301_File>(column->m_pConversionTable.get());
    // The path is just a distinct name for each column's table, such as /bench/lookup.txt; this
    // program writes no such file, and the rows come from the argument.
    file->m_strFName = QStringLiteral("/bench/%1.txt").arg(column->m_strName);
    file->m_strForm = form;
    auto table = std::make_unique<CM030100_ConvTable>(*file, true);
    for (const auto& [search, replace] : rows)
        table->m_aRecords.push_back(std::make_unique<CM030100_ConvTableRecord>(table.get(), search, replace));
    // Built from the records, so this has to come after the loop that adds them.
    table->m_strScript = CM030100_ConvTable::BuildScriptText(form, table->m_aRecords);
    file->m_pTable = table.get();
    column->m_pConversionTable->AddFile(std::move(file));
    return table;
}

// Half-width katakana to full-width, with the voiced forms as two-character keys.
Rows KanaTable()
{
    // half and full are parallel: the character at an index in one converts to the character at
    // the same index in the other, so an edit must change both. The same holds for the voiced pair
    // below.
    const QString half = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｰ");
    const QString full = QStringLiteral("アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンー");
    const QString voicedHalf = QStringLiteral("ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ");
    const QString voicedFull = QStringLiteral("ガギグゲゴザジズゼゾダヂヅデドバビブベボ");
    Rows rows;
    for (qsizetype i = 0; i < half.size(); ++i)
        rows.emplace_back(half.mid(i, 1), full.mid(i, 1));
    // A voiced key is the base character plus the separate mark ﾞ. As the longest match wins, ﾀﾞ
    // in ﾔﾏﾀﾞ becomes ダ; with the one-character rows alone it would become タ and leave the mark
    // behind. The table has 47 plain and 20 voiced rows, 67 in all.
    for (qsizetype i = 0; i < voicedHalf.size(); ++i)
        rows.emplace_back(voicedHalf.mid(i, 1) + QStringLiteral("ﾞ"), voicedFull.mid(i, 1));
    return rows;
}

// Lends the chosen columns to the document's text process, converts all records and takes the
// columns back, so the same columns can be timed again in another combination. Returns the
// milliseconds, or -1 when the step fails, in which case sample keeps its earlier text.
double Run(CKSX& doc, std::vector<std::unique_ptr<CM0402_NewField>>& columns, const std::vector<int>& chosen,
           const CM010101_RecordList& records, QString& sample)
{
    CM04_TextProcess& process = *doc.m_pTextProcess;
    for (int i : chosen)
        process.m_aNewField.push_back(std::move(columns[size_t(i)]));
    // The run gets its records before the timer starts, so handing them over is not part of the
    // figure.
    CE60_Execution run(0);
    run.m_aRecords = records;
    QElapsedTimer timer;
    timer.start();
    int result = 0;
    {
        CE64_ConvertField step(&run);
        result = step.ExecProc();
        // An empty list has no last record, and its index would be -1. Only the final record's
        // values are joined, which is enough to see in the output what each column produced.
        if (result == 0 && !records.empty()) {
            sample.clear();
            const CE64_NewDataRecord last = step.GetNewRecord(records.size() - 1);
            for (int k = 0; k < process.GetCount(); ++k) {
                if (k > 0)
                    sample += QStringLiteral(" | ");
                sample += last.GetFieldValue(k);
            }
        }
    }
    // Read after the block has closed, so the figure includes the destruction of the step along
    // with its results.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Position k in the process belongs to chosen[k], as the columns were pushed in that order
    // into a list that starts empty. The clear afterwards drops the moved-from pointers, so the
    // next call starts empty again.
    for (size_t k = 0; k < chosen.size(); ++k)
        columns[size_t(chosen[k])] = std::move(process.m_aNewField[k]);
    process.m_aNewField.clear();
    return result == 0 ? ms : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 300000;
    CBenchHome home;
    if (!home.Create())
        return 1;
    CZWTApp& app = home.App();
    app.ResetDocument();
    CKSX& doc = *app.GetDocument();
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    const QStringList names = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("kana"), QStringLiteral("company")};
    // These names are the ones the processed columns refer to as inputs, and the position passed
    // with each counts from 1, not 0.
    for (int c = 0; c < names.size(); ++c)
        fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, names[c], c + 1));

    CM010101_Order file(doc.m_pFileProcess->m_pOrgDB.get());
    file.m_nNum = 1;
    const QStringList people = {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"), QStringLiteral("髙橋 一郎"), QStringLiteral("鈴木 次郎")};
    const QStringList kana = {QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"), QStringLiteral("ｻﾄｳ ﾊﾅｺ"), QStringLiteral("ﾀｶﾊｼ ｲﾁﾛｳ"), QStringLiteral("ｽｽﾞｷ ｼﾞﾛｳ")};
    const QStringList companies = {QStringLiteral("株式会社ＡＢＣ商事"), QStringLiteral("有限会社山田製作所"), QStringLiteral("ＸＹＺ株式会社 本社-営業部")};
    CM010101_RecordList records;
    records.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        // The code is padded to six digits, so index 0 gives K000001. People and kana both have
        // four entries and stay paired, while the three companies cycle on their own.
        records.push_back(file.AddRecord({QStringLiteral("K%1").arg(r + 1, 6, 10, QLatin1Char('0')),
                                          people[r % people.size()], kana[r % kana.size()],
                                          companies[r % companies.size()]}));
    }

    CM04_TextProcess* process = doc.m_pTextProcess.get();
    std::vector<std::unique_ptr<CM0402_NewField>> columns;
    columns.push_back(MakeColumn(process, QStringLiteral("compound"), {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("!#出力レコード番号")}, QStringLiteral("／")));
    columns.push_back(MakeColumn(process, QStringLiteral("lookup"), {QStringLiteral("kana")}, QString()));
    columns.push_back(MakeColumn(process, QStringLiteral("perl"), {QStringLiteral("company")}, QString()));
    std::vector<std::unique_ptr<CM030100_ConvTable>> tables;
    tables.push_back(AttachTable(columns[1].get(), CM030100_ConvTableFile::kFormH1, KanaTable()));
    // The pattern ^(.{1,4}) captures the first one to four characters, and $1 puts them back in
    // brackets. Every third company holds both 株式会社 and a hyphen, so it gives several rows
    // something to replace.
    tables.push_back(AttachTable(columns[2].get(), CM030100_ConvTableFile::kFormStandard,
                                 {{QStringLiteral("株式会社"), QStringLiteral("（株）")},
                                  {QStringLiteral("有限会社"), QStringLiteral("（有）")},
                                  {QStringLiteral("-"), QStringLiteral("－")},
                                  {QStringLiteral("^(.{1,4})"), QStringLiteral("[$1]")}}));

    std::printf("records: %d\n", count);
    const char* labels[] = {"compound column (3 inputs)", "in-program table (%d rows)", "Perl table (4 substitutions)"};
    bool ok = true;
    QString sample;
    for (int i = 0; i < 3; ++i) {
        const double ms = Run(doc, columns, {i}, records, sample);
        ok = ok && ms >= 0;
        char label[64];
        // Only the middle label has a %d, and snprintf ignores surplus arguments, so one call
        // serves all three labels.
        std::snprintf(label, sizeof label, labels[i], tables[0]->GetRecordCount());
        std::printf("%-30s %8.0f ms  %6.2f us per record   last: %s\n", label, ms, ms * 1000.0 / count, qPrintable(sample));
    }
    // Same columns and records as above, so this time can be set against the sum of the three
    // single ones.
    const double all = Run(doc, columns, {0, 1, 2}, records, sample);
    ok = ok && all >= 0;
    std::printf("%-30s %8.0f ms  %6.2f us per record\n", "all three columns", all, all * 1000.0 / count);
    return ok ? 0 : 1;
}
