#include "platform/PerlCommand.h"

#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The address sanitizer keeps freed memory aside for a while, so a peak of this process tells
// nothing of what the code held under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakTellsWhatWasHeld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakTellsWhatWasHeld = false;
#else
constexpr bool kPeakTellsWhatWasHeld = true;
#endif
#else
constexpr bool kPeakTellsWhatWasHeld = true;
#endif
} // namespace

TEST(PerlCommand, ConvertsWithCharacterSemantics)
{
    struct Case {
        QString script;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        // Wide characters in pattern and text: one character each, not bytes.
        {QStringLiteral("s/ア/イ/g; s/^.$/[$&]/g;"), QStringLiteral("ア"), QStringLiteral("[イ]")},
        // A character outside the basic plane is one character too.
        {QStringLiteral("s/^.$/<$&>/g;"), QStringLiteral("\U0001F600"), QStringLiteral("<\U0001F600>")},
        {QStringLiteral("s/x/y/g;"), QString(), QString()},
        // A script that prints leaves the result alone.
        {QStringLiteral("print \"noise\"; $_ = uc $_;"), QStringLiteral("abc"), QStringLiteral("ABC")},
        {QStringLiteral("undef $_;"), QStringLiteral("abc"), QString()},
        {QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        CPerlCommand perl;
        QString result = QStringLiteral("stale");
        ASSERT_EQ(perl.Exec1(c.text, result, c.script), 0) << perl.ErrorText().toStdString();
        EXPECT_EQ(result, c.expected) << c.script.toStdString();
        EXPECT_TRUE(perl.ErrorText().isEmpty());
    }
}

// Each text reaches the script whole and its result comes back exactly as the script left it,
// whatever either holds and whatever the script does to perl's own input and output settings.
TEST(PerlCommand, NothingATextAResultOrTheScriptDoesMovesAResult)
{
    const std::vector<QString> texts = {QStringLiteral("a\r\rb"), QStringLiteral("\r"), QStringLiteral("c\r\nd\n"),
                                        QString(), QStringLiteral("7\nE"), QStringLiteral("\U0001F600\r\r\r")};
    struct Case {
        const char* script;
        std::function<QString(const QString&)> expected;
    };
    const Case cases[] = {
        {"s/\\r/<CR>/g; s/\\n/<LF>/g;",
         [](const QString& t) { return QString(t).replace(u'\r', QStringLiteral("<CR>")).replace(u'\n', QStringLiteral("<LF>")); }},
        // A result that looks like the framing of the next one.
        {"$_ = \"\\r\\r$_\\n0\\n\";", [](const QString& t) { return QStringLiteral("\r\r") + t + QStringLiteral("\n0\n"); }},
        {"$/ = 'E'; $\\ = \"9\\n\"; $, = '|'; my $in = <STDIN>; print 'noise', 'E'; $_ = defined $in ? 'read' : $_;",
         [](const QString& t) { return t; }},
        {"$_ = \"\\r\" x 3;", [](const QString&) { return QStringLiteral("\r\r\r"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CPerlCommand perl;
        std::vector<QString> results;
        ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, QString::fromUtf8(c.script)), 0)
            << perl.ErrorText().toStdString();
        ASSERT_EQ(results.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(results[i], c.expected(texts[i])) << i;
    }
}

TEST(PerlCommand, FailingScriptsReportPerlsMessageAndNoResult)
{
    struct Case {
        QString script;
        QString expectedInError;
    };
    const Case cases[] = {
        {QStringLiteral("s/(/x/g;"), QStringLiteral("script line 1")},     // does not compile
        {QStringLiteral("die \"table broke\\n\";"), QStringLiteral("table broke")},
        {QStringLiteral("\ndie \"no newline\";"), QStringLiteral("no newline at script line 2.")},
        {QStringLiteral("exit 0;"), QStringLiteral("途中で終了しました（終了コード 0）")}, // ends before handing back $_
        // The script is compiled once as the body of a sub, which __END__ or __DATA__ would leave
        // open: either is refused by its name.
        {QStringLiteral("$_ = \"x\";\n__END__\nnot code"), QStringLiteral("__END__ を書くことができません（script の 2 行目）")},
        {QStringLiteral("1;\n\n__DATA__\n"), QStringLiteral("__DATA__ を書くことができません（script の 3 行目）")},
        {QStringLiteral("exit 4;"), QStringLiteral("終了コード 4")},
    };
    for (const Case& c : cases) {
        CPerlCommand perl;
        QString result;
        EXPECT_EQ(perl.Exec2(QStringLiteral("abc"), result, c.script), 1) << c.script.toStdString();
        EXPECT_TRUE(result.isEmpty()) << c.script.toStdString();
        EXPECT_TRUE(perl.ErrorText().contains(c.expectedInError)) << c.script.toStdString() << " -> " << perl.ErrorText().toStdString();
        // Nothing of the frame shows: its input handle, its names, its entry points.
        EXPECT_FALSE(perl.ErrorText().contains(QStringLiteral("zwt"))) << perl.ErrorText().toStdString();
        EXPECT_FALSE(perl.ErrorText().contains(QStringLiteral("entry point"))) << perl.ErrorText().toStdString();
        EXPECT_FALSE(perl.ErrorText().contains(QStringLiteral("Missing right curly"))) << perl.ErrorText().toStdString();
    }
}

// A caller names the script and counts its lines: every line perl names is given in the caller's
// terms, in its messages of compiling and of running alike.
TEST(PerlCommand, MessagesNameTheScriptAndItsLinesAsTheCallerCountsThem)
{
    struct Case {
        const char* script;
        QString expectedInError;
    };
    const Case cases[] = {
        {"1;\ndie \"bad value\";", QStringLiteral("bad value at 価格.txt line 12.")},
        {"1;\n\ns/(/x/;", QStringLiteral("at 価格.txt line 13")},
        {"warn \"first\";\ndie;", QStringLiteral("first at 価格.txt line 11.\r\nDied at 価格.txt line 12.")},
        {"# comment\n__END__\n", QStringLiteral("__END__ を書くことができません（価格.txt の 12 行目）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CPerlCommand perl;
        perl.SetScriptSource(QStringLiteral("価格.txt"), [](int line) { return line + 10; });
        QString result;
        EXPECT_EQ(perl.Exec2(QStringLiteral("abc"), result, QString::fromUtf8(c.script)), 1);
        EXPECT_TRUE(perl.ErrorText().contains(c.expectedInError)) << perl.ErrorText().toStdString();
        EXPECT_FALSE(perl.ErrorText().contains(QStringLiteral("script"))) << perl.ErrorText().toStdString();
    }
    // A line the caller cannot name is left out, the script's name stays.
    CPerlCommand perl;
    perl.SetScriptSource(QStringLiteral("価格.txt"), [](int) { return 0; });
    QString result;
    EXPECT_EQ(perl.Exec2(QStringLiteral("abc"), result, QStringLiteral("die \"x\";")), 1);
    EXPECT_EQ(perl.ErrorText(), QStringLiteral("x at 価格.txt."));
}

// A script that writes to its error output for every text and then dies: the message keeps its
// last lines, short enough for a message box, and the text it died on; what the script wrote
// is never held whole (20,000 times 10 KB would be 200 MB).
TEST(PerlCommand, AFailingScriptsMessageKeepsItsLastLinesOnly)
{
    std::vector<QString> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back(QStringLiteral("v%1").arg(i));
    // The peak memory of this process from here on, where the system can reset it.
    const bool peakReset = kPeakTellsWhatWasHeld && WriteAllBytes(QStringLiteral("/proc/self/clear_refs"), "5");
    CPerlCommand perl;
    std::vector<QString> results;
    ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results,
                            QStringLiteral("warn 'w' x 10000, \"\\n\"; die \"last words\\n\" if $_ eq 'v19990';")),
              1);
    const QString error = perl.ErrorText();
    EXPECT_LT(error.size(), 2000) << error.left(300).toStdString();
    // The warnings before, each cut short, then the die text.
    EXPECT_TRUE(error.startsWith(QString(120, u'w') + QStringLiteral("…\r\n"))) << error.left(300).toStdString();
    EXPECT_TRUE(error.endsWith(QString(120, u'w') + QStringLiteral("…\r\nlast words"))) << error.right(300).toStdString();
    EXPECT_EQ(perl.FailedText(), 19990);
    if (peakReset) {
        const QByteArray status = ReadAllBytes(QStringLiteral("/proc/self/status"));
        const qsizetype at = status.indexOf("VmHWM:");
        ASSERT_GE(at, 0);
        const qint64 peakKb = status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').front().toLongLong();
        EXPECT_LT(peakKb, 150 * 1024) << "peak " << peakKb << " kB";
    }
}

TEST(PerlCommand, ReadingTheFramesColumnIsToldByTheScriptsText)
{
    const char* reading[] = {"$num", "@array", "$array[$i + 1]", "$#array", "${num}", "@{array}", "${ array }[0]",
                             "$main::ret", "$::num", "\"$ret\"", "$ array[0]", "$#{array}", "local *ret;", "# $num"};
    for (const char* script : reading)
        EXPECT_TRUE(CPerlCommand::ReadsColumn(QString::fromUtf8(script))) << script;
    const char* streamed[] = {"$index", "$numbers", "$return", "@arrays", "$array_2", "# a number array",
                              "s/ret/num/g;", "$_ = $retry;", ""};
    for (const char* script : streamed)
        EXPECT_FALSE(CPerlCommand::ReadsColumn(QString::fromUtf8(script))) << script;
}

// A script that reads the frame's column sees every text of the call at once: `@array` the
// texts in order (each converted text in its place once it is converted, as the frame's loop
// leaves it), `$num` their number, `$ret` the results so far each followed by "\r\r". A script
// that reads none of them takes the texts as they come and finds none of it.
TEST(PerlCommand, AScriptThatReadsTheFramesColumnSeesTheWholeColumn)
{
    const std::vector<QString> texts = {QStringLiteral("a"), QStringLiteral("b\r\rc"), QStringLiteral("d")};
    struct Case {
        const char* script;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"$_ = \"[$ret]\" . uc $_;", {"[]A", "[[]A\r\r]B\r\rC", "[[]A\r\r[[]A\r\r]B\r\rC\r\r]D"}},
        {"$_ = \"$_:$num:\" . join('+', @array);", {"a:3:a+b\r\rc+d", "b\r\rc:3:a:3:a+b\r\rc+d+b\r\rc+d",
                                                 "d:3:a:3:a+b\r\rc+d+b\r\rc:3:a:3:a+b\r\rc+d+b\r\rc+d+d"}},
        {"my $i = $main::i++; $_ = $i == $#array ? 'last' : $array[$i + 1];", {"b\r\rc", "d", "last"}},
        // Names the script does not spell out: streamed, no column.
        {"$_ = scalar(@{'ar' . 'ray'}) . ':' . (defined ${'n' . 'um'} ? 'num' : '-');", {"0:-", "0:-", "0:-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CPerlCommand perl;
        std::vector<QString> results;
        ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, QString::fromUtf8(c.script)), 0)
            << perl.ErrorText().toStdString();
        EXPECT_EQ(results, c.expected);
    }
    // One text is a column of one.
    CPerlCommand perl;
    QString result;
    ASSERT_EQ(perl.Exec2(QStringLiteral("x"), result, QStringLiteral("$_ = \"$num:@array:[$ret]\";")), 0);
    EXPECT_EQ(result, QStringLiteral("1:x:[]"));
}

// The time limit is a limit on the time without a result: a call whose texts each convert
// quickly runs as long as it takes, one that stops on a text fails naming it.
TEST(PerlCommand, TheTimeLimitIsOnTheTimeWithoutAResult)
{
    std::vector<QString> texts;
    for (int i = 0; i < 30; ++i)
        texts.push_back(QStringLiteral("v%1").arg(i));
    for (bool column : {false, true}) {
        SCOPED_TRACE(column ? "column" : "streamed");
        const QString reads = column ? QStringLiteral("$num; ") : QString();
        CPerlCommand perl;
        perl.SetTimeLimit(2000);
        std::vector<QString> results;
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, reads + QStringLiteral("select(undef, undef, undef, 0.1); $_ .= '!';")), 0)
            << perl.ErrorText().toStdString();
        EXPECT_GT(clock.elapsed(), 2500);
        ASSERT_EQ(results.size(), texts.size());
        EXPECT_EQ(results.back(), QStringLiteral("v29!"));

        clock.restart();
        EXPECT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, reads + QStringLiteral("sleep 300 if $_ eq 'v7'; $_ .= '!';")), 1);
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(perl.FailedText(), 7);
        EXPECT_TRUE(perl.ErrorText().contains(QStringLiteral("2 秒のあいだ結果を返しませんでした"))) << perl.ErrorText().toStdString();
        EXPECT_TRUE(results.empty());
    }
}

// What a script starts ends with the call, also when the script is done with it.
TEST(PerlCommand, AScriptsChildrenEndWithTheCall)
{
    QTemporaryDir dir;
    const QString pid = dir.filePath("child");
    const QString script = QStringLiteral("if ($_ eq 'b') { my $child = fork() // die; if (!$child) { sleep 300; exit 0; }\n"
                                          "open(my $f, '>', '%1.new') or die; print $f $child; close $f; rename('%1.new', '%1'); }\n"
                                          "$_ .= '!';")
                               .arg(pid);
    CPerlCommand perl;
    std::vector<QString> results;
    ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, results, script), 0)
        << perl.ErrorText().toStdString();
    EXPECT_EQ(results, (std::vector<QString>{"a!", "b!", "c!"}));
    const qint64 child = ReadAllBytes(pid).toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ProcessBecomesGone(child));
}

TEST(PerlCommand, AScriptThatLoopsIsStoppedAtTheTimeLimit)
{
    CPerlCommand perl;
    perl.SetTimeLimit(500);
    QString result;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(perl.Exec1(QStringLiteral("abc"), result, QStringLiteral("1 while 1;")), 1);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(perl.ErrorText().contains(QStringLiteral("0.5 秒のあいだ結果を返しませんでした"))) << perl.ErrorText().toStdString();
    EXPECT_EQ(perl.FailedText(), 0);
}

TEST(PerlCommand, TheCallerIsPumpedWhileAScriptRuns)
{
    CPerlCommand perl;
    int pumped = 0;
    perl.SetPump([&pumped] {
        ++pumped;
        return false;
    });
    QString result;
    ASSERT_EQ(perl.Exec1(QStringLiteral("a"), result, QStringLiteral("select(undef, undef, undef, 0.45); $_ .= 'b';")), 0)
        << perl.ErrorText().toStdString();
    EXPECT_EQ(result, "ab");
    EXPECT_GE(pumped, 2);
}

TEST(PerlCommand, LargeTextsPassBothWaysWithoutBlocking)
{
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("値%1\r\r").arg(i);
    CPerlCommand perl;
    QString result;
    ASSERT_EQ(perl.Exec1(text, result, QStringLiteral("s/値/v/g;")), 0) << perl.ErrorText().toStdString();
    EXPECT_EQ(result, QString(text).replace(QStringLiteral("値"), QStringLiteral("v")));
}

// Texts handed over one at a time convert each on its own, in order, in one interpreter, and their
// results come back as they are made: the answer is taken before the last text is handed over
// (the texts are far more than the pipes and buffers between hold).
TEST(PerlCommand, TextsStreamInAndTheirResultsComeBackAsTheyAreMade)
{
    std::vector<QString> texts;
    for (int i = 0; i < 60000; ++i)
        texts.push_back(i % 7 == 0 ? QStringLiteral("値𠮷%1\r\r").arg(i) : QStringLiteral("値%1\r").arg(i));
    CPerlCommand perl;
    std::size_t given = 0;
    std::size_t takenBeforeTheEnd = 0;
    std::vector<QString> results;
    const auto next = [&](QStringView& text) {
        if (given == texts.size()) {
            takenBeforeTheEnd = results.size();
            return false;
        }
        text = texts[given++];
        return true;
    };
    const auto take = [&](QStringView result) { results.push_back(result.toString()); };
    ASSERT_EQ(perl.ExecStream(CPerlCommand::kEntry2, next, take, QStringLiteral("$n++; s/値/v/g; $_ .= \"$n\\r\";")), 0)
        << perl.ErrorText().toStdString();
    ASSERT_EQ(results.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(results[i], QString(texts[i]).replace(QStringLiteral("値"), QStringLiteral("v")) + QStringLiteral("%1\r").arg(i + 1)) << i;
    EXPECT_GT(takenBeforeTheEnd, 0u);
}

// A failure of the system's perl is told as the system's, with its reason, never as the script's:
// no perl, a module the frame needs that does not load, a perl that ends before it reads the
// script, a program that is not perl (its answer is no frame's), a perl killed by a signal.
TEST(PerlCommand, AFailureOfTheSystemsPerlIsToldAsSuch)
{
    QTemporaryDir dir;
    const struct {
        QString perl;
        QStringList inError;
    } cases[] = {
        {QStringLiteral("/nonexistent/perl"), {QStringLiteral("perl を起動できません（/nonexistent/perl）")}},
        {WritePerl(dir.filePath("strict"), R"(exec "$PERL" -I"$LIB" "$@")", {{"strict.pm", "die \"strict is broken\\n\";\n"}}),
         {QStringLiteral("が、変換テーブルのスクリプトを読む前に終了しました（終了コード "), QStringLiteral("\r\nstrict is broken")}},
        {WritePerl(dir.filePath("exits"), "exit 7"), {QStringLiteral("読む前に終了しました（終了コード 7）")}},
        {WritePerl(dir.filePath("notperl"), "echo 'This is not perl'"), {QStringLiteral("読む前に終了しました（終了コード 0）")}},
        {WritePerl(dir.filePath("killed"), "kill -KILL $$"), {QStringLiteral("perl がシグナル 9（SIGKILL）で終了しました")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perl.toStdString());
        CPerlCommand perl;
        perl.SetPerlPath(c.perl);
        std::vector<QString> results;
        EXPECT_EQ(perl.ExecEach(CPerlCommand::kEntry2, {QStringLiteral("a")}, results, QStringLiteral("1;")), 1);
        EXPECT_TRUE(perl.SystemFailed());
        for (const QString& part : c.inError)
            EXPECT_TRUE(perl.ErrorText().contains(part)) << perl.ErrorText().toStdString();
        EXPECT_EQ(perl.FailedText(), -1);
    }
    // The script's own failures are its own.
    CPerlCommand perl;
    QString result;
    for (const char* script : {"die \"no\\n\";", "s/(/x/;", "exit 3;"}) {
        EXPECT_EQ(perl.Exec2(QStringLiteral("a"), result, QString::fromUtf8(script)), 1) << script;
        EXPECT_FALSE(perl.SystemFailed()) << script << " -> " << perl.ErrorText().toStdString();
    }
}

// The frame needs nothing beyond perl's base: where Time::HiRes cannot be loaded (a system with
// perl's base only), every script runs as before, handed the column or not; a script that loads
// it itself meets its own failure.
TEST(PerlCommand, ScriptsRunWhereTimeHiResCannotBeLoaded)
{
    QTemporaryDir dir;
    CPerlCommand perl;
    perl.SetPerlPath(WritePerl(dir.path(), R"(exec "$PERL" -I"$LIB" "$@")", {{"Time/HiRes.pm", "die \"no Time::HiRes here\\n\";\n"}}));
    const std::vector<QString> texts = {QStringLiteral("a"), QStringLiteral("b")};
    std::vector<QString> results;
    ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, QStringLiteral("$_ = uc $_;")), 0) << perl.ErrorText().toStdString();
    EXPECT_EQ(results, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, QStringLiteral("$_ .= \"/$num:$ret\";")), 0)
        << perl.ErrorText().toStdString();
    EXPECT_EQ(results, (std::vector<QString>{QStringLiteral("a/2:"), QStringLiteral("b/2:a/2:\r\r")}));
    EXPECT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, QStringLiteral("require Time::HiRes;")), 1);
    EXPECT_FALSE(perl.SystemFailed());
    EXPECT_TRUE(perl.ErrorText().contains(QStringLiteral("no Time::HiRes here"))) << perl.ErrorText().toStdString();
}

// A script that leaves a text by next or last would give it no result: the call fails on that
// text, naming the line of the next or last as the caller counts lines and what to write
// instead, handed the column or not. A loop of the script's own takes its next as ever.
TEST(PerlCommand, AScriptThatSkipsATextIsToldWhereAndWhatToWriteInstead)
{
    const std::vector<QString> texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const struct {
        const char* script;
        QString inError; // empty: it converts
    } cases[] = {
        {"my $v = $_;\nnext if $v eq 'c';\n$_ .= '!';", QStringLiteral("スクリプトが next でこの値を飛ばしたため、この値の結果がありません（価格.txt の 12 行目）。")},
        {"my $v = $_; # $num\nnext if $v eq 'c';\n$_ .= '!';", QStringLiteral("next でこの値を飛ばしたため、この値の結果がありません（価格.txt の 12 行目）。")},
        {"\n\nlast if $_ eq 'c';", QStringLiteral("last でこの値を飛ばしたため、この値の結果がありません（価格.txt の 13 行目）。")},
        {"no warnings;\nnext if $_ eq 'c';", QStringLiteral("next または last でこの値を飛ばしたため、この値の結果がありません。")},
        {"for my $n (1 .. 3) { next if $n == 2; $_ .= $n; }", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        CPerlCommand perl;
        perl.SetScriptSource(QStringLiteral("価格.txt"), [](int line) { return line + 10; });
        std::vector<QString> results;
        const int rc = perl.ExecEach(CPerlCommand::kEntry2, texts, results, QString::fromUtf8(c.script));
        if (c.inError.isEmpty()) {
            EXPECT_EQ(rc, 0) << perl.ErrorText().toStdString();
            EXPECT_EQ(results, (std::vector<QString>{QStringLiteral("a13"), QStringLiteral("b13"), QStringLiteral("c13"), QStringLiteral("d13")}));
            continue;
        }
        EXPECT_EQ(rc, 1);
        EXPECT_FALSE(perl.SystemFailed());
        EXPECT_EQ(perl.FailedText(), 2);
        EXPECT_TRUE(perl.ErrorText().contains(c.inError)) << perl.ErrorText().toStdString();
        EXPECT_TRUE(perl.ErrorText().contains(QStringLiteral("の代わりに return と書いてください"))) << perl.ErrorText().toStdString();
        EXPECT_FALSE(perl.ErrorText().contains(QStringLiteral("Exiting"))) << perl.ErrorText().toStdString();
    }
}

// A cancel ends the script and what it started at once, for one text and for several.
TEST(PerlCommand, ACancelEndsTheScriptAndWhatItStartedAtOnce)
{
    for (bool each : {false, true}) {
        SCOPED_TRACE(each ? "each" : "one text");
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        // A child that would outlive the script, both noted before the script loops.
        const QString script = QStringLiteral("my $child = fork() // die; if (!$child) { sleep 300; exit 0; }\n"
                                              "open(my $f, '>', '%1.new') or die; print $f \"$$ $child\"; close $f;\n"
                                              "rename('%1.new', '%1'); 1 while 1;")
                                   .arg(pids);
        CPerlCommand perl;
        perl.SetTimeLimit(60000);
        int pumpsAfterStart = 0;
        perl.SetPump([&] { return QFileInfo::exists(pids) && ++pumpsAfterStart >= 2; });
        QElapsedTimer clock;
        clock.start();
        QString result = QStringLiteral("stale");
        std::vector<QString> results{QStringLiteral("stale")};
        const int rc = each ? perl.ExecEach(CPerlCommand::kEntry2, {QStringLiteral("a"), QStringLiteral("b")}, results, script)
                            : perl.Exec2(QStringLiteral("a"), result, script);
        EXPECT_EQ(rc, CPerlCommand::kCancelled) << perl.ErrorText().toStdString();
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(each ? results.empty() : result.isEmpty());
        const QList<QByteArray> started = ReadAllBytes(pids).split(' ');
        ASSERT_EQ(started.size(), 2);
        for (const QByteArray& pid : started) {
            ASSERT_GT(pid.toLongLong(), 0);
            EXPECT_TRUE(ProcessBecomesGone(pid.toLongLong())) << pid.constData();
        }
    }
}

// Each text on its own, in order, in one interpreter: what one run leaves in package variables
// the next run sees, and a text holding the joining text is not split by the call.
TEST(PerlCommand, EachTextConvertsOnItsOwnInOneInterpreter)
{
    CPerlCommand perl;
    std::vector<QString> results;
    const std::vector<QString> texts = {QStringLiteral("a"), QStringLiteral("b\r\rc"), QString(), QStringLiteral("\U00020BB7\r")};
    ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry2, texts, results, QStringLiteral("$n++; $_ = \"$n:\" . length($_) . \":$_\";")), 0)
        << perl.ErrorText().toStdString();
    EXPECT_EQ(results, (std::vector<QString>{QStringLiteral("1:1:a"), QStringLiteral("2:4:b\r\rc"), QStringLiteral("3:0:"),
                                             QStringLiteral("4:2:\U00020BB7\r")}));
    ASSERT_EQ(perl.ExecEach(CPerlCommand::kEntry1, {}, results, QStringLiteral("$_ = 'x';")), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(perl.ExecEach(CPerlCommand::kEntry1, texts, results, QStringLiteral("die \"no\\n\" if /c/;")), 1);
    EXPECT_EQ(perl.ErrorText(), QStringLiteral("no"));
    EXPECT_EQ(perl.FailedText(), 1);
    // A script that leaves the interpreter on the way hands back no result at all.
    EXPECT_EQ(perl.ExecEach(CPerlCommand::kEntry1, texts, results, QStringLiteral("exit 0 if /c/;")), 1);
    EXPECT_TRUE(perl.ErrorText().contains(QStringLiteral("途中で終了しました"))) << perl.ErrorText().toStdString();
    EXPECT_EQ(perl.FailedText(), 1);
    EXPECT_TRUE(results.empty());
}

// The system's perl fails a substitution that shortens a text it shares with another string, once
// the same pattern has looked at an earlier text ("Malformed UTF-8 character"): each text is a string
// of its own, and so is each value of the frame's column.
TEST(PerlCommand, ASubstitutionThatShortensATextConvertsEveryTextOfTheInterpreter)
{
    const std::vector<QString> texts = {u"神"_qs, u"葛葛 ab"_qs, u"葛神"_qs, u"葛葛 Å"_qs};
    const std::vector<QString> expected = {u"神"_qs, u"kk ab"_qs, u"k神"_qs, u"kk Å"_qs};
    const struct {
        const char* name;
        QString script;
    } cases[] = {
        {"text by text", u"s/葛(?!x)/k/g;"_qs},
        {"over the frame's column", u"my $unused = scalar @array; s/葛(?!x)/k/g;"_qs},
    };
    for (const auto& c : cases) {
        CPerlCommand perl;
        std::vector<QString> results;
        EXPECT_EQ(perl.ExecEach(CPerlCommand::kEntry1, texts, results, c.script), 0) << c.name << ": " << perl.ErrorText().toStdString();
        EXPECT_EQ(results, expected) << c.name;
    }
}

// Perl's own warnings never become part of a script's message: a locale the user's settings name
// that is not installed, and wide characters that the script prints or dies with.
TEST(PerlCommand, AFailingScriptsMessageIsItsOwnWhateverTheLocale)
{
    ScopedEnv env;
    env.Set("LC_ALL", "xx_YY.UTF-8");
    env.Set("LANG", "xx_YY.UTF-8");
    CPerlCommand perl;
    QString result;
    EXPECT_EQ(perl.Exec2(QStringLiteral("値"), result,
                         QStringLiteral("use warnings; print \"\U00020BB7\"; print STDERR $_; die \"値が不正です\\n\";")),
              1);
    EXPECT_EQ(perl.ErrorText(), QStringLiteral("\U00020BB7値値が不正です"));
}
