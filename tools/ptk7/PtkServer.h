#pragma once
// The automation server of a running instance: listens on the local socket of
// CPtkAutomationClient::ServerName() and answers the calls of the automation interface
// (see platform/PtkAutomationClient.h for the wire format and tools/ptk7/README.md for the members).
// The name is owned through the lock of CPtkAutomationClient::OwnerLockPath(): an instance takes
// it before it listens and holds it for as long as it serves, so a socket found at the name is
// removed only by an instance that holds the lock (the one that made the socket, or a new one
// when no process holds the lock and the socket is a dead instance's). Another instance, however
// slow it answers, is never replaced. While its socket stands, the instance also holds the
// socket's mark (CPtkAutomationClient::MarkSocket), so that a client tells an instance on its way
// in or out from one whose socket someone else removed.
#include "platform/LockFile.h"
#include "platform/PtkDocument.h"

#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QTimer>
#include <memory>

class QLocalSocket;

class CPtkServer : public QObject {
    Q_OBJECT
public:
    struct OpenDocument {
        QString path;
        CPtkDocument doc;
    };
    // Automation: started for a client; ends when its last client has gone (or none came).
    // Holder: keeps documents open for a person (or a test) until asked to quit.
    enum class Mode { Automation, Holder };

    explicit CPtkServer(Mode mode, QObject* parent = nullptr);
    ~CPtkServer() override;
    // 0 when listening; 1 when another instance owns the name (however slow it answers), or
    // listening failed.
    int Listen(QString& error);
    // Opens a document; -1 on failure.
    qsizetype Open(const QString& path, QString& error);
    // Opens a document read elsewhere (`bytes`), known by `path`; -1 on failure.
    qsizetype Open(const QString& path, const QByteArray& bytes, QString& error);
    const QList<OpenDocument>& Documents() const { return m_documents; }
    // Whether a window shows the open documents (a person's PT-K7); the automation interface
    // answers it as the application's property 1.
    void SetShown(bool shown) { m_shown = shown; }

signals:
    void documentsChanged();
    void quitRequested();

private slots:
    void OnNewConnection();

private:
    enum class Type { Application, Documents, Document, Sections };
    struct Handle {
        Type type;
        qsizetype doc = -1;
    };
    struct Connection {
        QHash<int, Handle> handles;
        int next = 2;
    };
    void OnReadyRead(QLocalSocket* socket);
    void OnDisconnected(QLocalSocket* socket);
    qsizetype Add(OpenDocument open);
    // Closes an open document without saving.
    void Close(qsizetype index);
    QByteArray Answer(Connection& c, const QByteArray& line);
    void Quit();
    // Stops listening, then lets go of the name.
    void StopListening();

    Mode m_mode;
    std::unique_ptr<CLockFile> m_owner; // held while listening
    int m_mark = -1;                    // holds the socket's mark while the socket stands
    QLocalServer m_server;
    QList<OpenDocument> m_documents;
    QHash<QLocalSocket*, Connection> m_connections;
    QTimer m_idle;
    bool m_quitting = false;
    bool m_prop1 = true, m_prop2 = true;
    bool m_shown = false;
};
