/*
 * Serves layout documents to other processes over a local socket, with one JSON object per line in
 * each direction. Listen takes the owner lock, then the socket name, then the mark; StopListening
 * gives them up. Each connection has its own table of numbered handles, while the list of open
 * documents is shared, so a document closed by one client changes the handles of others too.
 * OnReadyRead passes each line to Answer and sends back the reply. A quit request or, in
 * automation mode, an idle start or the last disconnect leads to Quit, which emits quitRequested.
 */
#include "tools/ptk7/PtkServer.h"

#include "platform/FileReason.h"
#include "platform/PtkAutomationClient.h"
#include "platform/RuntimeFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {
// A started automation instance that nobody connects to does not linger.
constexpr int kIdleMs = 30000;

// A reply has one key: "v" for a plain value, null when there is nothing to give, "obj" for the
// number of a new handle, "err" for a failure. The compact form holds no line break, which the
// line protocol relies on.
QByteArray Value(const QJsonValue& v) { return QJsonDocument(QJsonObject{{"v", v}}).toJson(QJsonDocument::Compact); }
QByteArray Object(int handle) { return QJsonDocument(QJsonObject{{"obj", handle}}).toJson(QJsonDocument::Compact); }
QByteArray Error(const QString& text) { return QJsonDocument(QJsonObject{{"err", text}}).toJson(QJsonDocument::Compact); }
} // namespace

CPtkServer::CPtkServer(Mode mode, QObject* parent) : QObject(parent), m_mode(mode)
{
    connect(&m_server, &QLocalServer::newConnection, this, &CPtkServer::OnNewConnection);
    // Listen starts this timer in automation mode only, and the first connection stops it for
    // good; from then on OnDisconnected decides when to end.
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_connections.isEmpty())
            Quit();
    });
}

CPtkServer::~CPtkServer()
{
    // The sockets die with the server; their signals must not reach this half-destroyed object.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // abort() can emit disconnected at once, and OnDisconnected would then remove entries from
        // the map this loop is walking.
        it.key()->disconnect(this);
        it.key()->abort();
    }
    m_connections.clear();
    StopListening();
}

// Returns 0 once the instance listens, 1 with `error` filled otherwise. The lock stays in a local
// until all steps have succeeded, so an early return destroys it and m_owner is never set for a
// server that does not listen.
int CPtkServer::Listen(QString& error)
{
    const QString name = CPtkAutomationClient::ServerName();
    const QString lockPath = CPtkAutomationClient::OwnerLockPath();
    if (name.isEmpty() || lockPath.isEmpty()) {
        error = QStringLiteral("no runtime folder of this user to listen in: %1")
                    .arg(CRuntimeFolder::Find().refused.join(QStringLiteral("; ")));
        return 1;
    }
    // Made empty: an instance that may not write a byte (a full disk, a file size limit) still serves.
    auto owner = std::make_unique<CLockFile>(lockPath, CLockFile::kMakeEmptyWhereMissing);
    switch (owner->TryLock()) {
    case CLockFile::kLocked:
        break;
    case CLockFile::kHeld:
        error = owner->HolderPid() > 0 ? QStringLiteral("another instance (process %1) is already running as %2")
                                             .arg(owner->HolderPid())
                                             .arg(name)
                                       : QStringLiteral("another instance is already running as %1").arg(name);
        return 1;
    case CLockFile::kInTheWay:
        error = QStringLiteral("cannot listen as %1: %2 stands at %3").arg(name, owner->InTheWay(), lockPath);
        return 1;
    case CLockFile::kFailed:
        error = QStringLiteral("cannot listen as %1: %2: %3").arg(name, lockPath, owner->ErrorString());
        return 1;
    }
    // This instance owns the name now: a socket left under it is a dead instance's.
    QLocalServer::removeServer(name);
    // Takes effect in listen(), so it has to come first; it limits the socket to the same user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name)) {
        error = QStringLiteral("cannot listen as %1: %2").arg(name, m_server.errorString());
        return 1;
    }
    // From now until it stops listening, the instance says that its socket stands.
    m_mark = CPtkAutomationClient::MarkSocket();
    if (m_mark < 0) {
        // errno is read before anything else, since building the message or closing the server
        // could overwrite it.
        const QString why = CFileReason::Text(errno);
        error = QStringLiteral("cannot mark the socket %1 as standing: %2: %3")
                    .arg(CPtkAutomationClient::SocketPath(), lockPath, why);
        m_server.close();
        return 1;
    }
    m_owner = std::move(owner);
    if (m_mode == Mode::Automation)
        m_idle.start();
    return 0;
}

// Can run twice, from Quit and again from the destructor; the exchange leaves -1 so that the
// descriptor is closed once. The lock is released last: another instance that got it earlier could
// remove the socket name while this one still uses it.
void CPtkServer::StopListening()
{
    // The mark goes before the socket: a client never finds the mark without the socket.
    if (m_mark >= 0)
        ::close(std::exchange(m_mark, -1));
    m_server.close(); // removes this instance's socket
    m_owner.reset();
}

// Loads into a local, so a failure returns -1 with the list unchanged. The index returned on
// success moves down when Close removes an earlier document.
qsizetype CPtkServer::Open(const QString& path, QString& error)
{
    OpenDocument open;
    open.path = path;
    if (open.doc.Load(path) != 0) {
        error = open.doc.ErrorString();
        return -1;
    }
    return Add(std::move(open));
}

// For contents the caller already holds: `path` is not read here, it only names the document and
// appears in the error.
qsizetype CPtkServer::Open(const QString& path, const QByteArray& bytes, QString& error)
{
    OpenDocument open;
    open.path = path;
    if (open.doc.Parse(bytes) != 0) {
        error = QStringLiteral("not a layout document: %1 (%2)").arg(path, open.doc.ErrorString());
        return -1;
    }
    return Add(std::move(open));
}

qsizetype CPtkServer::Add(OpenDocument open)
{
    m_documents.append(std::move(open));
    emit documentsChanged();
    return m_documents.size() - 1;
}

// `index` must be a valid position. With documents 0, 1 and 2 open, closing 1 drops the handles to
// 1, turns those to 2 into 1 and leaves those to 0, on every connection.
void CPtkServer::Close(qsizetype index)
{
    m_documents.removeAt(index);
    // Handles of the closed document die; those of later documents follow their document.
    for (Connection& c : m_connections)
        for (auto it = c.handles.begin(); it != c.handles.end();) {
            if (it->doc == index) {
                // erase() already gives the next entry, so the increment below is skipped.
                it = c.handles.erase(it);
                continue;
            }
            if (it->doc > index)
                --it->doc;
            ++it;
        }
    emit documentsChanged();
}

void CPtkServer::OnNewConnection()
{
    // One signal can stand for several waiting clients, hence the loop.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_quitting) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_idle.stop();
        Connection c;
        c.handles.insert(CPtkAutomationClient::kApplication, {Type::Application});
        m_connections.insert(socket, c);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
        // Data that arrived before the connect above had no slot to announce it, so it is handled
        // now.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CPtkServer::OnReadyRead(QLocalSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // A line still incomplete stays in the socket's buffer until the rest arrives; several
    // requests that came together are answered in order.
    while (socket->canReadLine() && !m_quitting) {
        const QByteArray answer = Answer(it.value(), socket->readLine());
        socket->write(answer + '\n');
        if (m_quitting) {
            // The receiver of quitRequested may end the process, so the last answer gets up to a
            // second to leave first.
            socket->waitForBytesWritten(1000);
            Quit();
            return;
        }
    }
}

// The client's handles go with its entry, but the documents it opened stay in the list. The socket
// is deleted later because it is still emitting this signal.
void CPtkServer::OnDisconnected(QLocalSocket* socket)
{
    m_connections.remove(socket);
    socket->deleteLater();
    if (m_mode == Mode::Automation && m_connections.isEmpty())
        Quit();
}

void CPtkServer::Quit()
{
    // From here OnNewConnection turns clients away and OnReadyRead takes no more lines.
    m_quitting = true;
    // Give up the name first, so that a new client starts or finds another instance.
    StopListening();
    emit quitRequested();
}

// A request names a handle in "o", a member number in "d", the kind of access in "k" and arguments
// in "a". With two documents open, member 3 with "get" on a Documents handle gives {"v":2}. A
// missing "d" becomes -1, which matches no member and ends in the error at the bottom.
QByteArray CPtkServer::Answer(Connection& c, const QByteArray& line)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return Error(QStringLiteral("malformed request"));
    const QJsonObject req = doc.object();
    const auto h = c.handles.constFind(req.value("o").toInt());
    if (h == c.handles.constEnd())
        return Error(QStringLiteral("unknown object"));
    const int id = req.value("d").toInt(-1);
    const QString kind = req.value("k").toString();
    const QJsonArray args = req.value("a").toArray();
    // Numbers count up and closing a document frees none, so an old number gets "unknown object".
    // The handle comes by value: h->doc is read before the insert changes the table that `h`
    // points into.
    auto newHandle = [&c](Handle handle) {
        const int n = c.next++;
        c.handles.insert(n, handle);
        return n;
    };
    switch (h->type) {
    case Type::Application:
        if (id == 0 && kind == u"get")
            return Value(QStringLiteral("PTK7"));
        if (id == 1 && kind == u"get")
            return Value(m_shown);
        if ((id == 1 || id == 2) && kind == u"put" && args.size() == 1 && args[0].isBool()) {
            (id == 1 ? m_prop1 : m_prop2) = args[0].toBool();
            return Value(QJsonValue::Null);
        }
        if (id == 6 && kind == u"get")
            return Object(newHandle({Type::Documents}));
        if (id == 12 && kind == u"call") {
            // Ends without saving; the answer still goes out before the instance stops.
            m_quitting = true;
            return Value(QJsonValue::Null);
        }
        break;
    case Type::Documents:
        if (id == 3 && kind == u"get")
            return Value(int(m_documents.size()));
        if (id == 4 && kind == u"call" && args.size() == 1 && args[0].isString()) {
            QString error;
            const qsizetype index = Open(args[0].toString(), error);
            if (index < 0)
                return Value(QJsonValue::Null); // no document: the caller sees none
            return Object(newHandle({Type::Document, index}));
        }
        break;
    case Type::Document:
        if (id == 4 && kind == u"get")
            return Object(newHandle({Type::Sections, h->doc}));
        if (id == 5 && kind == u"call") {
            // Close() erases the entry `h` points to, so `h` must not be used after this call.
            Close(h->doc);
            return Value(QJsonValue::Null);
        }
        break;
    case Type::Sections: {
        // The index is in range because Close() adjusts the handles along with the list.
        const QStringList names = m_documents[h->doc].doc.SectionNames();
        if (id == 4 && kind == u"get")
            return Value(int(names.size()));
        if (id == 8 && kind == u"call")
            return Value(names.isEmpty() ? QString() : names.first());
        if (id == 9 && kind == u"call" && args.size() == 1 && args[0].isString()) {
            // Together with member 8 this walks the names: for sections A and B, 8 gives "A", 9
            // with "A" gives "B", and 9 with "B" or an unknown name gives an empty string.
            const qsizetype i = names.indexOf(args[0].toString());
            return Value(i >= 0 && i + 1 < names.size() ? names[i + 1] : QString());
        }
        break;
    }
    }
    return Error(QStringLiteral("unknown member %1 (%2) of this object").arg(id).arg(kind));
}
