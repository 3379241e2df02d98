#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <csignal>
#include <iterator>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {
void CopyTree(const QString& from, const QString& to)
{
    // Made before the listing, so an empty source folder still appears in the copy.
    QDir().mkpath(to);
    // Lists one level; the recursion below goes deeper. Hidden entries have to be asked for, or
    // dot files would be left out.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString target = to + "/" + fi.fileName();
        if (fi.isDir())
            CopyTree(fi.filePath(), target);
        else
            QFile::copy(fi.filePath(), target);
    }
}
} // namespace

CTestHome::CTestHome()
{
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing, and the destructor has to put back the right one.
    m_hadHome = qEnvironmentVariableIsSet("ZWT_HOME");
    m_oldHome = qgetenv("ZWT_HOME");
    const QString build = QStringLiteral(ZWT_BUILD_DIR);
    QFile::copy(build + "/zwt.ini", m_dir.path() + "/zwt.ini");
    for (const char* sub : {"sys", "usr"})
        CopyTree(build + "/" + sub, m_dir.path() + "/" + sub);
    // The build's own trace log holds lines of earlier runs; each home starts with an empty one.
    QDir log(m_dir.path() + "/usr/log");
    // This takes the log folder itself away too, hence the mkpath(".") that makes it again.
    log.removeRecursively();
    log.mkpath(QStringLiteral("."));
    qputenv("ZWT_HOME", QFile::encodeName(m_dir.path()));
}

// The body runs before the members are destroyed, so ZWT_HOME has its old value back by the time
// m_dir removes the folder.
CTestHome::~CTestHome()
{
    if (m_hadHome)
        qputenv("ZWT_HOME", m_oldHome);
    else
        qunsetenv("ZWT_HOME");
}

QString CTestHome::Path() const { return m_dir.path() + "/"; }
QString CTestHome::FilePath(const QString& relative) const { return Path() + relative; }

// A file that cannot be opened gives the same empty result as an empty one. ProcessBecomesGone
// relies on this when the /proc entry has vanished.
QByteArray ReadAllBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

CFakeDesktopOpener::CFakeDesktopOpener(int exitCode)
{
    const QString script = m_dir.filePath("xdg-open");
    const QByteArray opened = m_dir.filePath("opened").toUtf8();
    // The name goes to a ".part" file that is then renamed, so Opened(), polled while the script
    // runs, sees either nothing or the whole name.
    WriteAllBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + opened + ".part'\nmv '" + opened + ".part' '" + opened +
                              "'\necho 'xdg-open: no method available for opening' >&2\nexit " +
                              QByteArray::number(exitCode) + "\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // Set once the script is in place. m_env is declared after m_dir and so is destroyed first:
    // PATH is restored before the folder goes.
    m_env.Set("PATH", m_dir.path().toUtf8() + ":" + qgetenv("PATH"));
}

QString CFakeDesktopOpener::Opened() const
{
    QString text = QString::fromUtf8(ReadAllBytes(m_dir.filePath("opened")));
    // Takes off the one line end that the script's printf adds.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool WriteAllBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString WritePerl(const QString& folder, const QByteArray& command, const QList<QPair<QString, QByteArray>>& modules)
{
    const QString lib = folder + QStringLiteral("/lib");
    for (const auto& [path, text] : modules)
        WriteAllBytes(lib + u'/' + path, text);
    const QString perl = folder + QStringLiteral("/perl");
    // Resolved to a full path now, so that the script does not call itself once `folder` is put
    // first on PATH.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("perl"));
    // The two variables stand on a line of their own, since the shell must have set them before it
    // expands "$PERL" and "$LIB" in the command.
    WriteAllBytes(perl, "#!/bin/sh\nPERL='" + QFile::encodeName(system) + "' LIB='" + QFile::encodeName(lib) + "'\n" + command + "\n");
    QFile::setPermissions(perl, QFile::permissions(perl) | QFileDevice::ExeOwner);
    return perl;
}

QString ReadUtf16Text(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith("\xff\xfe"))
        return QStringLiteral("<no FF FE in %1>").arg(path);
    // The length is in UTF-16 units without the mark: 8 bytes give (8 - 2) / 2 = 3. An odd last
    // byte is dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

QString TestDataPath(const QString& relative) { return QStringLiteral(ZWT_TEST_DATA) + "/" + relative; }

bool CopyTestData(const QString& relative, const QString& target)
{
    const QString utf16Mark = QStringLiteral("@DIR@");
    // The length is given in bytes, 5 units * 2 = 10, because every second byte of this text is
    // zero and would end a C string.
    const QByteArray utf16From(reinterpret_cast<const char*>(utf16Mark.utf16()), utf16Mark.size() * 2);
    const QByteArray utf16To(reinterpret_cast<const char*>(target.utf16()), target.size() * 2);
    for (const QString& name : QDir(TestDataPath(relative)).entryList(QDir::Files)) {
        QByteArray bytes = ReadAllBytes(TestDataPath(relative + "/" + name));
        if (bytes.startsWith("\xFF\xFE"))
            bytes.replace(utf16From, utf16To);
        else
            bytes.replace("@DIR@", target.toUtf8());
        // Stops at the first failure; files copied before it stay in the target.
        if (!WriteAllBytes(target + "/" + name, bytes))
            return false;
    }
    return true;
}

int RunWithFileSizeLimit(qint64 bytes, const std::function<int()>& step)
{
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignored before the limit is lowered and put back after it is raised, so that no write meets
    // the limit while the signal could still end the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit moves. A lowered hard limit could not be raised again by an ordinary
    // user.
    small.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = step();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

int RunBoundByFileModes(const std::function<int()>& step)
{
    // The thread's own capability sets (pid 0): the effective set loses the two powers, the
    // permitted set keeps them, so they can be taken up again.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits the 64 capability bits over two 32-bit entries. Both
    // powers have numbers below 32, so clearing them in entry 0 is enough.
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] = {};
    const bool held = ::syscall(SYS_capget, &header, saved) == 0;
    if (held) {
        __user_cap_data_struct bound[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(saved), std::end(saved), std::begin(bound));
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header, bound);
    }
    const int result = step();
    if (held)
        ::syscall(SYS_capset, &header, saved);
    return result;
}

COtherFileSystemFolder::COtherFileSystemFolder(const QString& near) : m_dir(QStringLiteral("/dev/shm/zwt-test-XXXXXX"))
{
    // Differing device numbers prove two file systems. If `near` does not exist, or the folder
    // could not be made, m_path stays empty.
    struct stat here {}, there {};
    if (m_dir.isValid() && ::stat(QFile::encodeName(near).constData(), &here) == 0 &&
        ::stat(QFile::encodeName(m_dir.path()).constData(), &there) == 0 && here.st_dev != there.st_dev)
        m_path = QFileInfo(m_dir.path()).canonicalFilePath() + "/";
}

bool MakeUnreadable(const QString& path) { return QFile::setPermissions(path, QFileDevice::Permissions()); }

bool ProcessBecomesGone(qint64 pid)
{
    auto gone = [pid] {
        const QByteArray stat = ReadAllBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // The line reads "pid (name) state ...", and the name may itself hold spaces and brackets,
        // so the last ")" counts: in "812 (a) b) Z 1" it is at 9, and 9 + 2 = 11 is the "Z".
        return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
    };
    QElapsedTimer clock;
    clock.start();
    while (!gone() && clock.elapsed() < 5000)
        QThread::msleep(10);
    // Asked once more, as the process may have ended during the last pause.
    if (gone())
        return true;
    ::kill(pid_t(pid), SIGKILL);
    return false;
}

CUnsearchableFolder::CUnsearchableFolder(const QString& path) : m_path(path) { QDir().mkpath(path); }

CUnsearchableFolder::~CUnsearchableFolder()
{
    // A folder without its search right cannot be emptied by an ordinary user, so this object must
    // end before the temporary folder around it does.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool CUnsearchableFolder::Lock()
{
    return QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {
SRunResult Run(const QString& workDir, const QStringList& args, int timeoutMs, qint64 maxFileBytes,
               const QStringList& variables = {}, bool boundByModes = false)
{
    QProcess p;
    // Runs in the child between fork and exec, so this process keeps its own limits and signal
    // actions. A negative maxFileBytes sets no limit; 0 is a real one.
    p.setChildProcessModifier([maxFileBytes, boundByModes] {
        if (maxFileBytes >= 0) {
            // Ignored signals stay ignored across exec, so a write past the limit fails (EFBIG)
            // instead of ending the process.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(maxFileBytes);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Out of the bounding set, the powers over file modes are not given back at exec, not
        // even to root: the program and everything it starts meet the modes as a user does.
        if (boundByModes)
            for (int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                ::prctl(PR_CAPBSET_DROP, power, 0, 0, 0);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    // Added after the removals, so a test can give DISPLAY back. The value is everything after the
    // first "=": "A=b=c" sets A to "b=c".
    for (const QString& variable : variables)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(ZWT_BUILD_DIR "/zwt"), args);
    // Also false when the program could not be started; the result is then -1 with no error text,
    // as after a time-out.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardError()};
}
} // namespace

SRunResult RunZwt(const QString& workDir, const QStringList& args, int timeoutMs)
{
    return Run(workDir, args, timeoutMs, -1);
}

void StartZwt(QProcess& run, const QString& workDir, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    run.setProcessEnvironment(env);
    // An ignored signal stays ignored across exec, so a test started under nohup would otherwise
    // pass its ignored SIGHUP on to the program.
    run.setChildProcessModifier([] {
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::signal(s, SIG_DFL);
    });
    run.setWorkingDirectory(workDir);
    run.start(QStringLiteral(ZWT_BUILD_DIR "/zwt"), args);
}

SRunResult RunZwtWithFileLimit(const QString& workDir, const QStringList& args, qint64 maxFileBytes)
{
    return Run(workDir, args, 60000, maxFileBytes);
}

SRunResult RunZwtWithEnvironment(const QString& workDir, const QStringList& args, const QStringList& variables,
                                 int timeoutMs)
{
    return Run(workDir, args, timeoutMs, -1, variables);
}

namespace {

// X servers take a display number through /tmp/.X<n>-lock holding their process id; a lock whose
// process is gone is free again, as the servers themselves treat it.
bool TakeX11Lock(int n)
{
    const QByteArray path = QStringLiteral("/tmp/.X%1-lock").arg(n).toLocal8Bit();
    // The second attempt is for a lock whose dead holder was found and removed in the first. If
    // another process takes the number in between, its live lock is found and the number refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes the test and the creation one step, so two processes cannot both take the
        // number.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd >= 0) {
            const QByteArray pid = QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n';
            const bool written = ::write(fd, pid.constData(), pid.size()) == pid.size();
            ::close(fd);
            if (written)
                return true;
            ::unlink(path.constData());
            return false;
        }
        if (errno != EEXIST)
            return false;
        QFile lock(QString::fromLocal8Bit(path));
        if (!lock.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const pid_t holder = lock.readAll().trimmed().toInt(&ok);
        // Signal 0 sends nothing and just asks whether the process exists. ESRCH alone means it is
        // gone; EPERM means it lives under another account. A lock without a readable positive id
        // counts as held.
        if (!ok || holder <= 0 || ::kill(holder, 0) == 0 || errno != ESRCH)
            return false;
        ::unlink(path.constData());
    }
    return false;
}

std::vector<int>& TakenX11Numbers()
{
    static std::vector<int> taken;
    return taken;
}

void FreeX11Locks()
{
    for (const int n : TakenX11Numbers())
        ::unlink(QStringLiteral("/tmp/.X%1-lock").arg(n).toLocal8Bit().constData());
}

} // namespace

QString UnservedX11Display()
{
    // The number stays taken while this test runs, so that a server a test beside it starts never
    // serves it.
    static const QString display = [] {
        for (int n = 4000; n < 4100; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || !TakeX11Lock(n))
                continue;
            // This first use creates the static list before atexit is called. Exit undoes things
            // in reverse order, so FreeX11Locks still finds the list alive.
            TakenX11Numbers().push_back(n);
            std::atexit(FreeX11Locks);
            return QStringLiteral(":%1").arg(n);
        }
        return QStringLiteral(":4099");
    }();
    return display;
}

QString StartXvfb(QProcess& xvfb)
{
    // With -displayfd 1 the server writes its number and a line end to standard output once it is
    // ready, so a whole line there, "99" say, means that ":99" can be used.
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted())
        return {};
    QElapsedTimer clock;
    clock.start();
    // Ends early when the server dies; the line read afterwards is then empty, is no number, and
    // gives an empty name.
    while (!xvfb.canReadLine() && clock.elapsed() < 30000 && xvfb.state() == QProcess::Running)
        xvfb.waitForReadyRead(200);
    bool ok = false;
    const int n = xvfb.readLine().trimmed().toInt(&ok);
    return ok ? QStringLiteral(":%1").arg(n) : QString();
}

SRunResult RunZwtBoundByFileModes(const QString& workDir, const QStringList& args)
{
    // RunBoundByFileModes around a plain run would not do for root, since exec gives root its
    // powers again; the last argument drops them from the child's bounding set instead.
    return Run(workDir, args, 60000, -1, {}, true);
}
