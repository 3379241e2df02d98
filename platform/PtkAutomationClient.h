#pragma once
// Client of the layout application's automation server. A running instance listens on the local
// socket "PTK7.Application" in the user's runtime folder, so only the same user's instance counts as
// running (the environment variable ZWT_PTK7_SERVER names another socket, so that tests running
// side by side do not meet). Calls mirror the automation interface: an object
// handle, a dispatch id, the kind of call and its arguments; objects come back as handles.
//
// Wire format: one compact JSON object per line each way.
//   request  {"o": handle, "d": dispid, "k": "get"|"put"|"call", "a": [arguments]}
//   response {"v": value} | {"obj": handle} | {"err": "text"}
// Handle 1 is the application; dispatch id 0 of the application answers "PTK7" (a liveness check).
#include <QJsonValue>
#include <QLocalSocket>
#include <QString>
#include <QVariantList>

class CPtkAutomationClient {
public:
    enum class Kind { Get, Put, Call };
    static constexpr int kApplication = 1;

    // The socket's name: ZWT_PTK7_SERVER when set, else "PTK7.Application" in RuntimeFolder();
    // empty when the user has no private runtime folder.
    static QString ServerName();
    // XDG_RUNTIME_DIR when it is a folder only this user can use; else "runtime-<user>" in the
    // temporary folder, made private when missing. Empty when neither is private to the user.
    static QString RuntimeFolder();
    // The file whose lock gives one client of this account at a time its turn at the layout
    // application: beside the socket, the server's name with ".turn" (in RuntimeFolder() when the
    // name is no path). Empty where there is no server name.
    static QString TurnLockPath();

    // Connects to a running instance and checks that it answers; false when none does.
    bool Connect(int timeoutMs = 1000);
    void Disconnect();
    bool IsConnected() const;
    // The process of the instance connected to, as the system tells it of the socket's other
    // end; 0 when not connected or the system does not tell.
    qint64 ServerProcessId() const;

    // One synchronous call; false on a transport or server error (see ErrorString).
    // A returned object is its handle (an int) in `result` with `isObject` set.
    bool Invoke(int object, int dispId, Kind kind, const QVariantList& args, QVariant& result, bool* isObject = nullptr);
    // Convenience forms.
    int GetObject(int object, int dispId, const QVariantList& args = {}, Kind kind = Kind::Get); // 0 on failure
    bool GetInt(int object, int dispId, int& value);

    QString ErrorString() const { return m_error; }
    void SetCallTimeout(int ms) { m_timeoutMs = ms; }

private:
    QLocalSocket m_socket;
    QString m_error;
    int m_timeoutMs = 30000;
};
