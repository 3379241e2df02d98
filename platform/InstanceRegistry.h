#pragma once
// How interactive instances find each other. Each one listens on a local socket in a folder of
// the user's runtime folder ("zwt-<pid>.sock") and publishes its window title in a file beside
// it ("zwt-<pid>.title"), rewritten whole at every title change, so an instance that is busy
// under its progress window is still found by its title. After the title and a NUL the file
// holds the canonical path of the file the window shows, so that one file is found under any
// spelling of its path (a ".." segment, a symbolic link, another working folder).
// An instance lives for as long as it holds the lock of its entry ("zwt-<pid>.lock", a CLockFile
// made empty), which it takes before it listens and keeps until it goes; never by how soon it
// answers. One that is busy or stopped (Ctrl+Z, SIGSTOP) still shows its file: its entry stays,
// and its file stays refused to runs and saves. An entry's files are removed by its instance, or
// by another one once no process holds the entry's lock (its instance was killed). An entry with
// no lock file (a window of an earlier version) lives while its process does and serves its
// socket; its files are removed only once neither is so.
// A request to come forward ("raise") is written into the socket and waits there until the
// instance serves it; ComeForwardRequested() is emitted then and the instance answers "raised".
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class CLockFile;
class QLocalServer;

class CInstanceRegistry : public QObject {
    Q_OBJECT
public:
    // How long a request to come forward waits to be taken and answered before the person is told
    // that the instance does not answer; the request itself stays. Nothing else is judged by it.
    static constexpr int kTimeoutMs = 2000;
    struct Instance {
        QString socketPath;
        QString title;
        QString canonicalPath; // empty when the window shows no file
        qint64 pid = 0;        // the process that holds the entry's lock (the one that named the entry
                               // where the system does not tell)
    };
    // AskToComeForward's results.
    enum Forward { kCameForward = 0, kNotReached = 1, kNoAnswer = 2 };

    explicit CInstanceRegistry(const QString& folder = DefaultFolder(), QObject* parent = nullptr);
    ~CInstanceRegistry() override;
    // "zwt" in the account's runtime folder (CRuntimeFolder); empty when it has none, and then
    // Listen() names each folder that cannot serve, and no other instance is found.
    static QString DefaultFolder();

    // Takes the entry's lock and starts listening; 0 when this instance can be found, 1 (with
    // ErrorString) when not, for example in a folder that cannot be written. The program runs on
    // either way.
    int Listen();
    bool IsListening() const;
    QString ErrorString() const { return m_error; }
    QString SocketPath() const { return m_socketPath; }
    // Rewrites this instance's title file (empty while its window is not shown) with the canonical
    // path of the file the window shows (empty for none); 0 when written.
    int PublishTitle(const QString& title, const QString& canonicalPath = QString());
    // When this process is ended by SIGTERM, SIGINT or SIGHUP, this instance's files go with it.
    void RemoveFilesAtSignal();

    // The other live instances that show a window, in file-name order, whether they answer or
    // not; the entries whose lock no process holds are removed on the way.
    QList<Instance> LiveInstances() const;
    // The live instance that shows the file at `path` (any spelling of it); one that published no
    // file counts when its title is exactly `title`.
    std::optional<Instance> InstanceShowing(const QString& title, const QString& path = QString()) const;
    // Its socket; empty when there is none.
    QString FindInstance(const QString& title, const QString& path = QString()) const;
    // The canonical path of an existing file (links and ".." resolved); empty when there is none.
    static QString CanonicalPath(const QString& path);
    // Asks that instance to come forward: kCameForward when it answered, kNoAnswer when the
    // request was written but no answer came within kTimeoutMs (the request waits in the socket
    // until the instance serves it), kNotReached when nothing took the request.
    static int AskToComeForward(const QString& socketPath);

signals:
    void ComeForwardRequested();

private:
    void OnNewConnection();
    // Picks the first entry name from `n` on at which no file stands.
    void NameEntry(int n);
    // Whether a process holds the lock of the entry at `base` (`pid` gets it where the system
    // tells); where none does, the entry's files are removed.
    static bool EntryLives(const QString& base, qint64* pid);
    static bool LocklessEntryLives(const QString& base, qint64* pid);

    QString m_folder;
    QString m_socketPath;
    QString m_titlePath;
    QString m_lockPath;
    int m_entry = 1; // the entry's number among this process's entries
    QString m_error;
    QLocalServer* m_pServer = nullptr;
    std::unique_ptr<CLockFile> m_pLock; // held while listening
};
