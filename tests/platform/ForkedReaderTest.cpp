/*
 * Runs small pieces of work in a child process and checks what the parent gets back. The work
 * passed to Run reports through Send, and each message reaches a callback in the parent, which can
 * append to the test's own variables. Run's result is 0 for success and 1 for an error, which
 * ErrorText then explains.
 */
#include "platform/ForkedReader.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
using Messages = QList<QPair<char, QByteArray>>;

int Collect(CForkedReader& reader, const CForkedReader::Work& work, Messages& messages)
{
    // Returning true asks for the next message, so the work goes on until it ends by itself.
    return reader.Run(work, [&](char kind, QByteArrayView payload) {
        messages.append({kind, payload.toByteArray()});
        return true;
    });
}
} // namespace

TEST(ForkedReader, MessagesArriveInOrderWithTheirPayloads)
{
    CForkedReader reader;
    Messages messages;
    const QByteArray big(200000, 'x'); // larger than a pipe's buffer
    ASSERT_EQ(Collect(reader, [&](CForkedReader& child) {
        // A failed Send makes the exit code 1, so Run's result of 0 also shows that every Send
        // succeeded.
        return child.Send('A', "one") && child.Send('B', "") && child.Send('C', big) ? 0 : 1;
    }, messages), 0) << reader.ErrorText().toStdString();
    EXPECT_EQ(messages, (Messages {{'A', "one"}, {'B', ""}, {'C', big}}));
}

// Whatever ends the child, the parent lives on and says why; messages sent before still arrive.
TEST(ForkedReader, ACrashingFailingOrHangingChildIsAnError)
{
    const struct {
        const char* name;
        CForkedReader::Work work;
        const char* error;
    } cases[] = {
        {"segfault", [](CForkedReader& c) { c.Send('A', "before"); std::raise(SIGSEGV); return 0; }, "crashed (signal 11)"},
        {"abort", [](CForkedReader& c) { c.Send('A', "before"); std::abort(); return 0; }, "crashed (signal 6)"},
        {"exit code", [](CForkedReader& c) { c.Send('A', "before"); return 3; }, "failed (exit code 3)"},
        {"exception", [](CForkedReader& c) -> int { c.Send('A', "before"); throw 1; }, "failed (exit code 2)"},
        {"hang", [](CForkedReader& c) { c.Send('A', "before"); for (;;) ::pause(); return 0; }, "no answer for 0.3 s"},
    };
    for (const auto& test : cases) {
        // The limit is in milliseconds: 300 gives the "0.3 s" expected of the hanging child.
        CForkedReader reader(300);
        Messages messages;
        EXPECT_EQ(Collect(reader, test.work, messages), 1) << test.name;
        EXPECT_TRUE(reader.ErrorText().contains(test.error)) << test.name << ": " << reader.ErrorText().toStdString();
        EXPECT_EQ(messages, (Messages {{'A', "before"}})) << test.name;
    }
}

TEST(ForkedReader, ReceiveStopsAChildThatWouldSendForEver)
{
    CForkedReader reader(5000);
    int received = 0;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(reader.Run([](CForkedReader& child) {
        while (child.Send('R', "row")) {
        }
        // Stopping early from the callback still counts as success.
        return 0;
    }, [&](char, QByteArrayView) { return ++received < 10; }), 0);
    // The tenth call tests 10 < 10 and returns false, so no eleventh may follow.
    EXPECT_EQ(received, 10);
    // Below the 5000 ms limit, so waiting that limit out would fail here.
    EXPECT_LT(timer.elapsed(), 4000);
}
