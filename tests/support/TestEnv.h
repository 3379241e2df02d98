#pragma once
// A throw-away installation folder (zwt.ini, sys, usr) for tests that need one.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

// Environment variables changed for one test and put back afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (const auto& [name, old] : m_old) {
            if (old)
                qputenv(name.constData(), *old);
            else
                qunsetenv(name.constData());
        }
    }
    void Set(const char* name, const QByteArray& value)
    {
        Remember(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Remember(name);
        qunsetenv(name);
    }

private:
    void Remember(const char* name)
    {
        if (!m_old.count(name))
            m_old[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    std::map<QByteArray, std::optional<QByteArray>> m_old;
};

class CTestHome {
public:
    // Copies the build tree's installation into a new temporary folder and points ZWT_HOME at it.
    CTestHome();
    ~CTestHome();
    QString Path() const;                  // ends with "/"
    QString FilePath(const QString& relative) const;
    bool IsValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// A fake desktop opener ("xdg-open") first on PATH while it lives. It notes the file it was given
// and ends with `exitCode`, as the real one does (3 or 4) when it finds no program for the file.
class CFakeDesktopOpener {
public:
    explicit CFakeDesktopOpener(int exitCode);
    // The file it was last given; empty while it has not run.
    QString Opened() const;

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
};

// Small file helpers for fixtures.
QByteArray ReadAllBytes(const QString& path);
bool WriteAllBytes(const QString& path, const QByteArray& bytes);
// The text of a UTF-16LE file after its FF FE (the trace log, tables); a note when there is no FF FE.
QString ReadUtf16Text(const QString& path);
QString TestDataPath(const QString& relative);
// Copies the files of a fixture folder into target (no trailing "/"), with "@DIR@" (in UTF-16LE
// in files that begin with FF FE, as bytes elsewhere) replaced by target. False when a write failed.
bool CopyTestData(const QString& relative, const QString& target);
// An executable "perl" in `folder` whose shell text runs `command`, where "$PERL" is the system's
// perl and "$LIB" the folder "lib" beside it, holding each of `modules` (a path below it, such as
// "Time/HiRes.pm", and its text): a system whose perl lacks or breaks a module
// ("exec \"$PERL\" -I\"$LIB\" \"$@\""), or whose perl is killed ("kill -KILL $$"), as a caller
// meets it. Its path.
QString WritePerl(const QString& folder, const QByteArray& command, const QList<QPair<QString, QByteArray>>& modules = {});
// Runs `step` while this process may not make a file larger than `bytes`: writes beyond fail (no
// SIGXFSZ), as on a full disk. Gives the step's result.
int RunWithFileSizeLimit(qint64 bytes, const std::function<int()>& step);

// Runs `step` in this thread as an account that file modes bind: a test run as root gives up its
// power to pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) in this thread meanwhile, so
// that a file of mode 000 stops the step as it stops a user who may not read it. Gives the step's
// result.
int RunBoundByFileModes(const std::function<int()>& step);
// Takes every right of the file away (mode 000); true when that worked.
bool MakeUnreadable(const QString& path);

// True when process `pid` is gone within 5 s (a zombie nobody has reaped yet counts as gone);
// one that is not is killed.
bool ProcessBecomesGone(qint64 pid);

// A folder that nobody may search (mode 600) once Lock() has been called: the files made in it
// before are there, but cannot be reached by an account that file modes bind. The folder may be
// searched again when this ends, so that it can be removed.
class CUnsearchableFolder {
public:
    explicit CUnsearchableFolder(const QString& path); // made with its parents
    ~CUnsearchableFolder();
    CUnsearchableFolder(const CUnsearchableFolder&) = delete;
    CUnsearchableFolder& operator=(const CUnsearchableFolder&) = delete;
    QString FilePath(const QString& name) const { return m_path + "/" + name; }
    bool Lock();

private:
    QString m_path;
};

// A new folder on another file system than `near` (in /dev/shm, a memory file system), for
// writes that a link leads across file systems. Path() is empty where there is none.
class COtherFileSystemFolder {
public:
    explicit COtherFileSystemFolder(const QString& near);
    QString Path() const { return m_path; } // canonical, ending with "/"

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Runs the built `zwt` in `workDir` without a display. exitCode is -1 when it did not finish
// within the time, -2 when it crashed.
struct SRunResult {
    int exitCode = -1;
    QByteArray err;
};
SRunResult RunZwt(const QString& workDir, const QStringList& args, int timeoutMs = 60000);

// Starts the program in `run` without a display and with the terminating signals at their default
// action, as from a terminal, whatever this test's starter ignores; for a test that signals it.
void StartZwt(QProcess& run, const QString& workDir, const QStringList& args);
// The same with files limited to `maxFileBytes` in the run: a write past it fails as on a full disk.
SRunResult RunZwtWithFileLimit(const QString& workDir, const QStringList& args, qint64 maxFileBytes);
// The same with the variables "NAME=value" set in its environment (DISPLAY, say).
SRunResult RunZwtWithEnvironment(const QString& workDir, const QStringList& args, const QStringList& variables,
                                 int timeoutMs = 60000);

// An X11 display name (":n") that no server on this machine serves: no socket of that number, and
// the number taken from servers that start while the test runs.
QString UnservedX11Display();
// Starts Xvfb in `xvfb` on a display number it picks itself; its name (":n") once it serves it,
// empty where it did not start.
QString StartXvfb(QProcess& xvfb);

// The same for a program that file modes bind, as they bind every user (RunBoundByFileModes).
SRunResult RunZwtBoundByFileModes(const QString& workDir, const QStringList& args);

// Readable gtest output for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
