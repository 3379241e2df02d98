/*
 * Turns the byte stream of a forked child back into messages. Run makes the pipe and forks; in the
 * child, RunChild sets m_fd, which Send needs, and ends the process without returning. The parent
 * closes its own copy of the write end, as the read loop would otherwise never see the stream end.
 * It cuts complete messages out of a buffer for receive, then Finish reaps the child, whose status
 * decides the result unless receive stopped it.
 */
#include "platform/ForkedReader.h"

#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZWT_FORKED_READER_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZWT_FORKED_READER_SANITIZED 1
#endif
#ifdef ZWT_FORKED_READER_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
// A message: its kind, its payload's length (4 bytes, little-endian) and the payload.
constexpr qsizetype kHeader = 5;
// Larger messages are garbage from a broken child, not data.
constexpr quint32 kMaxPayload = 64u << 20;

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The child dies of what goes wrong in it, without the parent's handlers: a sanitizer's or a
// fuzzer's death handling would report the parent's input as a crash of the parent.
void ResetChildHandlers()
{
#ifdef ZWT_FORKED_READER_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM, SIGTERM, SIGINT})
        std::signal(sig, SIG_DFL);
    // With SIGPIPE ignored, a write after the parent closed its end fails with EPIPE, so Send
    // returns false instead of the child being killed.
    std::signal(SIGPIPE, SIG_IGN);
}
} // namespace

bool CForkedReader::Send(char kind, QByteArrayView payload)
{
    char header[kHeader];
    header[0] = kind;
    // A payload of 300 bytes has the length bytes 2C 01 00 00.
    qToLittleEndian<quint32>(quint32(payload.size()), header + 1);
    return m_fd >= 0 && WriteAll(m_fd, header, kHeader) && WriteAll(m_fd, payload.data(), payload.size());
}

void CForkedReader::RunChild(int fd, const Work& work)
{
    ResetChildHandlers();
    m_fd = fd;
    // The code leaves through _exit, which skips the exit handlers and stdio flushing inherited
    // from the parent; otherwise the parent's buffered output could appear twice.
    int code = 1;
    try {
        code = work(*this);
    } catch (...) {
        code = 2;
    }
    ::_exit(code);
}

int CForkedReader::Run(const Work& work, const Receive& receive)
{
    m_error.clear();
    int fds[2];
    // Close-on-exec keeps a program started elsewhere in the parent from inheriting the write end
    // and holding the stream open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return Fail(QStringLiteral("no pipe for the reader: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return Fail(QStringLiteral("the reader cannot be started: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(fds[1], work);
    }
    ::close(fds[1]);

    QByteArray buffer;
    bool stopped = false;
    bool garbled = false;
    char chunk[65536];
    while (!stopped && !garbled) {
        pollfd p {fds[0], POLLIN, 0};
        // The limit starts anew with each poll, so it bounds the silence between arrivals, not the
        // whole run; part of a message counts as an arrival.
        const int ready = ::poll(&p, 1, m_silenceLimitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            ::close(fds[0]);
            Finish(pid, true);
            return Fail(QStringLiteral("the reader gave no answer for %1 s").arg(m_silenceLimitMs / 1000.0));
        }
        const ssize_t n = ready < 0 ? -1 : ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, n);
        qsizetype at = 0;
        while (!stopped && buffer.size() - at >= kHeader) {
            const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + at + 1);
            if (length > kMaxPayload) {
                garbled = true;
                break;
            }
            // An incomplete message waits for more bytes: with a payload of 70000, the first read
            // brings at most 65536 bytes, header included.
            if (buffer.size() - at - kHeader < qsizetype(length))
                break;
            // The payload points into buffer, which changes after this loop, so receive must copy
            // what it wants to keep.
            stopped = !receive(buffer[at], QByteArrayView(buffer.constData() + at + kHeader, length));
            at += kHeader + length;
        }
        buffer.remove(0, at);
    }
    ::close(fds[0]);
    const int status = Finish(pid, stopped || garbled);
    // Tested before the status, because a child ended on request died of SIGKILL and would look
    // like a crash.
    if (stopped)
        return 0;
    if (status == -1)
        return Fail(QStringLiteral("the reader's end cannot be known"));
    // Leftover bytes are a message cut short; a child that crashes in the middle of sending is
    // therefore reported here, not as a crash.
    if (garbled || !buffer.isEmpty())
        return Fail(QStringLiteral("the reader sent a garbled message"));
    if (WIFSIGNALED(status))
        return Fail(QStringLiteral("the reader crashed (signal %1)").arg(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail(QStringLiteral("the reader failed (exit code %1)").arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    return 0;
}

// Waits for the child, ending it first when asked; its wait status.
int CForkedReader::Finish(int pid, bool end)
{
    if (end)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}
