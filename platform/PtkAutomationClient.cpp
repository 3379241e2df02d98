/*
 * Talks to the layout application over a local socket, with one JSON object per line in each
 * direction. Connect finds the server's name and accepts the connection only after the other side
 * has named itself; then Invoke runs Send, AwaitLine and ReadAnswer in that order, and GetObject
 * and GetInt check the type of what comes back. Locks on a file derived from the same name tell
 * whether an instance lives and whether its socket is up, which lets Connect recognise an instance
 * cut off from its socket. Failed requests leave their reason in m_error.
 */
#include "platform/PtkAutomationClient.h"

#include "platform/LockFile.h"
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// The environment variable wins over the default. An empty name means that there is no runtime
// folder, and callers treat it as having no server.
QString CPtkAutomationClient::ServerName()
{
    const QString name = qEnvironmentVariable("ZWT_PTK7_SERVER");
    if (!name.isEmpty())
        return name;
    const QString folder = CRuntimeFolder::Path();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/PTK7.Application");
}

// An absolute name just gets the suffix. A bare name such as "test" gives test.turn in the runtime
// folder, although SocketPath puts the socket itself in the temporary folder.
QString CPtkAutomationClient::BesideSocket(const QString& suffix)
{
    const QString name = ServerName();
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name.isEmpty() ? QString() : name + suffix;
    const QString folder = CRuntimeFolder::Path();
    return folder.isEmpty() ? QString() : folder + u'/' + name + suffix;
}

QString CPtkAutomationClient::TurnLockPath() { return BesideSocket(QStringLiteral(".turn")); }

QString CPtkAutomationClient::OwnerLockPath() { return BesideSocket(QStringLiteral(".lock")); }

bool CPtkAutomationClient::InstanceLives(qint64* holder)
{
    const QString path = OwnerLockPath();
    CLockFile lock(path, CLockFile::kMakeEmptyWhereMissing);
    const bool lives = !path.isEmpty() && lock.IsHeld();
    // The holder is set to 0 when no instance lives, so callers need not preset it.
    if (holder)
        *holder = lives ? lock.HolderPid() : 0;
    return lives;
}

QString CPtkAutomationClient::SocketPath()
{
    const QString name = ServerName();
    // Mirrors QLocalSocket, which on Unix looks for a relative name in the temporary folder.
    return name.isEmpty() || QDir::isAbsolutePath(name) ? name : QDir::cleanPath(QDir::tempPath()) + u'/' + name;
}

namespace {
// The mark's byte; a lock of the open file, which the flock on the same file does not meet.
struct flock MarkRange(short type)
{
    // The zeroed structure matters: the F_OFD commands demand that l_pid be 0.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

int OpenOwnerLock()
{
    const QString path = CPtkAutomationClient::OwnerLockPath();
    if (path.isEmpty()) {
        // Set by hand so that callers find a reason in errno, as after a failed open.
        errno = ENOENT;
        return -1;
    }
    // Nothing is created: a missing file is a failure. O_NOFOLLOW refuses a symbolic link as the
    // last part of the path, and O_NONBLOCK keeps a pipe from holding up the open.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
} // namespace

// The descriptor returned is the mark: the lock lasts as long as that open file, so the caller
// must keep it and close it to let go. On failure the result is -1, with the reason in errno.
int CPtkAutomationClient::MarkSocket()
{
    const int fd = OpenOwnerLock();
    if (fd < 0)
        return -1;
    struct flock range = MarkRange(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        // Saved because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool CPtkAutomationClient::IsSocketMarked()
{
    const int fd = OpenOwnerLock();
    if (fd < 0)
        return false;
    struct flock range = MarkRange(F_WRLCK); // meets any lock on the byte
    // The query places no lock. It fills `range` with a lock that stands in the way, or sets
    // l_type to F_UNLCK when the byte is free.
    const bool marked = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return marked;
}

bool CPtkAutomationClient::Connect(int timeoutMs, const std::function<bool()>& waitLonger)
{
    Disconnect();
    m_cutOff = false;
    m_cutOffPid = 0;
    const QString server = ServerName();
    if (server.isEmpty()) {
        m_error = QStringLiteral("no runtime folder of this user for the layout application's socket: %1")
                      .arg(CRuntimeFolder::Find().refused.join(QStringLiteral("; ")));
        return false;
    }
    // The mark is looked at before and after the attempt: an instance marks its socket only once
    // it listens and lets go of the mark before it removes the socket, so one that held the mark
    // throughout had its socket standing throughout, unless someone else removed it.
    qint64 holder = 0;
    const bool marked = InstanceLives(&holder) && IsSocketMarked();
    m_socket.connectToServer(server);
    if (!m_socket.waitForConnected(timeoutMs)) {
        m_error = m_socket.errorString();
        // Text and code are taken before abort resets the socket.
        const QLocalSocket::LocalSocketError error = m_socket.error();
        m_socket.abort();
        qint64 after = 0;
        // Only errors that mean nobody listens count, not a timeout. The holder must also be the
        // same process as before: if one instance had replaced another meanwhile, there could have
        // been a moment without a socket.
        if (marked
            && (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            && IsSocketMarked() && InstanceLives(&after) && after == holder) {
            m_cutOff = true;
            m_cutOffPid = holder;
            m_error = QStringLiteral("%1 holds the name but nothing listens at %2 (%3)")
                          .arg(holder > 0 ? QStringLiteral("process %1").arg(holder) : QStringLiteral("an instance"),
                               SocketPath(), m_error);
        }
        return false;
    }
    // An instance that is shutting down may still accept; only an answer counts.
    int line = Send(kApplication, 0, Kind::Get, {}) ? 0 : -1;
    // Here 0 means still waiting, 1 an answer, -1 a failure. The time limit holds for each round:
    // with 500 ms and a waitLonger that agrees twice, the wait ends after about 1500 ms. Without
    // waitLonger there is one round.
    while (line == 0) {
        line = AwaitLine(timeoutMs);
        if (line == 0 && !(waitLonger && waitLonger())) {
            m_error = QStringLiteral("no answer in time");
            break;
        }
    }
    QVariant name;
    const bool ok = line == 1 && ReadAnswer(name, nullptr) && name.toString() == QLatin1String("PTK7");
    if (!ok)
        m_socket.abort();
    return ok;
}

// Closing in order first gives pending data up to a second to leave; abort then drops whatever
// remains.
void CPtkAutomationClient::Disconnect()
{
    if (m_socket.state() != QLocalSocket::UnconnectedState) {
        m_socket.disconnectFromServer();
        if (m_socket.state() != QLocalSocket::UnconnectedState)
            m_socket.waitForDisconnected(1000);
    }
    m_socket.abort();
}

bool CPtkAutomationClient::IsConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

qint64 CPtkAutomationClient::ServerProcessId() const
{
    if (!IsConnected())
        return 0;
    // The process number comes from the kernel, not from anything the other side says.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

bool CPtkAutomationClient::Send(int object, int dispId, Kind kind, const QVariantList& args)
{
    if (!IsConnected()) {
        m_error = QStringLiteral("not connected to the layout application");
        return false;
    }
    // Indexed by the value of Kind, so the order must follow that enumeration.
    static const char* const kKinds[] = {"get", "put", "call"};
    QJsonObject request{{"o", object}, {"d", dispId}, {"k", QLatin1String(kKinds[int(kind)])},
                        {"a", QJsonArray::fromVariantList(args)}};
    // Compact JSON holds no line break, so the added one marks the end of the request. Object 5,
    // member 3, read without arguments goes out as {"a":[],"d":3,"k":"get","o":5}.
    m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    // The wait also answers false when nothing was left to write, so it counts as a failure only
    // while bytes remain.
    if (!m_socket.waitForBytesWritten(m_timeoutMs) && m_socket.bytesToWrite() > 0) {
        m_error = m_socket.errorString();
        return false;
    }
    return true;
}

int CPtkAutomationClient::AwaitLine(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Asked before the connection state, so an answer that arrived just before the other side
    // closed is still read.
    while (!m_socket.canReadLine()) {
        if (m_socket.state() != QLocalSocket::ConnectedState) {
            m_error = QStringLiteral("the connection was closed");
            return -1;
        }
        // Worked out anew each round, as a line may arrive in pieces and must not restart the
        // limit.
        const qint64 left = ms - timer.elapsed();
        if (left <= 0) {
            m_error = QStringLiteral("no answer in time");
            return 0;
        }
        m_socket.waitForReadyRead(int(left));
    }
    return 1;
}

// Expects a whole line to be waiting, so AwaitLine must have returned 1. An "err" entry outranks
// the others; an answer without "v" succeeds with an invalid QVariant.
bool CPtkAutomationClient::ReadAnswer(QVariant& result, bool* isObject)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(m_socket.readLine(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        m_error = QStringLiteral("a malformed answer");
        return false;
    }
    const QJsonObject answer = doc.object();
    if (answer.contains("err")) {
        m_error = answer.value("err").toString();
        return false;
    }
    if (answer.contains("obj")) {
        result = answer.value("obj").toInt();
        if (isObject)
            *isObject = true;
        return true;
    }
    result = answer.value("v").toVariant();
    return true;
}

bool CPtkAutomationClient::Invoke(int object, int dispId, Kind kind, const QVariantList& args, QVariant& result,
                                  bool* isObject)
{
    result.clear();
    if (isObject)
        *isObject = false;
    // Each step runs only if the one before succeeded; after a failure `result` stays cleared.
    return Send(object, dispId, kind, args) && AwaitLine(m_timeoutMs) == 1 && ReadAnswer(result, isObject);
}

// Returns the object's number for use in later requests, or 0 on failure, which includes an answer
// holding a plain value.
int CPtkAutomationClient::GetObject(int object, int dispId, const QVariantList& args, Kind kind)
{
    QVariant v;
    bool isObject = false;
    if (!Invoke(object, dispId, kind, args, v, &isObject))
        return 0;
    if (!isObject) {
        m_error = QStringLiteral("no object was returned");
        return 0;
    }
    return v.toInt();
}

bool CPtkAutomationClient::GetInt(int object, int dispId, int& value)
{
    QVariant v;
    if (!Invoke(object, dispId, Kind::Get, {}, v))
        return false;
    bool ok = false;
    // A failed request leaves `value` as it was, but an answer that is not a number sets it to 0.
    value = v.toInt(&ok);
    if (!ok)
        m_error = QStringLiteral("not a number");
    return ok;
}
