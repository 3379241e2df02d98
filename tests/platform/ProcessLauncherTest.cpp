/*
 * Checks the launcher from the text of a command line up to real processes. The first tests only
 * turn strings into argument lists and back; the later ones write small sh scripts into a
 * temporary folder of their own and run them, so they need a working /bin/sh. In those, the return
 * value of RunScript tells only whether the script could be run (0, or 1 for a refusal), while the
 * script's own result is read from ExitCode afterwards. What a script did is seen through the
 * files it writes, among them the process number of a background child.
 */
#include "platform/ProcessLauncher.h"
#include "platform/FileReason.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

TEST(ProcessLauncher, SplitsByWindowsQuotingRules)
{
    // Backslashes are special only in front of a quote: a\\b keeps both of its own, while in "c\\"
    // the pair becomes one backslash and the quote closes the group. Inside a group, \" and ""
    // each give one literal quote. An empty pair of quotes is still an argument, but blanks alone
    // give none.
    const struct {
        const char* line;
        QStringList args;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"/m:\"C:\\a b\\t.txt\" /s:\"x\"", {"/m:C:\\a b\\t.txt", "/s:x"}},
        {"\"\" x", {"", "x"}},
        {"a\\\\b \"c\\\\\" d", {"a\\\\b", "c\\", "d"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"ab\"c d\"ef", {"abc def"}},
        {"\"unterminated group", {"unterminated group"}},
        {" /import /visible  /m:\"/tmp/日本 語.txt\"", {"/import", "/visible", "/m:/tmp/日本 語.txt"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProcessLauncher::SplitCommandLine(QString::fromUtf8(c.line)), c.args) << c.line;
}

TEST(ProcessLauncher, QuotedArgumentsSplitBackUnchanged)
{
    const QStringList values = {"", "plain", "with blank", "日本語 の パス/ファイル.ptk", "quote\"inside",
                                "trailing\\", "C:\\dir\\", "back\\\\\"slash", "tab\there"};
    QString line;
    for (const QString& v : values)
        line += CProcessLauncher::QuoteArgument(v) + u' ';
    EXPECT_EQ(CProcessLauncher::SplitCommandLine(line), values);
}

TEST(ProcessLauncher, FindsTheInterpreterOnTheHashBangLine)
{
    QTemporaryDir dir;
    const struct {
        const char* content;
        // The program comes first and the rest of the line follows as a single argument, so "sh
        // -e" stays in one piece. A missing or relative program gives an empty list, just like a
        // file without the line.
        QStringList interpreter;
    } cases[] = {
        {"#!/bin/sh\necho\n", {"/bin/sh"}},
        {"#! /usr/bin/env  sh -e \n", {"/usr/bin/env", "sh -e"}},
        {"echo no line\n", {}},
        {"#!/nonexistent/shell\n", {}},
        {"#!sh\n", {}},
        {"", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        WriteAllBytes(path, c.content);
        EXPECT_EQ(CProcessLauncher::FindInterpreter(path), c.interpreter) << c.content;
    }
    EXPECT_TRUE(CProcessLauncher::FindInterpreter(dir.filePath("missing")).isEmpty());
}

TEST(ProcessLauncher, RunsAScriptWithItsArgumentsIntactAndReportsTheExitCode)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("スクリプト 1.vbs");
    // Writes each argument on its own line, then ends with the code given first.
    WriteAllBytes(script, "#!/bin/sh\ncode=$1; shift\nout=$1; shift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n"
                          "echo done\nexit $code\n");
    const QString out = dir.filePath("出力 a.txt");
    // The script takes 3 as its exit code and the quoted path as its output file, then writes the
    // other four arguments. $HOME and `id` must arrive as plain text, which shows that no shell
    // expands the line.
    const QString line = QStringLiteral("3 ") + CProcessLauncher::QuoteArgument(out)
                         + QStringLiteral(" /m:\"/tmp/a b/日本.txt\" \"$HOME\" \"; rm -rf x\" `id`");
    CProcessLauncher launcher;
    ASSERT_EQ(launcher.RunScript(script, line), 0) << launcher.ErrorString().toStdString();
    EXPECT_EQ(launcher.ExitCode(), 3);
    EXPECT_EQ(launcher.Output().trimmed(), "done");
    EXPECT_EQ(QString::fromUtf8(ReadAllBytes(out)), "/m:/tmp/a b/日本.txt\n$HOME\n; rm -rf x\n`id`\n");

    int pumped = 0;
    WriteAllBytes(script, "#!/bin/sh\nsleep 0.2\n");
    // The count never falls below zero, so this pump never asks for a stop; it only proves that it
    // is called while the script sleeps.
    ASSERT_EQ(launcher.RunScript(script, QString(), [&] { return ++pumped < 0; }), 0);
    EXPECT_EQ(launcher.ExitCode(), 0);
    EXPECT_GT(pumped, 0);
}

// A stop ends the script and what it started (here a program in the background that would write
// later), also when they ignore the request.
TEST(ProcessLauncher, AScriptIsStoppedWhenThePumpAsksAndKilledWhenItIgnoresTheRequest)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("slow"), done = dir.filePath("done"), started = dir.filePath("started");
    // An ignored TERM is inherited by the processes the shell starts, so in the second pass the
    // background group ignores the request too.
    for (const QByteArray& trap : {QByteArray(), QByteArray("trap '' TERM\n")}) {
        WriteAllBytes(script, "#!/bin/sh\n" + trap + "(sleep 20; touch \"$1\") &\necho $! > \"$2\"\nsleep 20\ntouch \"$1\"\n");
        // Without this, the second pass could read the process number left by the first.
        QFile::remove(started);
        int pumped = 0;
        QElapsedTimer clock;
        clock.start();
        CProcessLauncher launcher;
        const QString args = CProcessLauncher::QuoteArgument(done) + u' ' + CProcessLauncher::QuoteArgument(started);
        ASSERT_EQ(launcher.RunScript(script, args, [&] { return ++pumped == 3; }), 0);
        EXPECT_TRUE(launcher.Stopped()) << trap.constData();
        EXPECT_FALSE(launcher.Crashed());
        // The third call asks for the stop, and the pump is not called again after that.
        EXPECT_EQ(pumped, 3);
        // The script alone would sleep for 20 seconds, so ending within 10 means that it was
        // stopped.
        EXPECT_LT(clock.elapsed(), 10000);
        const qint64 background = ReadAllBytes(started).trimmed().toLongLong();
        // A missing or empty file converts to 0, which names no background process to wait for.
        ASSERT_GT(background, 0);
        EXPECT_TRUE(ProcessBecomesGone(background)) << trap.constData();
        EXPECT_FALSE(QFile::exists(done));
    }
}

// A script that ends leaves nothing of its own running behind it.
TEST(ProcessLauncher, WhatAScriptLeavesRunningEndsWithIt)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("leaves"), started = dir.filePath("started");
    WriteAllBytes(script, "#!/bin/sh\nsleep 30 &\necho $! > \"$1\"\nexit 4\n");
    CProcessLauncher launcher;
    ASSERT_EQ(launcher.RunScript(script, CProcessLauncher::QuoteArgument(started)), 0);
    // Ending the leftover sleep must not change the code the script itself gave.
    EXPECT_EQ(launcher.ExitCode(), 4);
    const qint64 background = ReadAllBytes(started).trimmed().toLongLong();
    ASSERT_GT(background, 0);
    EXPECT_TRUE(ProcessBecomesGone(background));
}

// Each refusal names the file that could not be run, the script or its interpreter, and why.
TEST(ProcessLauncher, ScriptsThatCannotRunAreRefusedWithTheFileAndTheReason)
{
    QTemporaryDir dir;
    WriteAllBytes(dir.filePath("nobang"), "echo hi\n");
    WriteAllBytes(dir.filePath("nowhere"), "#!/nonexistent/sh\necho hi\n");
    WriteAllBytes(dir.filePath("relative"), "#!sh\necho hi\n");
    const struct {
        QString script, program, reason;
    } cases[] = {
        {dir.filePath("missing"), dir.filePath("missing"), CFileReason::Text(ENOENT)},
        {dir.path(), dir.path(), CFileReason::Text(EISDIR)},
        {dir.filePath("nobang"), dir.filePath("nobang"), "スクリプトの1行目に、実行するプログラムを指定する「#!」行がありません。"},
        {dir.filePath("nowhere"), "/nonexistent/sh", CFileReason::Text(ENOENT)},
        {dir.filePath("relative"), "sh", "「#!」行のプログラムが絶対パスで書かれていません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        CProcessLauncher launcher;
        EXPECT_EQ(launcher.RunScript(c.script, "a"), 1);
        EXPECT_EQ(launcher.FailedProgram(), c.program);
        EXPECT_EQ(launcher.ErrorString(), c.reason);
        // A detached start is refused on the same grounds, with the same return value and reason
        // as RunScript.
        EXPECT_EQ(launcher.StartScriptDetached(c.script, "a"), 1);
        EXPECT_EQ(launcher.ErrorString(), c.reason);
    }
}
