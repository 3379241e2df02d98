// screens: opens a style sheet in the real main window, selects every item of the navigation
// tree and photographs the window each time, then plays the registered scenes. Writes
// <out>/tree-NN-<view class>-<label>.png, a picture per scene and <out>/index.txt (TAB-separated:
// file, label or scene, class chosen, class shown, "stand-in" for a placeholder view).
// With --walk it starts on an empty style sheet instead and plays the user's guide's walk through
// a new job (CGuideWalk), which ends with the job's tagged text written and the job saved.
// Usage: screens --out <folder> <style sheet>
//        screens --out <folder> --walk <input file> <price table> <new style sheet> <tagged text>
// Exit 0 when every picture was taken (and every step of the walk done).
#include "core/ClipboardService.h"
#include "core/FieldRemapService.h"
#include "core/MissingFileService.h"
#include "core/ZWT.h"
#include "dialogs/FieldRemapWidgetService.h"
#include "dialogs/MissingFileWidgetService.h"
#include "model/KSX.h"
#include "dialogs/DialogRunner.h"
#include "tools/screens/GuideWalk.h"
#include "tools/screens/Scene.h"
#include "views/Fonts.h"
#include "views/FormViewBase.h"
#include "views/MainFrm.h"
#include "views/QtClipboardService.h"
#include "views/QtServices.h"
#include "views/ToolkitTranslation.h"
#include "views/TreeProcessView.h"
#include "views/ViewDialogLinks.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <cstdio>

namespace {
QString FileSafe(QString text)
{
    for (QChar& c : text) {
        if (QStringLiteral("/\\:*?\"<>| ").contains(c))
            c = u'_';
    }
    return text;
}

void Collect(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        Collect(item->child(i), out);
}

int Fail(const QString& what)
{
    std::fprintf(stderr, "screens: %s\n", qPrintable(what));
    return 1;
}

// A picture of every tree item's view, then of every scene; the number of failures.
int PhotographAll(CZWTApp& app, CMainFrame* frame, const QString& job, const QString& out, QStringList& index)
{
    int failures = 0;
    CTreeProcessView* tree = frame->GetTreeView();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        Collect(tree->topLevelItem(i), items);
    for (int n = 0; n < items.size(); ++n) {
        QTreeWidgetItem* item = items[n];
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        SettleEvents(150);
        CFormViewBase* view = frame->GetFormView();
        const QString chosen = CFormViewBase::ClassName(frame->ChooseFormView());
        if (!view || tree->currentItem() != item) {
            failures += Fail(QStringLiteral("no view for %1").arg(item->text(0)));
            continue;
        }
        const QString shown = view->IsStandIn() ? QStringLiteral("stand-in") : view->ClassName();
        const QString file = QStringLiteral("tree-%1-%2-%3.png")
                                 .arg(n + 1, 2, 10, QLatin1Char('0'))
                                 .arg(view->ClassName(), FileSafe(item->text(0)));
        if (!frame->grab().save(QDir(out).filePath(file)))
            failures += Fail(QStringLiteral("cannot write %1").arg(file));
        index.append(QStringList{file, item->text(0), chosen, shown}.join(u'\t'));
    }

    CSceneContext context{&app, frame, job};
    for (const CScene& scene : CSceneRegistration::All()) {
        QWidget* widget = scene.make(context);
        if (!widget) {
            failures += Fail(QStringLiteral("scene %1 made nothing").arg(scene.name));
            continue;
        }
        widget->show();
        widget->raise();
        SettleEvents(400);
        const bool dialog = scene.kind == QStringLiteral("dialog");
        const QString file = dialog ? scene.name + QStringLiteral(".png")
                                    : QStringLiteral("%1-%2.png").arg(scene.kind, FileSafe(scene.name));
        if (!widget->grab().save(QDir(out).filePath(file)))
            failures += Fail(QStringLiteral("cannot write %1").arg(file));
        const QString cls = QString::fromLatin1(widget->metaObject()->className());
        index.append(QStringList{file, scene.name, dialog ? scene.name : cls, cls}.join(u'\t'));
        if (auto* dlg = qobject_cast<QDialog*>(widget))
            dlg->done(QDialog::Rejected);
        widget->hide();
        widget->deleteLater();
        SettleEvents(50);
    }
    return failures;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    Fonts::Install();
    const QString translationError = CToolkitTranslation::Install(qapp);
    if (!translationError.isEmpty())
        std::fprintf(stderr, "screens: %s\n", qPrintable(translationError));
    QStringList args = QCoreApplication::arguments().mid(1);
    QString out = QStringLiteral("screens");
    const qsizetype o = args.indexOf(QStringLiteral("--out"));
    if (o >= 0 && o + 1 < args.size()) {
        out = args[o + 1];
        args.remove(o, 2);
    }
    const bool walking = args.size() == 5 && args.first() == QStringLiteral("--walk");
    if (args.size() != 1 && !walking)
        return Fail(QStringLiteral("usage: screens --out <folder> <style sheet>\n"
                                   "       screens --out <folder> --walk <input file> <price table> <new style sheet> <tagged text>"));
    const QString job = walking ? QString() : args.first();
    if (!QDir().mkpath(out))
        return Fail(QStringLiteral("cannot make %1").arg(out));
    // Nothing may wait for a person: a dialog that appears unasked is closed and counted.
    CDialogRunner::SetScripted(true);

    int failures = 0;
    QStringList index;
    {
        CZWTApp app;
        app.SetCommandLine(walking ? QStringList() : QStringList{job});
        auto services = std::make_unique<CQtServices>();
        CQtServices* qt = services.get();
        app.SetServices(std::move(services));
        // The walk's window opens its dialogs as the program's does (PT-K7 is not used).
        if (walking) {
            CClipboardService::Install(std::make_unique<CQtClipboardService>());
            CMissingFileService::Install(std::make_unique<CMissingFileWidgetService>());
            CFieldRemapService::Install(std::make_unique<CFieldRemapWidgetService>());
            CViewDialogLinks::Install(app);
        }
        if (!app.InitInstance())
            return Fail(QStringLiteral("the interactive start on %1 failed").arg(job));
        CMainFrame* frame = qt->MainFrame();
        if (walking)
            frame->resize(1000, 720); // room for the views' buttons in the guide's pictures
        frame->show(); // at the size it opens at
        frame->raise();
        SettleEvents(600);
        if (walking) {
            CGuideWalk walk(*frame, {args[1], args[2], args[3], args[4]}, out);
            failures += walk.Run();
            index = walk.Index();
        } else if (!frame->windowTitle().contains(job)) {
            failures += Fail(QStringLiteral("the title does not name the style sheet: %1").arg(frame->windowTitle()));
        } else {
            failures += PhotographAll(app, frame, job, out, index);
        }

        for (const QString& name : CDialogRunner::Unhandled())
            failures += Fail(QStringLiteral("a dialog appeared unasked: %1").arg(name));
        if (CKSX* doc = app.GetDocument())
            doc->m_bModified = false; // nothing was changed on purpose; close without the question
        frame->close();
        app.ExitInstance();
        CViewDialogLinks::Uninstall();
        CClipboardService::Install(nullptr);
        CMissingFileService::Install(nullptr);
        CFieldRemapService::Install(nullptr);
        app.SetServices(nullptr);
    }

    QFile file(QDir(out).filePath(QStringLiteral("index.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("cannot write index.txt"));
    QTextStream(&file) << index.join(u'\n') << '\n';
    std::printf("screens: %lld pictures in %s\n", static_cast<long long>(index.size()), qPrintable(out));
    return failures == 0 ? 0 : 1;
}
