#include "platform/PtkAutomationClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder (not a link to one) of this user that nobody else may enter.
bool IsPrivateFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

QString CPtkAutomationClient::RuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && IsPrivateFolder(xdg))
        return QDir::cleanPath(xdg);
    const passwd* user = ::getpwuid(::geteuid());
    const QString name = user != nullptr ? QFile::decodeName(user->pw_name) : QString::number(::geteuid());
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + name;
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return IsPrivateFolder(folder) ? folder : QString();
}

QString CPtkAutomationClient::ServerName()
{
    const QString name = qEnvironmentVariable("ZWT_PTK7_SERVER");
    if (!name.isEmpty())
        return name;
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/PTK7.Application");
}

QString CPtkAutomationClient::TurnLockPath()
{
    const QString name = ServerName();
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name.isEmpty() ? QString() : name + QStringLiteral(".turn");
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name + QStringLiteral(".turn");
}

bool CPtkAutomationClient::Connect(int timeoutMs)
{
    Disconnect();
    const QString server = ServerName();
    if (server.isEmpty()) {
        m_error = QStringLiteral("no runtime folder of this user for the layout application's socket");
        return false;
    }
    m_socket.connectToServer(server);
    if (!m_socket.waitForConnected(timeoutMs)) {
        m_error = m_socket.errorString();
        m_socket.abort();
        return false;
    }
    // An instance that is shutting down may still accept; only an answer counts.
    const int old = m_timeoutMs;
    m_timeoutMs = timeoutMs;
    QVariant name;
    const bool ok = Invoke(kApplication, 0, Kind::Get, {}, name) && name.toString() == QLatin1String("PTK7");
    m_timeoutMs = old;
    if (!ok)
        m_socket.abort();
    return ok;
}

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
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

bool CPtkAutomationClient::Invoke(int object, int dispId, Kind kind, const QVariantList& args, QVariant& result,
                                  bool* isObject)
{
    result.clear();
    if (isObject)
        *isObject = false;
    if (!IsConnected()) {
        m_error = QStringLiteral("not connected to the layout application");
        return false;
    }
    static const char* const kKinds[] = {"get", "put", "call"};
    QJsonObject request{{"o", object}, {"d", dispId}, {"k", QLatin1String(kKinds[int(kind)])},
                        {"a", QJsonArray::fromVariantList(args)}};
    m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!m_socket.waitForBytesWritten(m_timeoutMs) && m_socket.bytesToWrite() > 0) {
        m_error = m_socket.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (!m_socket.canReadLine()) {
        const qint64 left = m_timeoutMs - timer.elapsed();
        if (left <= 0 || !m_socket.waitForReadyRead(int(left))) {
            m_error = m_socket.state() == QLocalSocket::ConnectedState ? QStringLiteral("no answer in time")
                                                                        : QStringLiteral("the connection was closed");
            return false;
        }
    }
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
    value = v.toInt(&ok);
    if (!ok)
        m_error = QStringLiteral("not a number");
    return ok;
}
