// Column processing of decomposed text (が as か and U+3099, as files from some systems carry it)
// against the same text composed: records of a 100-character and an 8-character column of katakana
// through a script table ("pl形式", tr/ァ-ヶ/ぁ-ゖ/), which rewrites almost every character, then
// through a "標準形式" table (the 26 voiced katakana) and an in-program table ("h1形式", all 86).
// The composed and the decomposed run take turns, best of the runs each; the figure is the ratio
// decomposed / composed of each table, measured in the same run.
// Usage: bench_composed [records=100000] [runs=3]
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

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// The katakana ァ to ヶ and their hiragana; 26 of them are voiced or semi-voiced.
QString Katakana()
{
    QString text;
    for (char16_t c = u'ァ'; c <= u'ヶ'; ++c)
        text += QChar(c);
    return text;
}

QString Hiragana(QStringView katakana)
{
    QString text;
    for (const QChar c : katakana)
        text += QChar(char16_t(c.unicode() - 0x60));
    return text;
}

struct CTable {
    const char* label;
    QString form;
    Rows rows;
};

std::vector<CTable> Tables()
{
    const QString katakana = Katakana();
    Rows voiced, all;
    for (const QChar c : katakana) {
        all.emplace_back(QString(c), Hiragana(QString(c)));
        if (QString(c).normalized(QString::NormalizationForm_D).size() > 1)
            voiced.emplace_back(QString(c), Hiragana(QString(c)));
    }
    return {{"pl形式 tr/ァ-ヶ/ぁ-ゖ/", CM030100_ConvTableFile::kFormPl, {{QStringLiteral("tr/ァ-ヶ/ぁ-ゖ/;"), QString()}}},
            {"標準形式 (26 rows)", CM030100_ConvTableFile::kFormStandard, voiced},
            {"h1形式 (86 rows)", CM030100_ConvTableFile::kFormH1, all}};
}

// One processed column per input column, each through its own reference to `table`.
void SetColumns(CM04_TextProcess& process, const CTable& table, std::vector<std::unique_ptr<CM030100_ConvTable>>& loaded)
{
    process.m_aNewField.clear();
    loaded.clear();
    for (const QString& input : {QStringLiteral("long"), QStringLiteral("short")}) {
        auto field = std::make_unique<CM0402_NewField>(&process);
        field->m_strName = input + QStringLiteral("~");
        field->AddInField(std::make_unique<CM040201_InField>(field.get(), input));
        auto file = std::make_unique<CM04020301_File>(field->m_pConversionTable.get());
        file->m_strFName = QStringLiteral("/bench/kana.txt");
        file->m_strForm = table.form;
        auto converted = std::make_unique<CM030100_ConvTable>(*file, true);
        for (const auto& [search, replace] : table.rows)
            converted->m_aRecords.push_back(std::make_unique<CM030100_ConvTableRecord>(converted.get(), search, replace));
        converted->m_strScript = CM030100_ConvTable::BuildScriptText(table.form, converted->m_aRecords);
        file->m_pTable = converted.get();
        field->m_pConversionTable->AddFile(std::move(file));
        process.m_aNewField.push_back(std::move(field));
        loaded.push_back(std::move(converted));
    }
}

// Milliseconds of column processing over the records, -1 on failure; `last` the last record's
// processed values.
double Run(const CM010101_RecordList& records, QString& last)
{
    CE60_Execution run(0);
    run.m_aRecords = records;
    QElapsedTimer timer;
    timer.start();
    CE64_ConvertField step(&run);
    if (step.ExecProc() != 0)
        return -1.0;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const CE64_NewDataRecord record = step.GetNewRecord(records.size() - 1);
    last = record.GetFieldValue(0).toString() + QStringLiteral(" | ") + record.GetFieldValue(1).toString();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = std::max(1, argc > 1 ? std::atoi(argv[1]) : 100000);
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    CBenchHome home;
    if (!home.Create())
        return 1;
    CKSX& doc = home.NewDocument();
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, QStringLiteral("long"), 1));
    fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, QStringLiteral("short"), 2));

    // The same texts in both forms, from a fixed sequence.
    const QString katakana = Katakana();
    CM010101_Order composedFile(doc.m_pFileProcess->m_pOrgDB.get()), decomposedFile(doc.m_pFileProcess->m_pOrgDB.get());
    composedFile.m_nNum = 1;
    decomposedFile.m_nNum = 2;
    CM010101_RecordList composed, decomposed;
    composed.reserve(size_t(count));
    decomposed.reserve(size_t(count));
    quint32 state = 106;
    const auto text = [&](int length) {
        QString value;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            value += katakana[qsizetype((state >> 16) % quint32(katakana.size()))];
        }
        return value;
    };
    qsizetype composedUnits = 0, decomposedUnits = 0;
    for (int r = 0; r < count; ++r) {
        const QStringList values = {text(100), text(8)};
        QStringList apart;
        for (const QString& value : values) {
            apart.append(value.normalized(QString::NormalizationForm_D));
            composedUnits += value.size();
            decomposedUnits += apart.last().size();
        }
        composed.push_back(composedFile.AddRecord(values));
        decomposed.push_back(decomposedFile.AddRecord(apart));
    }
    std::printf("records: %d (two columns, 100 and 8 katakana; decomposed %.2f times the units of composed), best of %d\n",
                count, double(decomposedUnits) / double(composedUnits), runs);

    bool ok = true;
    for (const CTable& table : Tables()) {
        std::vector<std::unique_ptr<CM030100_ConvTable>> loaded;
        SetColumns(*doc.m_pTextProcess, table, loaded);
        double best[2] = {-1, -1};
        QString last[2];
        for (int run = 0; run < runs; ++run)
            for (int form = 0; form < 2; ++form) {
                const double ms = Run(form == 0 ? composed : decomposed, last[form]);
                ok = ok && ms >= 0;
                if (ms >= 0 && (best[form] < 0 || ms < best[form]))
                    best[form] = ms;
            }
        // Both forms convert to the same text, but for what a table kept as read.
        ok = ok && last[0].normalized(QString::NormalizationForm_C) == last[1].normalized(QString::NormalizationForm_C);
        std::printf("composed %7.0f ms   decomposed %7.0f ms   ratio %.2f   %s\n", best[0], best[1],
                    best[0] > 0 ? best[1] / best[0] : 0.0, table.label);
        doc.m_pTextProcess->m_aNewField.clear(); // before the tables they refer to
    }
    return ok ? 0 : 1;
}
