// ptk7: the layout application stand-in. See README.md for the command line and the document format.
#include "platform/PtkDocument.h"
#include "tools/ptk7/PtkCommands.h"
#include "tools/ptk7/PtkLog.h"
#include "tools/ptk7/PtkServer.h"
#include "tools/ptk7/PtkShow.h"
#include "tools/ptk7/PtkWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace {
struct Options {
    QString command;                      // import, export, template, new, open, automation
    bool visible = false, alert = false, keepOpen = false, overwrite = false, fromStdin = false;
    QString m, i, s, o, l, x, r;
    QStringList sections;                 // every /s: (for /new)
    QStringList documents;                // plain arguments (for /open)
    QString error;
};

Options Parse(const QStringList& args)
{
    Options opt;
    static const QStringList commands = {"import", "export", "template", "new", "open", "automation"};
    for (const QString& arg : args) {
        const QString lower = arg.toLower();
        const bool valued = lower.size() >= 3 && lower[0] == u'/' && lower[2] == u':'
                            && QStringLiteral("misolxr").contains(lower[1]);
        if (opt.command.isEmpty() && lower.startsWith(u'/') && commands.contains(lower.mid(1))) {
            opt.command = lower.mid(1);
        } else if (lower == u"/visible") {
            opt.visible = true;
        } else if (lower == u"/alert") {
            opt.alert = true;
        } else if (lower == u"/keep_open") {
            opt.keepOpen = true;
        } else if (lower == u"/overwrite") {
            opt.overwrite = true;
        } else if (lower == u"/stdin") {
            opt.fromStdin = true;
        } else if (valued) {
            const QString value = arg.mid(3);
            switch (lower[1].unicode()) {
            case 'm': opt.m = value; break;
            case 'i': opt.i = value; break;
            case 's': opt.s = value; opt.sections.append(value); break;
            case 'o': opt.o = value; break;
            case 'l': opt.l = value; break;
            case 'x': opt.x = value; break;
            default: opt.r = value; break;
            }
        } else if (opt.command == u"open") {
            opt.documents.append(arg); // every other argument after /open is a document path
        } else {
            opt.error = QStringLiteral("unknown argument: %1").arg(arg);
            return opt;
        }
    }
    if (opt.command.isEmpty() && opt.error.isEmpty())
        opt.error = QStringLiteral("no command (/import, /export, /template, /new, /open or /automation)");
    if (opt.fromStdin && opt.error.isEmpty() && (opt.command != u"open" || opt.documents.size() != 1))
        opt.error = QStringLiteral("/stdin needs /open and one document");
    return opt;
}

// A display is there when Qt would really show windows.
bool HasDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == u"offscreen" || platform == u"minimal")
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The command's work stands; that its document could not be shown is its own exit code.
constexpr int kNotShown = 4;

// Leaves the document open in this account's PT-K7 window, so that the caller's wait ends here.
int KeepOpen(const QString& path, const CPtkLog& log)
{
    QString why;
    if (CPtkShow::Show(path, log, why) == 0)
        return 0;
    log.Error(QStringLiteral("cannot show %1: %2").arg(path, why));
    return kNotShown;
}

// Standard input, whole; what cannot be read is no document.
QByteArray StandardInput()
{
    QFile in;
    return in.open(stdin, QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// `person`: started by a person without a command; the window opens even when another instance
// already serves the automation calls (it keeps serving them).
int Serve(CPtkServer::Mode mode, const QStringList& documents, bool fromStdin, const CPtkLog& log, bool window,
          bool person = false)
{
    CPtkServer server(mode);
    server.SetShown(window);
    QString error;
    if (server.Listen(error) != 0) {
        if (!person) {
            log.Error(error);
            return 1;
        }
        log.Info(error);
    }
    for (const QString& path : documents) {
        if ((fromStdin ? server.Open(path, StandardInput(), error) : server.Open(path, error)) < 0) {
            log.Error(error);
            return 1;
        }
    }
    QObject::connect(&server, &CPtkServer::quitRequested, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    std::unique_ptr<CPtkWindow> view;
    if (window) {
        view = std::make_unique<CPtkWindow>(server);
        view->show();
    }
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int k = 1; k < argc; ++k)
        args.append(QString::fromLocal8Bit(argv[k]));
    const bool display = HasDisplay();
    // Started without arguments on a desktop: the window, as a person starts the application.
    const bool person = args.isEmpty() && display;
    const Options opt = Parse(person ? QStringList{QStringLiteral("/open")} : args);
    const CPtkLog log(opt.l);
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTranslator> toolkit; // the toolkit's own texts (file dialogs) in Japanese, where installed
    if (opt.command == u"open" && display) {
        app = std::make_unique<QApplication>(argc, argv);
        toolkit = std::make_unique<QTranslator>();
        if (toolkit->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(toolkit.get());
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (!opt.error.isEmpty()) {
        log.Error(opt.error);
        return 1;
    }
    if (opt.command == u"automation")
        return Serve(CPtkServer::Mode::Automation, {}, false, log, false);
    if (opt.command == u"open")
        return Serve(CPtkServer::Mode::Holder, opt.documents, opt.fromStdin, log, display, person);

    CPtkCommands commands(log);
    int result = 1;
    QString shown;
    if (opt.command == u"import") {
        result = commands.Import(opt.m, opt.i, opt.s, opt.o, opt.overwrite);
        shown = opt.o;
    } else if (opt.command == u"export") {
        result = commands.Export(opt.i, opt.s, opt.x, opt.r);
        shown = opt.i;
    } else if (opt.command == u"template") {
        result = commands.Template(opt.i, opt.o);
        shown = opt.o;
    } else if (opt.command == u"new") {
        result = commands.New(opt.o, opt.sections);
    }
    // Without a display nothing is shown and nothing waits.
    if (result == 0 && opt.visible && opt.keepOpen && display && !shown.isEmpty())
        result = KeepOpen(shown, log);
    return result;
}
