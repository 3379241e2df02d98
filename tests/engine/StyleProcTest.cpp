/*
 * Runs the tagged-text step inside the test process and compares the file it writes, as text or
 * byte by byte. Most tests fill a CStyleRun with columns, records and a flow of statements,
 * conditions and branches, run it, and then read the output file, the message boxes or the trace
 * log. Where the result alone is not enough, a test derives from CE65_StyleProc to choose or watch
 * what happens per record, or writes to CE65_TaggedTextFile directly. The trace log pattern and
 * the injected write failure are set through static calls, so the tests that use them set them
 * back before they check results.
 */
#include "core/TraceLog.h"
#include "engine/E65_StyleBunProc.h"
#include "engine/E65_TaggedTextFile.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "tests/engine/StyleRunFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
const QString T(const char16_t* s) { return QString::fromUtf16(s); }

// This month's file of a trace log pattern, without its byte-order mark.
QString LogText(const QString& pattern)
{
    // The pattern takes the month as its printf argument, so log%02d.txt is read as log03.txt in
    // March.
    const QByteArray b = ReadAllBytes(QString::asprintf(pattern.toUtf8().constData(), QDate::currentDate().month()));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}
} // namespace

TEST(StyleProc, ColumnTagsExpandByTheirRules)
{
    struct Case {
        const char* what;
        QString statement;
        QString expected;
    };
    const QString tag = CStyleRun::Tag("品名");
    const QList<Case> cases = {
        {"no tags", "abc", "abc"},
        {"a DB column", "x" + tag + "y", "xりんごy"},
        {"an empty value keeps the rest", "[" + CStyleRun::Tag("空") + "]", "[]"},
        {"an unknown name is empty", "a" + CStyleRun::Tag("無い") + "b", "ab"},
        {"a processed column hides a DB column", CStyleRun::Tag("X"), "加工"},
        {"a DB column named like a pseudo column is never reached", CStyleRun::Tag("!#出力レコード番号"), "2"},
        {"a start without an end leaves the rest as it is", tag + "b<C xF=\"品名", "りんごb<C xF=\"品名"},
        {"text like the end before a tag", "\"/>" + tag, "\"/>りんご"},
        {"pseudo columns",
         CStyleRun::Tag("!#ＤＢファイル番号") + "," + CStyleRun::Tag("!#ＤＢレコード番号") + "," +
             CStyleRun::Tag("!#ＤＢ最終レコード番号") + "," + CStyleRun::Tag("!#出力レコード番号") + "," +
             CStyleRun::Tag("!#出力最終レコード番号"),
         "1,2,3,2,3"},
        {"a lone LF stays, CR and CR LF become CR LF", "a\nb\rc\r\nd", "a\nb\r\nc\r\nd"},
        {"CRs in a row and at both ends", "\r\r\nx\r\r", "\r\n\r\nx\r\n\r\n"},
        {"line breaks and their substitute inside values", tag + CStyleRun::Tag("改行"), "りんごp\r\nq\r\nr\ns"},
    };
    // Each case gets a fresh run, so columns, records and messages of one case cannot affect the
    // next.
    for (const Case& c : cases) {
        CStyleRun run;
        // This text stands for a line break inside values: p\rq<br>r\ns is written with CR LF for
        // both the CR and the <br>, while the lone LF stays.
        run.doc->m_pFileProcess->m_pExcel->m_value = "<br>";
        run.Column("品名");
        run.Column("空");
        run.Column("X");
        run.Column("!#出力レコード番号");
        run.Column("改行");
        // X now exists both as a DB column holding db and as a processed column holding 加工; the
        // case that prints 加工 depends on this pair.
        run.NewColumn("X");
        run.Record({"みかん", "", "db", "zzz", ""}, {"p"});
        // The record under test sits in the middle of three, so the pseudo columns give
        // distinguishable numbers: file 1, record 2 of 3, output 2 of 3.
        run.Record({"りんご", "", "db", "zzz", "p\rq<br>r\ns"}, {"加工"});
        run.Record({"ぶどう", "", "db", "zzz", ""}, {"p"});
        // Only the second record writes: its output number is 2.
        run.Statement(&run.Flow(), "");
        CM0501_StyleBun* node = run.Statement(&run.Flow(), c.statement);
        // DoStyleProc is called once per record. Applying one node for output number 2 and
        // returning 0 otherwise leaves a file that holds exactly one expansion of the statement,
        // which can be compared without the text of the other records.
        struct OnlySecond : CE65_StyleProc {
            using CE65_StyleProc::CE65_StyleProc;
            CM0501_StyleBun* node = nullptr;
            int DoStyleProc() override { return m_nOutputRecNo == 2 ? ApplyNode(node) : 0; }
        } proc(&run.exec);
        // The node must be set before ExecProc, since the override passes it to ApplyNode without
        // a check.
        proc.node = node;
        ASSERT_EQ(proc.ExecProc(), 0) << c.what;
        EXPECT_EQ(run.Text(), c.expected) << c.what;
    }
}

TEST(StyleProc, EveryReachedStatementIsWrittenPerRecordWithoutSeparator)
{
    CStyleRun run;
    run.Column("名");
    run.Record({"一"});
    run.Record({"二"});
    run.Statement(&run.Flow(), "<" + CStyleRun::Tag("名") + ">");
    run.Statement(&run.Flow(), "|");
    // A condition without a name lets every record through.
    run.Condition(&run.Flow(), "!");
    // A branch runs only its first condition that holds.
    CM0502_Branch* branch = run.Flow().InsertBranchAfter(&run.Flow(), nullptr);
    // A new branch comes with two conditions, each already holding a statement. With both names
    // cleared both would hold, so printing A and never B shows that the order decides.
    branch->GetChildren()[0]->AsIf()->m_strName.clear();
    branch->GetChildren()[0]->GetChildren()[0]->AsStyleBun()->GetLink()->SetText("A");
    branch->GetChildren()[1]->AsIf()->m_strName.clear();
    branch->GetChildren()[1]->GetChildren()[0]->AsStyleBun()->GetLink()->SetText("B");
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.Text(), "<一>|!A<二>|!A");
}

TEST(StyleProc, EmptyRunsWriteOnlyTheMarkOrNothing)
{
    // Encoding 3 is UTF-16 with a byte-order mark, 2 is Shift-JIS without one.
    for (short encoding : {short(3), short(2)}) {
        CStyleRun run;
        run.SetOutput(encoding);
        // The old content has to disappear: a run that succeeds without writing any text still
        // replaces the file.
        WriteAllBytes(run.OutPath(), "old content");
        run.Statement(&run.Flow(), "never"); // no records
        ASSERT_EQ(run.Run(), 0);
        EXPECT_EQ(run.Bytes(), encoding == 3 ? QByteArray("\xFF\xFE") : QByteArray());
    }
    CStyleRun records; // records, but an empty flow
    records.Record({});
    ASSERT_EQ(records.Run(), 0);
    EXPECT_EQ(records.Bytes(), QByteArray("\xFF\xFE"));
}

TEST(StyleProc, WritesUtf16OrShiftJisBytes)
{
    for (short encoding : {short(3), short(2)}) {
        CStyleRun run;
        run.SetOutput(encoding);
        run.Column("品名");
        run.Record({T(u"品名\U00020BB7")});
        run.Statement(&run.Flow(), "A" + CStyleRun::Tag("品名") + "\r");
        ASSERT_EQ(run.Run(), 0);
        // The length 16 is given because the UTF-16 bytes contain zeros, at which a plain C string
        // would end. It covers the mark, three single units, a surrogate pair, CR and LF. The mark
        // is a literal of its own because the A after it would be read as a hex digit.
        if (encoding == 3)
            EXPECT_EQ(run.Bytes(), QByteArray("\xFF\xFE" "A\0\xC1\x54\x0D\x54\x42\xD8\xB7\xDF\r\0\n\0", 16));
        else // the character without a Shift-JIS form becomes "?"
            EXPECT_EQ(run.Bytes(), QByteArray("A\x95\x69\x96\xBC?\r\n"));
    }
}

TEST(StyleProc, ShiftJisIsEncodedInPiecesWithoutSplittingAPair)
{
    CStyleRun run;
    const QString path = run.app.Folder() + "big.txt";
    CE65_TaggedTextFile file;
    ASSERT_EQ(file.Open(path, CE65_TaggedTextFile::kShiftJIS), 0);
    QString expected;
    const QString piece = T(u"あ\U00020BB7");
    // Each piece is three code units, one for あ and two for the pair, so 300000 units pass through
    // the encoder. A pair cut at a buffer's end would not come out as the single ? expected for
    // each piece.
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(file.Write(piece), 0);
    // The file is read only after Commit, which puts the written text in place.
    ASSERT_EQ(file.Commit(), 0);
    const QByteArray bytes = ReadAllBytes(path);
    EXPECT_EQ(bytes, QByteArray("\x82\xA0?").repeated(100000));
}

// A character written in pieces, and across the buffers the file is encoded in, is encoded whole:
// か then its voiced mark as が, 葛 then its selector as 葛, a flag's two halves as one "?" (each
// piece in turn the last before a buffer ends). Each file's log names each character once.
TEST(StyleProc, ShiftJisIsEncodedInPiecesWithoutSplittingACharacter)
{
    CStyleRun run;
    const QString path = run.app.Folder() + "big.txt";
    const QString log = run.app.Folder() + "log%02d.txt";
    CTraceLog::Configure(log, 1);
    const QStringList pieces = {T(u"か"), T(u"\u3099葛"), T(u"\U000E0100"), T(u"\U0001F1EF"), T(u"\U0001F1F5")};
    // One round of the pieces is 1+2+2+2+2 = 9 code units. Shifting the start by 0 to 8 units
    // therefore moves a buffer's end across every position within a round.
    for (int shift = 0; shift < 9; ++shift) {
        CE65_TaggedTextFile file;
        ASSERT_EQ(file.Open(path, CE65_TaggedTextFile::kShiftJIS), 0);
        ASSERT_EQ(file.Write(QString(shift, u'a')), 0);
        for (int i = 0; i < 30000; ++i)
            for (const QString& piece : pieces)
                ASSERT_EQ(file.Write(piece), 0);
        ASSERT_EQ(file.Commit(), 0);
        // A round encodes to five bytes: two for が, two for 葛 and one ? for the whole flag.
        EXPECT_EQ(ReadAllBytes(path), QByteArray(shift, 'a') + QByteArray("\x82\xAA\x8A\x8B?").repeated(30000)) << shift;
    }
    CTraceLog::Configure(QString(), 1);
    const QString logText = LogText(log);
    EXPECT_EQ(logText.count(T(u"シフトJISにない文字を「?」で出力しました: U+1F1EF U+1F1F5「🇯🇵」 (") + path + ")"), 9)
        << logText.toStdString();
    EXPECT_EQ(logText.count(T(u"シフトJISにない異体字セレクタ・結合文字・表示されない文字を除いて出力しました: U+845B U+E0100「葛\U000E0100」 (")
                            + path + ")"),
              9);
    // Nine files with two lines each make 18, so no further line exists; in particular が, which
    // has a Shift-JIS form once joined, is not reported.
    EXPECT_EQ(logText.count(T(u"シフトJISにない")), 18);
}

// Each character not written as it stands is logged once with the first record whose text held it,
// also where that record's text began in an earlier buffer than the character (record 3).
TEST(StyleProc, TheShiftJisLogNamesTheFirstRecordThatHeldEachCharacter)
{
    CStyleRun run;
    run.SetOutput(2);
    const QString log = run.app.Folder() + "log%02d.txt";
    CTraceLog::Configure(log, 1);
    run.Column("名");
    run.Column("後");
    // Long enough that the 🍣 in the next column is encoded well after the start of its record's
    // text.
    const QString longValue(200000, u'x');
    // Record 4 repeats both characters of records 2 and 3, so the log must keep the earlier record
    // for each. The last record's no-break space is the case of a similar character being written
    // instead.
    for (const QStringList& values : {QStringList{"a", ""}, QStringList{"b", T(u"𠮷")}, QStringList{longValue, T(u"🍣")},
                                      QStringList{T(u"𠮷🍣"), T(u"葛\U000E0100")}, QStringList{T(u"\u00A0"), ""}})
        run.Record(values);
    run.Statement(&run.Flow(), CStyleRun::Tag("名"));
    run.Statement(&run.Flow(), CStyleRun::Tag("後") + "|");
    // The step is created here rather than through Run because its count of replaced characters is
    // read afterwards.
    CE65_StyleProc proc(&run.exec);
    ASSERT_EQ(proc.ExecProc(), 0);
    CTraceLog::Configure(QString(), 1);
    EXPECT_EQ(run.Bytes(), "a|b?|" + QByteArray(200000, 'x') + "?|??\x8A\x8B| |");
    // Counts different characters, not places: four ? are written, but only for 𠮷 and 🍣. The
    // dropped selector and the replaced space are not included.
    EXPECT_EQ(proc.m_nReplacedCharacters, 2);

    const QString logText = LogText(log);
    const QString file = T(u"（最初のレコード　入力ファイル：") + run.app.Folder() + T(u"in.txt　ＤＢレコード番号：");
    // One line is expected per kind of change. In the first, U+1F363 comes before U+20BB7 although
    // record 2 held the latter earlier, so the entries do not follow the order of appearance.
    for (const QString& line :
         {T(u"シフトJISにない文字を「?」で出力しました: U+1F363「🍣」") + file + T(u"3）、U+20BB7「𠮷」") + file + T(u"2） ("),
          T(u"シフトJISにない異体字セレクタ・結合文字・表示されない文字を除いて出力しました: U+845B U+E0100「葛\U000E0100」") + file
              + T(u"4） ("),
          T(u"シフトJISにない文字を近い文字（空白、濁点・半濁点）で出力しました: U+00A0「\u00A0」") + file + T(u"5） (")})
        EXPECT_EQ(logText.count(line + run.OutPath() + ")"), 1) << line.toStdString() << "\n" << logText.toStdString();
}

TEST(StyleProc, AnOutputFileThatCannotBeCreatedFailsWithTheFileErrorBox)
{
    CStyleRun run;
    run.doc->m_pExecution->m_pOutputText->m_strFName = run.app.Folder() + "no such folder/out.txt";
    run.Record({});
    run.Statement(&run.Flow(), "x");
    EXPECT_EQ(run.Run(), 1);
    ASSERT_EQ(run.app.Boxes().ShownTexts().size(), 1);
    EXPECT_TRUE(run.app.Boxes().ShownTexts()[0].contains("no such folder/out.txt"));

    // The batch run without tagged-text output writes the installation's file.
    CStyleRun fallback;
    // With output switched off only the chosen path is asked for; nothing is run.
    fallback.doc->m_pExecution->m_pOutputText->m_nOutput = 0;
    CE65_StyleProc proc(&fallback.exec);
    EXPECT_EQ(proc.GetOutputPath(), fallback.app.Folder() + "usr/work/実行用tag付き.txt");
}

TEST(StyleProc, AFullDiskKeepsTheEarlierTaggedTextAndNamesTheReason)
{
    for (short encoding : {short(3), short(2)}) {
        CStyleRun run;
        run.SetOutput(encoding);
        ASSERT_TRUE(WriteAllBytes(run.OutPath(), "earlier run"));
        // The statement comes to 28 characters with its CR LF, so 2000 records need 56000 bytes
        // even in Shift-JIS, far beyond the point where writing is made to fail.
        for (int i = 0; i < 2000; ++i)
            run.Record({});
        run.Statement(&run.Flow(), "a statement of some length\r");
        CFileWriter::InjectFailureAfter(1000);
        const int result = run.Run();
        // Switched off before anything is checked, so that later writes in this process do not
        // fail as well.
        CFileWriter::InjectFailureAfter(-1);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(run.Bytes(), QByteArray("earlier run"));
        EXPECT_EQ(run.app.Boxes().ShownTexts(), QStringList{run.OutPath() + "\r\n" + CFileReason::Text(ENOSPC)});
    }
}

TEST(StyleProc, ATestRunWritesTheSamplesFirstWithTheirNeighbours)
{
    CStyleRun run(1);
    run.Column("名");
    // The samples' indexes are 0 and 2, and their output numbers are one higher: 1 and 3 in the
    // expected text.
    run.exec.m_pSampleMinRecord = run.Sample(0, {"最小"}, {});
    run.exec.m_pSampleMaxRecord = run.Sample(2, {"最大"}, {});
    const CM010101_DBRecord one = run.Record({"一"});
    const CM010101_DBRecord two = run.Record({"二"});
    run.Statement(&run.Flow(),
                  CStyleRun::Tag("名") + ":" + CStyleRun::Tag("!#ＤＢファイル番号") + "/" +
                      CStyleRun::Tag("!#ＤＢ最終レコード番号") + "/" + CStyleRun::Tag("!#出力レコード番号") + "/" +
                      CStyleRun::Tag("!#出力最終レコード番号") + " ");

    struct Seen {
        CM010101_DBRecord prev, cur, next;
        CE64_NewDataRecord prevNew, curNew, nextNew;
    };
    // Notes the previous, current and next record as DoStyleProc sees them, then calls the base
    // method so that the text is still written as usual.
    struct Watch : CE65_StyleProc {
        using CE65_StyleProc::CE65_StyleProc;
        std::vector<Seen> seen;
        int DoStyleProc() override
        {
            seen.push_back({m_prevRecord, m_curRecord, m_nextRecord, m_prevNewRecord, m_curNewRecord, m_nextNewRecord});
            return CE65_StyleProc::DoStyleProc();
        }
    } proc(&run.exec);
    ASSERT_EQ(proc.ExecProc(), 0);
    // Samples and real records are numbered separately: the samples count out of 3, then 一 and 二
    // start again at 1 out of 2.
    EXPECT_EQ(run.Text(), "最小:1/3/1/3 最大:1/3/3/3 一:1/2/1/2 二:1/2/2/2 ");
    const CM010101_DBRecord min = *run.exec.m_pSampleMinRecord;
    const CM010101_DBRecord max = *run.exec.m_pSampleMaxRecord;
    ASSERT_EQ(proc.seen.size(), 4u);
    // The neighbours run on across the border between samples and records: the largest sample's
    // next is 一, and 一 has that sample before it. Only the very first and the very last place have
    // an empty neighbour.
    const std::vector<std::vector<CM010101_DBRecord>> expected = {
        {{}, min, max}, {min, max, one}, {max, one, two}, {one, two, {}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(proc.seen[i].prev, expected[i][0]) << i;
        EXPECT_EQ(proc.seen[i].cur, expected[i][1]) << i;
        EXPECT_EQ(proc.seen[i].next, expected[i][2]) << i;
    }
    // Processed records have to cross the same border in step with the DB records: after the
    // sample comes new record 0, and before record 0 comes new sample record 2.
    EXPECT_EQ(proc.seen[1].nextNew, run.exec.GetNewRecord(0));
    EXPECT_EQ(proc.seen[2].prevNew, run.exec.GetNewSampleRecord(2));
    EXPECT_EQ(proc.seen[3].curNew, run.exec.GetNewRecord(1));
    EXPECT_TRUE(proc.seen[3].nextNew.IsNull());
}

// A cancel is no failure, but the text it cut short never replaces the earlier whole one.
TEST(StyleProc, ACancelLeavesTheEarlierTaggedTextAsItWas)
{
    CStyleRun run;
    ASSERT_TRUE(WriteAllBytes(run.OutPath(), "earlier run"));
    // The cancel comes at the second pump, with four records to write, and needs the progress
    // window that the next line opens.
    run.app.Boxes().CancelProgressAtPump(2);
    run.app.ShowProgress("t", "x", 0, 1, 1);
    run.Column("名");
    for (const char* v : {"a", "b", "c", "d"})
        run.Record({v});
    run.Statement(&run.Flow(), CStyleRun::Tag("名"));
    // A cancel returns 0 like a success, so the caller cannot tell the two apart by this value.
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.Bytes(), QByteArray("earlier run"));
    // Hidden files are listed too, so a partly written file left under a name starting with
    // out.txt would be noticed.
    EXPECT_EQ(QDir(run.app.Folder()).entryList({"out.txt*"}, QDir::Files | QDir::Hidden), QStringList{"out.txt"});
    EXPECT_TRUE(run.app.Boxes().ShownTexts().isEmpty());
    run.app.CloseProgress();
}

TEST(StyleProc, ConditionsAndBranchesFollowTheRecord)
{
    CStyleRun run;
    run.Column("区分");
    for (const char* v : {"A", "B", "C"})
        run.Record({v});
    auto equals = [](CM0503_If* node, const QString& value) {
        node->GetLink()->GetGroup()->AddField("区分", "のデータが", "【特定文字列】", value, "と等しい");
    };
    equals(run.Condition(&run.Flow(), "a", "Aだけ"), "A");
    CM0503_If* either = run.Condition(&run.Flow(), "o", "AかC");
    equals(either, "A");
    equals(either, "C");
    // Operator 1 joins the comparisons with or, so A and C both pass. The group below keeps its
    // default, which requires both, and no value is A and C at once, so x never appears.
    either->GetLink()->GetGroup()->SetLogicalOperator(1);
    CM0503_If* both = run.Condition(&run.Flow(), "x", "AかつC");
    equals(both, "A");
    equals(both, "C");
    // A named condition without comparisons holds for every record.
    run.Condition(&run.Flow(), "-", "空の条件");
    // The branch stops at its first condition that holds: a nameless one, before the last.
    CM0502_Branch* branch = run.Flow().InsertBranchAfter(&run.Flow(), nullptr);
    // Adds a third condition to the two a new branch has; the loop below then gives all three
    // their texts and names by position.
    run.Flow().InsertIfAfter(branch, nullptr);
    const QStringList texts = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        CM0503_If* node = branch->GetChildren()[size_t(i)]->AsIf();
        node->GetChildren()[0]->AsStyleBun()->GetLink()->SetText(texts[i]);
        node->m_strName = i == 0 ? "Bなら" : QString();
    }
    equals(branch->GetChildren()[0]->AsIf(), "B");
    ASSERT_EQ(run.Run(), 0);
    // One literal per record. A passes a, o and the empty condition, and the branch falls to 2. B
    // passes only the empty condition and takes 1. C passes o and the empty condition, then takes
    // 2. The 3 never appears because the nameless second condition always holds first.
    EXPECT_EQ(run.Text(), "ao-2" "-1" "o-2");
}
