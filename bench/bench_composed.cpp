// Column processing of decomposed text (が as か and U+3099, as files from some systems carry it)
// against the same text composed: records of a 100-character and an 8-character column of katakana
// through a script table ("pl形式", tr/ァ-ヶ/ぁ-ゖ/), which rewrites almost every character, then
// through a "標準形式" table (the 26 voiced katakana) and an in-program table ("h1形式", all 86).
// The composed and the decomposed run take turns, best of the runs each; the figure is the ratio
// decomposed / composed of each table, measured in the same run.
// Then values that hold code points which join a neighbour against values that hold none, through a
// "標準形式" table of 26 rows (12 Hangul syllables, 12 katakana, \s+, [０-９]): Japanese names, the
// same names with one kanji carrying a variation selector (U+E0100), with one emoji carrying a
// skin tone, with one sequence of emoji joined by U+200D, Korean text and Devanagari text, each
// against the Japanese names, in turns as above.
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
#include <iterator>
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
// processed values; `cpu` the processor time it took, the scripts' processes' included.
double Run(const CM010101_RecordList& records, QString& last, double* cpu = nullptr)
{
    CE60_Execution run(0);
    run.m_aRecords = records;
    const auto used = [] {
        rusage self{}, children{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
    };
    const double cpuBefore = used();
    QElapsedTimer timer;
    timer.start();
    CE64_ConvertField step(&run);
    if (step.ExecProc() != 0)
        return -1.0;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (cpu != nullptr)
        *cpu = used() - cpuBefore;
    const CE64_NewDataRecord record = step.GetNewRecord(records.size() - 1);
    last = record.GetFieldValue(0).toString() + QStringLiteral(" | ") + record.GetFieldValue(1).toString();
    return ms;
}

// Runs each set's records through each table in turns, best of `runs` each; prints each set's time
// and its ratio to the first set's. False when a run failed.
bool Compare(CM04_TextProcess& process, const std::vector<CTable>& tables,
             const std::vector<std::pair<const char*, const CM010101_RecordList*>>& sets, int runs)
{
    bool ok = true;
    for (const CTable& table : tables) {
        std::vector<std::unique_ptr<CM030100_ConvTable>> loaded;
        SetColumns(process, table, loaded);
        std::vector<double> best(sets.size(), -1), bestCpu(sets.size(), -1);
        QString last;
        for (int run = 0; run < runs; ++run)
            for (size_t set = 0; set < sets.size(); ++set) {
                double cpu = 0;
                const double ms = Run(*sets[set].second, last, &cpu);
                ok = ok && ms >= 0;
                if (ms >= 0 && (best[set] < 0 || ms < best[set]))
                    best[set] = ms;
                if (ms >= 0 && (bestCpu[set] < 0 || cpu < bestCpu[set]))
                    bestCpu[set] = cpu;
            }
        std::printf("%s: wall and processor time (the scripts' included), best of each\n", table.label);
        for (size_t set = 0; set < sets.size(); ++set)
            std::printf("  %-40s %6.0f ms  ratio %.2f   %6.0f ms CPU  ratio %.2f\n", sets[set].first, best[set],
                        best[0] > 0 ? best[set] / best[0] : 0.0, bestCpu[set], bestCpu[0] > 0 ? bestCpu[set] / bestCpu[0] : 0.0);
        process.m_aNewField.clear(); // before the tables they refer to
    }
    return ok;
}

// Text of `length` characters from a fixed sequence: words of `letters`, a blank or a full-width
// digit now and then, as names and addresses have them.
class CTextMaker {
public:
    explicit CTextMaker(quint32 seed) : m_state(seed) {}
    QString Make(const QString& letters, int length)
    {
        static const QString kDigits = QStringLiteral("０１２３４５６７８９");
        QString value;
        for (int i = 0; i < length; ++i) {
            const quint32 r = Next(100);
            value += r < 10 ? QStringLiteral(" ") : r < 20 ? QString(kDigits[Next(10)]) : QString(letters[Next(quint32(letters.size()))]);
        }
        return value;
    }
    quint32 Next(quint32 bound)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 16) % bound;
    }

private:
    quint32 m_state;
};

QString Hangul(int count)
{
    QString syllables;
    for (int i = 0; i < count; ++i)
        syllables += QChar(char16_t(0xAC00 + (i * 7919) % 11172));
    return syllables;
}

// Japanese names, and the same names with one kanji carrying a selector, with one emoji with a skin
// tone and with one sequence of emoji and a joiner; Korean and Devanagari text of the same length.
void JoiningSets(CM010101_Order& file, int count, std::vector<CM010101_RecordList>& sets)
{
    const QString japanese = QStringLiteral("山田太郎花子佐藤鈴木高橋田中伊藤渡辺中村小林加藤吉田山本松本井上木村林清水斎藤"
                                            "アイウエオカキクケコサシスセソタチツテトナニヌネノ");
    const QString korean = Hangul(200);
    // Devanagari syllables: a consonant, most with a vowel sign or a virama after it (and one in four
    // of them a nasal sign after that).
    QString devanagari;
    for (char16_t consonant = 0x0915; consonant <= 0x0939; ++consonant)
        for (const char16_t sign : {u'\0', u'\u093E', u'\u093F', u'\u0940', u'\u0941', u'\u0947', u'\u094B', u'\u094D'})
            devanagari += QString(QChar(consonant)) + QChar(sign != 0 ? sign : u'\u0915');
    CTextMaker maker(112);
    sets.assign(6, {});
    for (int r = 0; r < count; ++r) {
        const QStringList names = {maker.Make(japanese, 100), maker.Make(japanese, 8)};
        QStringList selector = names, emoji = names, joined = names, hangul, indic;
        selector[0].replace(10, 1, QStringLiteral("葛\U000E0100"));
        selector[1].replace(2, 1, QStringLiteral("葛\U000E0100"));
        emoji[0].replace(10, 1, QStringLiteral("👍🏽"));
        emoji[1].replace(2, 1, QStringLiteral("👍🏽"));
        joined[0].replace(10, 1, QStringLiteral("👩🏽\u200D💻"));
        joined[1].replace(2, 1, QStringLiteral("👩🏽\u200D💻"));
        for (const int length : {100, 8}) {
            hangul.append(maker.Make(korean, length));
            QString syllables;
            while (syllables.size() < length) {
                const qsizetype at = 2 * qsizetype(maker.Next(quint32(devanagari.size() / 2)));
                syllables += maker.Next(10) == 0 ? QStringLiteral(" ") : devanagari.mid(at, 2);
                if (maker.Next(4) == 0)
                    syllables += QChar(u'\u0902');
            }
            indic.append(syllables.left(length));
        }
        const QStringList kinds[] = {names, selector, emoji, joined, hangul, indic};
        for (size_t kind = 0; kind < std::size(kinds); ++kind)
            sets[kind].push_back(file.AddRecord(kinds[kind]));
    }
}

CTable JoiningTable()
{
    Rows rows = {{QStringLiteral("\\s+"), QStringLiteral(" ")}, {QStringLiteral("[０-９]"), QStringLiteral("#")}};
    const QString hangul = Hangul(12), katakana = QStringLiteral("アイウエオカキクケコサシ");
    for (int i = 0; i < 12; ++i) {
        rows.emplace_back(QString(hangul[i]), QStringLiteral("k%1").arg(i));
        rows.emplace_back(QString(katakana[i]), Hiragana(QString(katakana[i])));
    }
    return {"標準形式 (26 rows: Hangul, katakana, \\s+, [０-９])", CM030100_ConvTableFile::kFormStandard, rows};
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

    CM010101_Order joiningFile(doc.m_pFileProcess->m_pOrgDB.get());
    joiningFile.m_nNum = 3;
    std::vector<CM010101_RecordList> sets;
    JoiningSets(joiningFile, count, sets);
    std::printf("\nrecords: %d (two columns, 100 and 8 characters), best of %d\n", count, runs);
    ok = Compare(*doc.m_pTextProcess, {JoiningTable()},
                 {{"Japanese names", &sets[0]},
                  {"the same, one kanji with a selector", &sets[1]},
                  {"the same, one emoji with a skin tone", &sets[2]},
                  {"the same, one emoji, tone and joiner", &sets[3]},
                  {"Korean", &sets[4]},
                  {"Devanagari", &sets[5]}},
                 runs)
         && ok;
    return ok ? 0 : 1;
}
