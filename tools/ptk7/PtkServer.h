#pragma once
// The automation server of a running instance: listens on the local socket of
// CPtkAutomationClient::ServerName() and answers the calls of the automation interface
// (see platform/PtkAutomationClient.h for the wire format and tools/ptk7/README.md for the members).
#include "platform/PtkDocument.h"

#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QTimer>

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
    // 0 when listening; 1 when another instance already serves the name, or listening failed.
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

    Mode m_mode;
    QLocalServer m_server;
    QList<OpenDocument> m_documents;
    QHash<QLocalSocket*, Connection> m_connections;
    QTimer m_idle;
    bool m_quitting = false;
    bool m_prop1 = true, m_prop2 = true;
    bool m_shown = false;
};
