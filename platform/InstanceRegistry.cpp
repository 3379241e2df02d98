#include "platform/InstanceRegistry.h"

#include "platform/RuntimeFolder.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <cstring>
#include <unistd.h>

namespace {
const QString kSocketSuffix = QStringLiteral(".sock");
const QString kTitleSuffix = QStringLiteral(".title");
const QByteArray kRaise = "raise\n";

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
    if (m_folder.isEmpty())
        return; // Listen() says why
    const QString base = QDir(m_folder).filePath(QStringLiteral("zwt-%1").arg(QCoreApplication::applicationPid()));
    // Several registries of one process (tests) each get their own entry.
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate + kSocketSuffix) || QFileInfo::exists(candidate + kTitleSuffix); ++n)
        candidate = base + QStringLiteral("-%1").arg(n);
    m_socketPath = candidate + kSocketSuffix;
    m_titlePath = candidate + kTitleSuffix;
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
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketPath);
    if (!server->listen(m_socketPath)) {
        m_error = QStringLiteral("%1: %2").arg(m_socketPath, server->errorString());
        delete server;
        return 1;
    }
    m_pServer = server;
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

bool CInstanceRegistry::IsAlive(const QString& socketPath)
{
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    const bool alive = probe.waitForConnected(kTimeoutMs);
    probe.abort();
    return alive;
}

QList<CInstanceRegistry::Instance> CInstanceRegistry::LiveInstances() const
{
    QList<Instance> live;
    if (m_folder.isEmpty())
        return live;
    const QDir dir(m_folder);
    const QStringList titles = dir.entryList({QStringLiteral("zwt-*") + kTitleSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : titles) {
        const QString titlePath = dir.filePath(name);
        const QString socketPath = titlePath.chopped(kTitleSuffix.size()) + kSocketSuffix;
        if (socketPath == m_socketPath)
            continue;
        if (!IsAlive(socketPath)) {
            QFile::remove(titlePath);
            QLocalServer::removeServer(socketPath);
            continue;
        }
        QFile file(titlePath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const qsizetype nul = bytes.indexOf('\0');
        const QString title = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
        const QString canonical = nul < 0 ? QString() : QFile::decodeName(bytes.mid(nul + 1));
        if (!title.isEmpty()) // an instance whose window is not shown
            live.append({socketPath, title, canonical});
    }
    return live;
}

QString CInstanceRegistry::FindInstance(const QString& title, const QString& path) const
{
    const QString canonical = CanonicalPath(path);
    for (const Instance& i : LiveInstances()) {
        // Titles alone may name two files alike (relative paths from two working folders).
        const bool same = !canonical.isEmpty() && !i.canonicalPath.isEmpty() ? i.canonicalPath == canonical
                                                                                : i.title == title;
        if (same)
            return i.socketPath;
    }
    return QString();
}

int CInstanceRegistry::AskToComeForward(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kTimeoutMs))
        return 1;
    socket.write(kRaise);
    const bool written = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return written ? 0 : 1;
}

void CInstanceRegistry::OnNewConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        auto serve = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kRaise)
                    emit ComeForwardRequested();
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
