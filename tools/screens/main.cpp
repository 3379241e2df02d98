// screens: opens a style sheet in the real main window, selects every item of the navigation
// tree and photographs the window each time, then plays the registered scenes. Writes
// <out>/tree-NN-<view class>-<label>.png, a picture per scene and <out>/index.txt (TAB-separated:
// file, label or scene, class chosen, class shown, "stand-in" for a placeholder view).
// Usage: screens --out <folder> <style sheet>. Exit 0 when every picture was taken.
#include "core/ZWT.h"
#include "model/KSX.h"
#include "dialogs/DialogRunner.h"
#include "tools/screens/Scene.h"
#include "views/Fonts.h"
#include "views/FormViewBase.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"
#include "views/ToolkitTranslation.h"
#include "views/TreeProcessView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <cstdio>

namespace {
void Settle(int ms = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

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
    if (args.size() != 1)
        return Fail(QStringLiteral("usage: screens --out <folder> <style sheet>"));
    const QString job = args.first();
    if (!QDir().mkpath(out))
        return Fail(QStringLiteral("cannot make %1").arg(out));
    // Nothing may wait for a person: a dialog that appears unasked is closed and counted.
    CDialogRunner::SetScripted(true);

    int failures = 0;
    QStringList index;
    {
        CZWTApp app;
        app.SetCommandLine({job});
        auto services = std::make_unique<CQtServices>();
        CQtServices* qt = services.get();
        app.SetServices(std::move(services));
        if (!app.InitInstance())
            return Fail(QStringLiteral("the interactive start on %1 failed").arg(job));
        CMainFrame* frame = qt->MainFrame();
        frame->show(); // at the size it opens at
        frame->raise();
        Settle(600);
        if (!frame->windowTitle().contains(job))
            failures += Fail(QStringLiteral("the title does not name the style sheet: %1").arg(frame->windowTitle()));

        CTreeProcessView* tree = frame->GetTreeView();
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            Collect(tree->topLevelItem(i), items);
        for (int n = 0; n < items.size(); ++n) {
            QTreeWidgetItem* item = items[n];
            tree->scrollToItem(item);
            tree->setCurrentItem(item);
            Settle();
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
            Settle(400);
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
            Settle(50);
        }
        for (const QString& name : CDialogRunner::Unhandled())
            failures += Fail(QStringLiteral("a dialog appeared unasked: %1").arg(name));
        if (CKSX* doc = app.GetDocument())
            doc->m_bModified = false; // nothing was changed on purpose; close without the question
        frame->close();
        app.ExitInstance();
        app.SetServices(nullptr);
    }

    QFile file(QDir(out).filePath(QStringLiteral("index.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("cannot write index.txt"));
    QTextStream(&file) << index.join(u'\n') << '\n';
    std::printf("screens: %lld pictures in %s\n", static_cast<long long>(index.size()), qPrintable(out));
    return failures == 0 ? 0 : 1;
}
