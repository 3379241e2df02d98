#pragma once
// How interactive instances find each other. Each one listens on a local socket in a folder of
// the user's runtime folder ("zwt-<pid>.sock") and publishes its window title in a file beside
// it ("zwt-<pid>.title"), rewritten whole at every title change, so an instance that is busy
// under its progress window is still found by its title. After the title and a NUL the file
// holds the canonical path of the file the window shows, so that one file is found under any
// spelling of its path (a ".." segment, a symbolic link, another working folder). Another
// instance reads the titles of the live ones; an entry whose socket no longer accepts a
// connection is dead and its files are removed. A request to come forward ("raise") is written
// into the socket and waits there until the busy instance serves it; ComeForwardRequested() is
// emitted then.
// Nothing here blocks for long: a socket that does not accept within 0.5 s counts as not there.
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;

class CInstanceRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 500;
    struct Instance {
        QString socketPath;
        QString title;
        QString canonicalPath; // empty when the window shows no file
    };

    explicit CInstanceRegistry(const QString& folder = DefaultFolder(), QObject* parent = nullptr);
    ~CInstanceRegistry() override;
    // "zwt" in the account's runtime folder (CRuntimeFolder); empty when it has none, and then
    // Listen() names each folder that cannot serve, and no other instance is found.
    static QString DefaultFolder();

    // Starts listening; 0 when this instance can be found, 1 (with ErrorString) when not, for
    // example in a folder that cannot be written. The program runs on either way.
    int Listen();
    bool IsListening() const;
    QString ErrorString() const { return m_error; }
    QString SocketPath() const { return m_socketPath; }
    // Rewrites this instance's title file (empty while its window is not shown) with the canonical
    // path of the file the window shows (empty for none); 0 when written.
    int PublishTitle(const QString& title, const QString& canonicalPath = QString());
    // When this process is ended by SIGTERM, SIGINT or SIGHUP, this instance's files go with it.
    void RemoveFilesAtSignal();

    // The other live instances that show a window, in file-name order; dead entries are removed
    // on the way.
    QList<Instance> LiveInstances() const;
    // The socket of the live instance that shows the file at `path` (any spelling of it); one
    // that published no file counts when its title is exactly `title`. Empty when there is none.
    QString FindInstance(const QString& title, const QString& path = QString()) const;
    // The canonical path of an existing file (links and ".." resolved); empty when there is none.
    static QString CanonicalPath(const QString& path);
    // Asks that instance to come forward; 0 when the request was written.
    static int AskToComeForward(const QString& socketPath);

signals:
    void ComeForwardRequested();

private:
    void OnNewConnection();
    static bool IsAlive(const QString& socketPath);

    QString m_folder;
    QString m_socketPath;
    QString m_titlePath;
    QString m_error;
    QLocalServer* m_pServer = nullptr;
};
