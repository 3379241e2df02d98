#pragma once
// Client of the layout application's automation server. A running instance listens on a local
// socket named "PTK7.Application" (the environment variable ZWT_PTK7_SERVER names another, so that
// tests running side by side do not meet). Calls mirror the automation interface: an object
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

    static QString ServerName();

    // Connects to a running instance and checks that it answers; false when none does.
    bool Connect(int timeoutMs = 1000);
    void Disconnect();
    bool IsConnected() const;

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
