#include "platform/PerlCommand.h"

#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The frame the style sheet model wraps around a plain table's substitutions.
QString Frame(const QString& body)
{
    return QStringLiteral("$index = 0;\n$ret = \"\";\n"
                          "if ($_ eq \"\") { @array = (\"\"); } else { @array = split(\"\\r\\r\" , $_ , -1 ); }\n"
                          "for ($i = 0; $i < @array; $i++) { $_ = $array[$i]; func(); $ret .= \"\\r\\r\" if $i > 0; $ret .= $_; }\n"
                          "$_ = $ret;\nsub func\n{\n")
        + body + QStringLiteral("}\n");
}

} // namespace

TEST(PerlCommand, ConvertsWithCharacterSemanticsAndKeepsPiecesApart)
{
    struct Case {
        QString script;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        // Wide characters in pattern and text: one character each, not bytes.
        {Frame(QStringLiteral("($_ =~ s/ア/イ/g) | ($_ =~ s/^.$/[$&]/g)")), QStringLiteral("ア\r\r字\r\rab"), QStringLiteral("[イ]\r\r[字]\r\rab")},
        // A character outside the basic plane is one character too.
        {Frame(QStringLiteral("($_ =~ s/^.$/<$&>/g)")), QStringLiteral("\U0001F600"), QStringLiteral("<\U0001F600>")},
        // Empty pieces stay, so the pieces line up with the records.
        {Frame(QStringLiteral("($_ =~ s/x/y/g)")), QStringLiteral("\r\rx\r\r"), QStringLiteral("\r\ry\r\r")},
        {Frame(QStringLiteral("($_ =~ s/x/y/g)")), QString(), QString()},
        // A script that prints leaves the result alone.
        {QStringLiteral("print \"noise\"; $_ = uc $_;"), QStringLiteral("abc"), QStringLiteral("ABC")},
        {QStringLiteral("undef $_;"), QStringLiteral("abc"), QString()},
        {QStringLiteral("$_ = \"x\";\n__END__\nnot code"), QStringLiteral("abc"), QStringLiteral("x")},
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

TEST(PerlCommand, FailingScriptsReportPerlsMessageAndNoResult)
{
    struct Case {
        QString script;
        QString expectedInError;
    };
    const Case cases[] = {
        {QStringLiteral("s/(/x/g;"), QStringLiteral("script line 1")},     // does not compile
        {QStringLiteral("die \"table broke\\n\";"), QStringLiteral("table broke")},
        {QStringLiteral("exit 0;"), QStringLiteral("without a result")}, // ends before handing back $_
        {QStringLiteral("exit 4;"), QStringLiteral("exit code 4")},
    };
    for (const Case& c : cases) {
        CPerlCommand perl;
        QString result;
        EXPECT_EQ(perl.Exec2(QStringLiteral("abc"), result, c.script), 1) << c.script.toStdString();
        EXPECT_TRUE(result.isEmpty()) << c.script.toStdString();
        EXPECT_TRUE(perl.ErrorText().contains(c.expectedInError)) << c.script.toStdString() << " -> " << perl.ErrorText().toStdString();
    }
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
    EXPECT_TRUE(perl.ErrorText().contains(QStringLiteral("did not end"))) << perl.ErrorText().toStdString();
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

// A text handed over in pieces converts as the pieces joined, wherever they end (inside a
// surrogate pair too), and its result comes back in pieces, each whole characters, never all at once.
TEST(PerlCommand, PiecesConvertAsTheirWholeTextAndComeBackInPieces)
{
    QString whole;
    std::vector<QString> pieces;
    for (int i = 0; i < 60000; ++i) {
        const QString value = QStringLiteral("値𠮷%1\r\r").arg(i);
        whole += value;
        if (i % 7 == 0) { // ends between the two halves of a character
            pieces.push_back(value.first(2));
            pieces.push_back(value.sliced(2));
        } else {
            pieces.push_back(value);
        }
    }
    CPerlCommand perl;
    std::size_t given = 0;
    QString result;
    qsizetype largest = 0;
    int taken = 0;
    const auto next = [&](QString& piece) {
        if (given == pieces.size())
            return false;
        piece = pieces[given++];
        return true;
    };
    const auto take = [&](QStringView piece) {
        EXPECT_FALSE(piece.isEmpty());
        EXPECT_FALSE(piece.back().isHighSurrogate());
        result += piece;
        largest = std::max(largest, piece.size());
        ++taken;
    };
    ASSERT_EQ(perl.ExecPieces(CPerlCommand::kEntry2, next, take, QStringLiteral("s/値/v/g; $_ .= \"\U0001F600\";")), 0)
        << perl.ErrorText().toStdString();
    EXPECT_EQ(given, pieces.size());
    EXPECT_EQ(result, QString(whole).replace(QStringLiteral("値"), QStringLiteral("v")) + QStringLiteral("\U0001F600"));
    EXPECT_GT(taken, 1);
    EXPECT_LT(largest, result.size() / 4);
}

TEST(PerlCommand, AMissingInterpreterIsAFailure)
{
    CPerlCommand perl;
    perl.SetPerlPath(QStringLiteral("/nonexistent/perl"));
    QString result;
    EXPECT_EQ(perl.Exec1(QStringLiteral("a"), result, QStringLiteral("1;")), 1);
    EXPECT_FALSE(perl.ErrorText().isEmpty());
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
