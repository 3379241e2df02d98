#include "platform/PerlCommand.h"

#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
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

TEST(PerlCommand, AMissingInterpreterIsAFailure)
{
    CPerlCommand perl;
    perl.SetPerlPath(QStringLiteral("/nonexistent/perl"));
    QString result;
    EXPECT_EQ(perl.Exec1(QStringLiteral("a"), result, QStringLiteral("1;")), 1);
    EXPECT_FALSE(perl.ErrorText().isEmpty());
}
