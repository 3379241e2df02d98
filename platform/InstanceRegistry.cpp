#include "platform/InstanceRegistry.h"

#include "platform/LockFile.h"
#include "platform/RuntimeFolder.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString kSocketSuffix = QStringLiteral(".sock");
const QString kTitleSuffix = QStringLiteral(".title");
const QString kLockSuffix = QStringLiteral(".lock");
const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";
// Entries of one process beyond its first ("zwt-<pid>-2"): several registries of one process
// (tests), or a process of the same id in another process namespace.
constexpr int kMaxEntriesOfAProcess = 100;

// The files a terminating signal removes, in plain buffers: a signal handler may only make
// async-signal-safe calls.
char g_signalSocket[4096];
char g_signalTitle[4096];
const CInstanceRegistry* g_signalOwner = nullptr;

void RemoveFiles(int)
{
    if (g_signalSocket[0])
        ::unlink(g_signalSocket);
    if (g_signalTitle[0])
        ::unlink(g_signalTitle);
}

// Whether a process listens on the socket at `path`: a connection is taken, or waits for room in
// its queue. Nothing is written; the connection is closed at once.
bool IsServed(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return true; // cannot be asked: taken as served, so that nothing is removed on a guess
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    return connected == 0 || (error != ECONNREFUSED && error != ENOENT && error != ENOTSOCK);
}

void CopyName(char (&target)[4096], const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    target[0] = 0;
    if (name.size() < qsizetype(sizeof target))
        std::memcpy(target, name.constData(), size_t(name.size()) + 1);
}
} // namespace

CInstanceRegistry::CInstanceRegistry(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
    if (!m_folder.isEmpty()) // else Listen() says why
        NameEntry(1);
}

void CInstanceRegistry::NameEntry(int n)
{
    const QString base = QDir(m_folder).filePath(QStringLiteral("zwt-%1").arg(QCoreApplication::applicationPid()));
    auto taken = [](const QString& candidate) {
        return QFileInfo::exists(candidate + kSocketSuffix) || QFileInfo::exists(candidate + kTitleSuffix) ||
               QFileInfo::exists(candidate + kLockSuffix);
    };
    QString candidate;
    for (m_entry = n;; ++m_entry) {
        candidate = m_entry == 1 ? base : base + QStringLiteral("-%1").arg(m_entry);
        if (!taken(candidate))
            break;
    }
    m_socketPath = candidate + kSocketSuffix;
    m_titlePath = candidate + kTitleSuffix;
    m_lockPath = candidate + kLockSuffix;
}

CInstanceRegistry::~CInstanceRegistry()
{
    if (g_signalOwner == this) {
        CTerminationSignals::Remove(RemoveFiles);
        g_signalSocket[0] = g_signalTitle[0] = 0;
        g_signalOwner = nullptr;
    }
    if (m_pServer) {
        m_pServer->close();
        QFile::remove(m_titlePath);
        QLocalServer::removeServer(m_socketPath);
    }
    if (m_pLock) {
        QFile::remove(m_lockPath); // while still held: nobody takes a lock on a file about to go
        m_pLock.reset();
    }
}

QString CInstanceRegistry::DefaultFolder()
{
    const QString runtime = CRuntimeFolder::Path();
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/zwt");
}

int CInstanceRegistry::Listen()
{
    if (m_folder.isEmpty()) {
        m_error = QStringLiteral("no runtime folder of this user: %1")
                      .arg(CRuntimeFolder::Find().refused.join(QStringLiteral("; ")));
        return 1;
    }
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create %1").arg(m_folder);
        return 1;
    }
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Made empty: an instance that may not write a byte still takes it.
    auto lock = std::make_unique<CLockFile>(m_lockPath, CLockFile::kMakeEmptyWhereMissing);
    CLockFile::Result locked = lock->TryLock();
    while (locked == CLockFile::kHeld && m_entry < kMaxEntriesOfAProcess) {
        NameEntry(m_entry + 1);
        lock = std::make_unique<CLockFile>(m_lockPath, CLockFile::kMakeEmptyWhereMissing);
        locked = lock->TryLock();
    }
    switch (locked) {
    case CLockFile::kLocked:
        break;
    case CLockFile::kHeld:
        m_error = QStringLiteral("%1 is held by process %2").arg(m_lockPath).arg(lock->HolderPid());
        return 1;
    case CLockFile::kInTheWay:
        m_error = QStringLiteral("%1 stands at %2").arg(lock->InTheWay(), m_lockPath);
        return 1;
    case CLockFile::kFailed:
        m_error = QStringLiteral("%1: %2").arg(m_lockPath, lock->ErrorString());
        return 1;
    }
    // The entry is this instance's now: a file left at its name is a dead instance's.
    QFile::remove(m_titlePath);
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        m_error = QStringLiteral("%1: %2").arg(m_socketPath, server->errorString());
        delete server;
        return 1; // the lock goes with its made file, as at the end
    }
    m_pServer = server;
    m_pLock = std::move(lock);
    connect(server, &QLocalServer::newConnection, this, &CInstanceRegistry::OnNewConnection);
    return 0;
}

bool CInstanceRegistry::IsListening() const { return m_pServer && m_pServer->isListening(); }

int CInstanceRegistry::PublishTitle(const QString& title, const QString& canonicalPath)
{
    if (!IsListening())
        return 1;
    QSaveFile file(m_titlePath);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QByteArray bytes = title.toUtf8();
    if (!canonicalPath.isEmpty()) // no path holds a NUL
        bytes.append('\0').append(QFile::encodeName(canonicalPath));
    file.write(bytes);
    return file.commit() ? 0 : 1;
}

void CInstanceRegistry::RemoveFilesAtSignal()
{
    CopyName(g_signalSocket, m_socketPath);
    CopyName(g_signalTitle, m_titlePath);
    g_signalOwner = this;
    CTerminationSignals::Add(RemoveFiles);
}

QString CInstanceRegistry::CanonicalPath(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

bool CInstanceRegistry::EntryLives(const QString& base, qint64* pid)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(base + kLockSuffix).constData(), &st) != 0 && errno == ENOENT)
        return LocklessEntryLives(base, pid);
    CLockFile lock(base + kLockSuffix, CLockFile::kMakeEmptyWhereMissing);
    switch (lock.TryLock()) {
    case CLockFile::kHeld:
        *pid = lock.HolderPid();
        if (*pid == 0) // the system does not tell: the process that named the entry, which holds it
            *pid = QFileInfo(base).fileName().section(u'-', 1, 1).toLongLong();
        return true;
    case CLockFile::kLocked:
        // Its instance was killed. Removed while locked, so that nobody takes a lock on a file
        // about to go; the socket and title go first, so that nobody finds an entry without one.
        QFile::remove(base + kTitleSuffix);
        QLocalServer::removeServer(base + kSocketSuffix);
        QFile::remove(base + kLockSuffix);
        return false;
    case CLockFile::kInTheWay:
    case CLockFile::kFailed:
        break;
    }
    return true; // nobody can tell that it ended: it still shows its file
}

// An entry without a lock file is an earlier version's window, which takes none (an instance of
// this version takes its lock before its socket and title appear, and removes it after them). No
// lock tells whether it lives: it does while the process that named the entry lives and something
// listens on its socket (a stopped window's socket still takes a connection). Only an entry whose
// process is gone, or whose socket nobody serves, is removed.
bool CInstanceRegistry::LocklessEntryLives(const QString& base, qint64* pid)
{
    const qint64 named = QFileInfo(base).fileName().section(u'-', 1, 1).toLongLong();
    const bool processLives = named > 0 && (::kill(pid_t(named), 0) == 0 || errno == EPERM);
    if (processLives && IsServed(base + kSocketSuffix)) {
        *pid = named;
        return true;
    }
    QFile::remove(base + kTitleSuffix);
    QLocalServer::removeServer(base + kSocketSuffix);
    return false;
}

QList<CInstanceRegistry::Instance> CInstanceRegistry::LiveInstances() const
{
    QList<Instance> live;
    if (m_folder.isEmpty())
        return live;
    const QDir dir(m_folder);
    const QStringList titles = dir.entryList({QStringLiteral("zwt-*") + kTitleSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : titles) {
        const QString base = dir.filePath(name).chopped(kTitleSuffix.size());
        const QString socketPath = base + kSocketSuffix;
        qint64 pid = 0;
        if (socketPath == m_socketPath || !EntryLives(base, &pid))
            continue;
        QFile file(base + kTitleSuffix);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const qsizetype nul = bytes.indexOf('\0');
        const QString title = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
        const QString canonical = nul < 0 ? QString() : QFile::decodeName(bytes.mid(nul + 1));
        if (!title.isEmpty()) // an instance whose window is not shown
            live.append({socketPath, title, canonical, pid});
    }
    return live;
}

std::optional<CInstanceRegistry::Instance> CInstanceRegistry::InstanceShowing(const QString& title,
                                                                              const QString& path) const
{
    const QString canonical = CanonicalPath(path);
    for (const Instance& i : LiveInstances()) {
        // Titles alone may name two files alike (relative paths from two working folders).
        const bool same = !canonical.isEmpty() && !i.canonicalPath.isEmpty() ? i.canonicalPath == canonical
                                                                                : i.title == title;
        if (same)
            return i;
    }
    return std::nullopt;
}

QString CInstanceRegistry::FindInstance(const QString& title, const QString& path) const
{
    const std::optional<Instance> shown = InstanceShowing(title, path);
    return shown ? shown->socketPath : QString();
}

int CInstanceRegistry::AskToComeForward(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kTimeoutMs))
        return kNotReached;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return kNotReached;
    // Waited for in an event loop, which also lets an instance of this same process answer.
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::readyRead, &wait, [&] {
        if (socket.canReadLine())
            wait.quit();
    });
    connect(&socket, &QLocalSocket::disconnected, &wait, &QEventLoop::quit);
    if (!socket.canReadLine()) {
        deadline.start(kTimeoutMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const bool answered = socket.canReadLine() && socket.readLine() == kRaised;
    socket.abort(); // an unserved request stays in the instance's socket until it serves it
    return answered ? kCameForward : kNoAnswer;
}

void CInstanceRegistry::OnNewConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        auto serve = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() != kRaise)
                    continue;
                emit ComeForwardRequested();
                if (socket->state() == QLocalSocket::ConnectedState) // an asker that gave up has gone
                    socket->write(kRaised);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, serve);
        connect(socket, &QLocalSocket::disconnected, this, [socket, serve] {
            serve();
            socket->deleteLater();
        });
        serve();
    }
}
