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
#include <functional>

class CPtkAutomationClient {
public:
    enum class Kind { Get, Put, Call };
    static constexpr int kApplication = 1;

    // The socket's name: ZWT_PTK7_SERVER when set, else "PTK7.Application" in the account's runtime
    // folder (CRuntimeFolder); empty when the account has none.
    static QString ServerName();
    // The file whose lock gives one client of this account at a time its turn at the layout
    // application: beside the socket, the server's name with ".turn" (in the runtime folder when
    // the name is no path). Empty where there is no server name.
    static QString TurnLockPath();
    // The file whose lock (CLockFile, made empty) the instance that listens on the server's name
    // holds for as long as it serves it, the same way beside the socket with ".lock". Whether an
    // instance lives is told by this lock, never by how soon it answers: one that is busy, or
    // stopped (Ctrl+Z), still owns the name, and nobody else may listen on it or remove its
    // socket meanwhile.
    static QString OwnerLockPath();
    // Whether an instance holds the name's lock; `holder` gets its process where the system's lock
    // table names it (else 0).
    static bool InstanceLives(qint64* holder = nullptr);
    // Where the socket stands: the server's name where it is a path, else that name in the
    // temporary folder, where the toolkit puts it.
    static QString SocketPath();
    // The mark of an instance whose socket stands: a lock of the open file (F_OFD_SETLK, shared) on
    // the first byte of OwnerLockPath(), which the instance takes once it listens and lets go of
    // before it removes its socket. MarkSocket() takes it for the calling instance: the descriptor
    // that holds it (kept open while the socket stands, closed to let go), or -1 with errno set.
    static int MarkSocket();
    // Whether an instance holds that mark.
    static bool IsSocketMarked();

    // Connects to a running instance and waits for its answer to the liveness call. Where no
    // answer came within `timeoutMs`, `waitLonger` (when given) is asked whether to wait another
    // `timeoutMs` for the same answer, on the same connection, as often as it says so (the
    // caller looks at the instance's lock, keeps a progress window current and takes a cancel).
    // False when nothing listens at the name, the connection closes, or the answer did not come.
    bool Connect(int timeoutMs = 1000, const std::function<bool()>& waitLonger = {});
    // After a failed Connect: the instance that holds the name said throughout that its socket
    // stands (its mark), yet nothing listened at the name: its socket was removed (by hand, or by
    // a cleaner of the temporary folder) or replaced. Nobody can reach it until it ends; its
    // process is CutOffProcess() (0 where the system does not tell).
    bool IsCutOff() const { return m_cutOff; }
    qint64 CutOffProcess() const { return m_cutOffPid; }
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
    static QString BesideSocket(const QString& suffix);
    // Sends one request; false (see ErrorString) when it could not be written.
    bool Send(int object, int dispId, Kind kind, const QVariantList& args);
    // Waits up to `ms` for a whole answer line: 1 when one is there, 0 when none came in time,
    // -1 when the connection closed.
    int AwaitLine(int ms);
    // Reads the answer line into `result`; false on a malformed answer or an error answer.
    bool ReadAnswer(QVariant& result, bool* isObject);

    QLocalSocket m_socket;
    QString m_error;
    int m_timeoutMs = 30000;
    bool m_cutOff = false;
    qint64 m_cutOffPid = 0;
};
