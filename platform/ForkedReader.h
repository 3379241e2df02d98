#pragma once
// Runs a piece of reading work in a short-lived child process (fork, no exec) and hands the
// messages it sends to the parent as they arrive. For libraries that cannot be trusted with
// damaged input: if they crash or hang, only the child goes, and the caller gets an error text.
// The child shares nothing with the parent after the fork; it must only read and Send(). Only the
// forking thread lives on in it, so a lock another thread held at the fork stays taken there: such
// a child falls silent and is ended like a hung one.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class CForkedReader {
public:
    // Runs in the child; its result is the child's exit code (0 success).
    using Work = std::function<int(CForkedReader& child)>;
    // Runs in the parent for each message, in order; false stops (and ends) the child.
    using Receive = std::function<bool(char kind, QByteArrayView payload)>;

    // A child that sends nothing for this long is taken as hung and ended.
    static constexpr int kSilenceLimitMs = 60000;

    explicit CForkedReader(int silenceLimitMs = kSilenceLimitMs) : m_silenceLimitMs(silenceLimitMs) {}
    CForkedReader(const CForkedReader&) = delete;
    CForkedReader& operator=(const CForkedReader&) = delete;

    // 0 when the child finished with exit code 0 or was stopped by `receive`; 1 otherwise (it could
    // not be started, crashed, hung, failed, or sent a garbled message) with ErrorText().
    int Run(const Work& work, const Receive& receive);
    QString ErrorText() const { return m_error; }

    // In the child: sends one message. False when the parent has gone or stopped listening.
    bool Send(char kind, QByteArrayView payload);

private:
    int Fail(const QString& text)
    {
        m_error = text;
        return 1;
    }
    [[noreturn]] void RunChild(int fd, const Work& work);
    int Finish(int pid, bool end); // the wait status, -1 when unknown

    int m_silenceLimitMs;
    int m_fd = -1; // the child's end of the pipe, in the child only
    QString m_error;
};
