/*
 * Plays a fixed chain of operator steps against the real main window and checks the document, the
 * tree or the written files on the way. Run() calls the step methods in order, and each builds on
 * the one before: the input columns feed the processed column, the condition compares one of them,
 * and the statement uses both kinds. Within a step, Show() selects a tree item, the form view's
 * controls are found by object name, and scripts for dialogs are queued before the click that
 * opens them. Fail() counts failures in one shared total, which Run() returns.
 */
#include "tools/screens/GuideWalk.h"

#include "core/StringTable.h"
#include "core/ZWT.h"
#include "dialogs/D210_Dialog.h"
#include "dialogs/D211_Page.h"
#include "dialogs/D213_Page.h"
#include "dialogs/D214_Page.h"
#include "dialogs/D521_Dialog.h"
#include "dialogs/D5211_Page.h"
#include "dialogs/D5212_Page.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/EditFName.h"
#include "dialogs/ListBoxExt.h"
#include "model/KSX.h"
#include "tools/screens/Scene.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTabWidget>
#include <cstdio>

namespace {

constexpr int kInsertCondition = 32843; // 挿入 → 条件文を挿入
constexpr int kSave = 57603;            // ファイル → 上書き保存

// Gives null when no descendant has both this object name and this type. Most callers dereference
// the result at once, so the names must match those of the form views and dialogs.
template <class T> T* Child(QWidget& parent, const char* name) { return parent.findChild<T*>(QString::fromLatin1(name)); }

// Keys as the keyboard gives them: each character a key press with its text, a line break Enter.
void Type(QWidget& widget, const QString& text)
{
    widget.setFocus();
    for (const QChar c : text) {
        const bool enter = c == u'\n';
        // Ordinary characters carry key code 0 and only their text, so they reach handlers that
        // insert event text but match no key code. For "★\n" the widget gets ★ with key 0, then
        // Key_Return with "\r".
        const int key = enter ? Qt::Key_Return : 0;
        const QString typed = enter ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        // sendEvent() delivers before it returns and takes no ownership, which is why both events
        // can live on the stack.
        QApplication::sendEvent(&widget, &press);
        QApplication::sendEvent(&widget, &release);
    }
    SettleEvents(50);
}

// A line edit emptied as Ctrl+A, Delete would, then typed into.
void Retype(QLineEdit& edit, const QString& text)
{
    // Going through editing and key events, rather than setText(), lets the edit emit textEdited()
    // as it does for an operator.
    edit.selectAll();
    edit.del();
    Type(edit, text);
}

// An entry of a drop-down list chosen as the mouse chooses it.
bool Choose(QComboBox& box, const QString& text)
{
    // findText() matches the whole text by default and gives -1 when the entry is absent; the box
    // is then left as it was.
    const int index = box.findText(text);
    if (index < 0)
        return false;
    box.setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // it is emitted by hand for handlers connected to it.
    emit box.activated(index);
    SettleEvents(50);
    return true;
}

// Makes the entry with exactly this text the current and selected one. False means that no entry
// matched, and the list's selection is then untouched.
bool Pick(QListWidget& list, const QString& text)
{
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    // Clearing first keeps an earlier pick from staying selected beside the new one in a list that
    // allows several.
    list.clearSelection();
    list.setCurrentItem(found.front());
    found.front()->setSelected(true);
    return true;
}

// The next file chooser takes this file with this encoding.
void ChooseFile(const QString& path, const QString& encoding)
{
    // Path and encoding are captured by value because the script runs after this function has
    // returned. Call it before the click that opens the chooser.
    CDialogRunner::Push([path, encoding](QDialog& d) {
        // An empty encoding leaves the list alone; Save() passes one.
        if (auto* list = d.findChild<QComboBox*>(QStringLiteral("c1020")); list && !encoding.isEmpty())
            list->setCurrentIndex(list->findText(encoding));
        // The cast is unchecked, so the dialog that meets this script has to be a QFileDialog.
        // Keep the order of pushes in step with the order in which dialogs open.
        static_cast<QFileDialog&>(d).selectFile(path);
        SettleEvents(100);
        d.accept();
    });
}

} // namespace

// The result is 1 in every case. Step methods return it as their failure code, while bool methods
// write Fail(...) == 0, which is a short way to report and return false.
int CGuideWalk::Fail(const QString& what)
{
    std::fprintf(stderr, "screens --walk: %s\n", qPrintable(what));
    ++m_nFailures;
    return 1;
}

// Callers ignore the result: a picture that cannot be written is counted by Fail(), but the walk
// goes on.
bool CGuideWalk::Shoot(QWidget& widget, const QString& step)
{
    widget.raise();
    SettleEvents(400);
    // The counter is shared with ShootWindow(), so files sort in the order of the walk. A full
    // walk runs from walk-01-input.png to walk-11-batch-done.png; a failed write still uses up its
    // number.
    const QString file = QStringLiteral("walk-%1-%2.png").arg(++m_nShot, 2, 10, QLatin1Char('0')).arg(step);
    if (!widget.grab().save(QDir(m_out).filePath(file)))
        return Fail(QStringLiteral("cannot write %1").arg(file)) == 0;
    // Reached only after a successful save, so the index lists no picture that could not be
    // written.
    m_index.append(QStringList{file, step, QString::fromLatin1(widget.metaObject()->className())}.join(u'\t'));
    return true;
}

// Grabbing the frame alone would lose the palette, which is a window of its own, so a visible
// palette is painted over the frame's picture at its place on the screen.
bool CGuideWalk::ShootWindow(const QString& step)
{
    SettleEvents(400);
    QPixmap picture = m_frame.grab();
    CD521_Dialog* palette = m_frame.GetPalette();
    if (palette && palette->isVisible()) {
        // The tool window's frame is the desktop's: its content is drawn where the screen shows
        // it, under a title bar of its own.
        QPainter painter(&picture);
        const QPoint at = m_frame.mapFromGlobal(palette->mapToGlobal(QPoint(0, 0)));
        const int bar = palette->fontMetrics().height() + 8;
        // The bar lies above the content, not over it. With a font height of 16 the bar is 24
        // high, so content starting at y = 230 has its title from 206 to 229.
        const QRect title(at.x(), at.y() - bar, palette->width(), bar);
        painter.fillRect(title, palette->palette().color(QPalette::Highlight));
        painter.setPen(palette->palette().color(QPalette::HighlightedText));
        painter.drawText(title.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, palette->windowTitle());
        painter.drawPixmap(at, palette->grab());
        painter.setPen(palette->palette().color(QPalette::Dark));
        // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height;
        // the adjustment keeps the outline on the edge of title and content.
        painter.drawRect(title.united(QRect(at, palette->size())).adjusted(0, 0, -1, -1));
    }
    // The painter's scope has ended with the block above, so painting on the picture is finished
    // before it is saved.
    const QString file = QStringLiteral("walk-%1-%2.png").arg(++m_nShot, 2, 10, QLatin1Char('0')).arg(step);
    if (!picture.save(QDir(m_out).filePath(file)))
        return Fail(QStringLiteral("cannot write %1").arg(file)) == 0;
    m_index.append(QStringList{file, step, QStringLiteral("CMainFrame")}.join(u'\t'));
    return true;
}

// Selects the tree item of that label, as a click on it does.
bool CGuideWalk::Show(const QString& label)
{
    CTreeProcessView* tree = m_frame.GetTreeView();
    // Labels need not be unique and the first match wins. Finding a new item by its default name,
    // as Condition() and Statement() do, relies on no earlier item having that name.
    const QList<QTreeWidgetItem*> found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return Fail(QStringLiteral("no tree item %1").arg(label)) == 0;
    tree->setFocus();
    tree->scrollToItem(found.front());
    tree->setCurrentItem(found.front());
    SettleEvents(200);
    // True promises that a form view exists, which is why the steps dereference GetFormView()
    // right after a successful Show().
    return m_frame.GetFormView() != nullptr;
}

// 適用 on the shown view, as the guide's step says, before its picture: the tree then shows the
// item under its new name, and 適用 is greyed until the next edit.
bool CGuideWalk::ApplyShown(QWidget& view, const char* applyButton, const QString& name)
{
    auto* apply = Child<QAbstractButton>(view, applyButton);
    apply->click();
    SettleEvents(200);
    // The current item is asked for after the click, so the label compared is the one the tree
    // shows once 適用 has been handled. The caller must have typed the same name into the view.
    QTreeWidgetItem* current = m_frame.GetTreeView()->currentItem();
    if (!current || current->text(0) != name || apply->isEnabled())
        return Fail(QStringLiteral("after 適用 the tree shows 「%1」 and 適用 is %2, not 「%3」 and greyed")
                        .arg(current ? current->text(0) : QString(), apply->isEnabled() ? QStringLiteral("on") : QStringLiteral("greyed"), name)) == 0;
    return true;
}

// 入力ファイル: comma-separated, titles in line 1, data from line 2, the Shift-JIS file, 適用.
int CGuideWalk::InputFile()
{
    if (!Show(QStringLiteral("入力ファイル")))
        return 1;
    QWidget& view = *m_frame.GetFormView();
    Child<QAbstractButton>(view, "c1000")->click();
    Retype(*Child<QLineEdit>(view, "c1009"), QStringLiteral("1"));
    Retype(*Child<QLineEdit>(view, "c1010"), QStringLiteral("2"));
    ChooseFile(m_paths.input, QStringLiteral("シフトJIS"));
    Child<QAbstractButton>(view, "c1016")->click();
    SettleEvents(300);
    // Taken before 適用, so the picture shows the view as filled in and not yet applied.
    ShootWindow(QStringLiteral("input"));
    Child<QAbstractButton>(view, "c1019")->click();
    SettleEvents(200);
    // The column definitions are the proof that the file was read. The message lists the dialogs
    // that ran, because an unexpected one may explain why none arrived.
    if (m_frame.Document()->m_pFileProcess->m_pFldFormat->m_aOrder.empty())
        return Fail(QStringLiteral("適用 took no columns from the input file (dialogs run: %1)")
                        .arg(CDialogRunner::Ran().join(QStringLiteral(", "))));
    return 0;
}

// 処理内容一覧 → 追加: the name, 価格 through ＞追加＞, the price table, the suffix 円; OK, 適用.
int CGuideWalk::ProcessedColumn()
{
    if (!Show(QStringLiteral("処理内容一覧")))
        return 1;
    QWidget& view = *m_frame.GetFormView();
    bool filled = false;
    // The script captures locals by reference, so it has to run before this method returns; the
    // click on c1048 below opens its dialog.
    CDialogRunner::Push([&](QDialog& d) {
        auto* dlg = qobject_cast<CD210_Dialog*>(&d);
        // With another dialog, or when 価格 is not listed, the script returns early, filled stays
        // false and the check after the click reports it.
        if (!dlg)
            return;
        SettleEvents(200);
        auto* tabs = Child<QTabWidget>(d, "c1031");
        Retype(*Child<QLineEdit>(d, "c1217"), QStringLiteral("価格表示"));
        tabs->setCurrentIndex(CD210_Dialog::kCompoundPage);
        if (!Pick(*Child<QListWidget>(dlg->Page211(), "c1130"), QStringLiteral("価格")))
            return;
        Child<QAbstractButton>(dlg->Page211(), "c1220")->click();
        Shoot(d, QStringLiteral("column-inputs"));
        tabs->setCurrentIndex(CD210_Dialog::kTablePage);
        // Queued from inside the running script, because the chooser is opened by the next click
        // while the column dialog is still open.
        ChooseFile(m_paths.table, QStringLiteral("シフトJIS"));
        Child<QAbstractButton>(dlg->Page213(), "c1220")->click();
        Shoot(d, QStringLiteral("column-table"));
        tabs->setCurrentIndex(CD210_Dialog::kWordPage);
        Type(*Child<QPlainTextEdit>(dlg->Page214(), "c1247"), QStringLiteral("円"));
        Shoot(d, QStringLiteral("column-suffix"));
        // Set only after all the pages were filled, and before OK is clicked.
        filled = true;
        Child<QAbstractButton>(d, "c1")->click();
    });
    Child<QAbstractButton>(view, "c1048")->click();
    SettleEvents(300);
    // The dialog's OK must change only the view's list. A negative index means that the document
    // does not know the column yet; after 適用 the same query has to give 0 or more.
    if (!filled || m_frame.Document()->m_pTextProcess->GetNewFieldIndex(QStringLiteral("価格表示")) >= 0)
        return Fail(QStringLiteral("the column dialog was not filled, or the column is there before 適用"));
    ShootWindow(QStringLiteral("column-list"));
    Child<QAbstractButton>(view, "c1050")->click();
    SettleEvents(200);
    if (m_frame.Document()->m_pTextProcess->GetNewFieldIndex(QStringLiteral("価格表示")) < 0)
        return Fail(QStringLiteral("適用 did not make the processed column"));
    return 0;
}

// スタイル処理, 挿入 → 条件文を挿入; its name, 追加 of the comparison 価格 の数字が 3000 以上; 適用.
int CGuideWalk::Condition()
{
    if (!Show(QStringLiteral("スタイル処理")))
        return 1;
    // The pane is set and the commands are updated for the item just selected, before the action's
    // enabled state is read; otherwise that state could belong to an earlier selection.
    m_frame.GetCommandRouter()->SetActivePane(1);
    m_frame.UpdateCommands();
    QAction* insert = m_frame.GetCommandRouter()->Action(kInsertCondition);
    if (!insert || !insert->isEnabled())
        return Fail(QStringLiteral("条件文を挿入 is not enabled on スタイル処理"));
    insert->trigger();
    SettleEvents(300);
    ShootWindow(QStringLiteral("condition-inserted"));
    // The inserted condition is found by its default name, 無条件; ApplyShown() later expects the
    // tree to show the new one.
    if (!Show(QStringLiteral("無条件")))
        return 1;
    QWidget& view = *m_frame.GetFormView();
    Retype(*Child<QLineEdit>(view, "c1153"), QStringLiteral("高額商品"));
    bool filled = false;
    CDialogRunner::Push([&](QDialog& d) {
        SettleEvents(200);
        auto* value = Child<QLineEdit>(d, "c1351");
        // The chain stops at the first entry that is missing, and the later lists are then left
        // alone.
        filled = Choose(*Child<QComboBox>(d, "c1289"), QStringLiteral("価格")) &&
                 Choose(*Child<QComboBox>(d, "c1290"), QStringLiteral("の数字が")) &&
                 Choose(*Child<QComboBox>(d, "c1291"), QStringLiteral("【特定数値】"));
        Retype(*value, QStringLiteral("3000"));
        // Joined to the earlier result, so a miss in one of the first three lists is not hidden by
        // a hit here.
        filled = filled && Choose(*Child<QComboBox>(d, "c1292"), QStringLiteral("以上"));
        Shoot(d, QStringLiteral("comparison"));
        // OK is clicked even after a miss, so the dialog does not hold up the walk; filled carries
        // the verdict to the check below.
        Child<QAbstractButton>(d, "c1")->click();
    });
    Child<QAbstractButton>(view, "c1063")->click();
    SettleEvents(200);
    if (!filled)
        return Fail(QStringLiteral("the comparison dialog did not offer 価格 の数字が 【特定数値】 以上"));
    if (!ApplyShown(view, "c1065", QStringLiteral("高額商品")))
        return 1;
    ShootWindow(QStringLiteral("condition"));
    return 0;
}

// 無題 under the condition: its name and its text, the column names from the palette; 適用.
int CGuideWalk::Statement()
{
    if (!Show(QStringLiteral("無題")))
        return 1;
    QWidget& view = *m_frame.GetFormView();
    Retype(*Child<QLineEdit>(view, "c1147"), QStringLiteral("高額商品の行"));
    auto* editor = Child<QPlainTextEdit>(view, "c1197");
    Child<QAbstractButton>(view, "c1141")->click();
    SettleEvents(300);
    CD521_Dialog* palette = m_frame.GetPalette();
    if (!palette || !palette->isVisible())
        return Fail(QStringLiteral("列名パレット did not open the palette"));
    // The page index and the list must belong together: 0 goes with InputPage() and 1 with
    // ProcessedPage(). The list is picked from before c1305 is clicked, since the button takes no
    // name itself.
    auto insert = [&](int page, CListBoxExt* list, const QString& name) {
        Child<QTabWidget>(*palette, "c1032")->setCurrentIndex(page);
        if (!Pick(*list, name))
            return false;
        Child<QAbstractButton>(*palette, "c1305")->click();
        SettleEvents(100);
        return true;
    };
    // Where a desktop puts a new tool window: over the right of the statement, below its name.
    palette->move(m_frame.mapToGlobal(QPoint(m_frame.width() - palette->width() - 24, 230)));
    editor->setFocus();
    if (!insert(0, palette->InputPage()->List(), QStringLiteral("商品名")))
        return Fail(QStringLiteral("the palette does not list 商品名"));
    Type(*editor, QStringLiteral("　"));
    if (!insert(1, palette->ProcessedPage()->List(), QStringLiteral("価格表示")))
        return Fail(QStringLiteral("the palette does not list 価格表示"));
    // The star is the mark that TestRun() counts: the statement holds one, so three records at
    // 3000 or more give three stars.
    Type(*editor, QStringLiteral("★\n"));
    if (!ApplyShown(view, "c1142", QStringLiteral("高額商品の行")))
        return 1;
    ShootWindow(QStringLiteral("statement"));
    // ShootWindow() paints a visible palette into its picture, so it is hidden before the batch
    // step is photographed.
    palette->hide();
    return 0;
}

// テスト実行 on the new style sheet, as the guide's chapter on running tells: with the sample DB's
// three boxes on, as a new style sheet has them, 実行 says that there is no sample DB yet (1111);
// with them off, the input's records 1-24 give the test's tagged text the batch run's three lines.
int CGuideWalk::TestRun()
{
    if (!Show(QStringLiteral("テスト実行")))
        return 1;
    QWidget& view = *m_frame.GetFormView();
    Retype(*Child<QLineEdit>(view, "c1174"), QStringLiteral("1-24"));
    QString said;
    // Any dialog is accepted, but only a message box leaves its text; otherwise said stays empty
    // and does not match the expected message.
    CDialogRunner::Push([&](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            said = box->text();
        d.accept();
    });
    Child<QAbstractButton>(view, "c1068")->click();
    SettleEvents(300);
    // Carriage returns are dropped on both sides, so "\r\n" and "\n" compare as equal line breaks.
    if (said.remove(u'\r') != CStringTable::Load(1111).remove(u'\r'))
        return Fail(QStringLiteral("テスト実行 without a sample DB said 「%1」").arg(said));
    // A click toggles a box, so this turns the three off only because they start out on.
    for (const char* sample : {"c1171", "c1016", "c1017"})
        Child<QAbstractButton>(view, sample)->click();
    const QString text = Child<CEditFName>(view, "c1194")->GetPathName();
    // Removing an earlier result first means that the file opened below can only come from this
    // run.
    QFile::remove(text);
    Child<QAbstractButton>(view, "c1068")->click();
    SettleEvents(500);
    QFile written(text);
    if (!written.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("テスト実行 wrote no %1").arg(text));
    const QString lines = QStringDecoder(QStringDecoder::Utf16)(written.readAll());
    if (lines.count(u'★') != 3)
        return Fail(QStringLiteral("テスト実行 wrote 「%1」, not the three lines of 高額商品").arg(lines));
    return 0;
}

// 一括実行: the tagged text on, its file through 参照, 実行.
int CGuideWalk::BatchRun()
{
    if (!Show(QStringLiteral("一括実行")))
        return 1;
    QWidget& view = *m_frame.GetFormView();
    Child<QAbstractButton>(view, "c1201")->click();
    ChooseFile(m_paths.text, QStringLiteral("シフトJIS"));
    Child<QAbstractButton>(view, "c1188")->click();
    SettleEvents(200);
    ShootWindow(QStringLiteral("batch"));
    // The old file goes after it was chosen and before 実行, so the isFile() check below cannot pass
    // on a leftover.
    QFile::remove(m_paths.text);
    // Turns true only if a dialog met the script, which is how a run that ends without showing its
    // totals is noticed.
    bool done = false;
    CDialogRunner::Push([&](QDialog& d) { // ZWT:組版テキスト一括生成終了, the run's totals
        done = true;
        Shoot(d, QStringLiteral("batch-done"));
        Child<QAbstractButton>(d, "c2")->click();
    });
    Child<QAbstractButton>(view, "c1196")->click();
    SettleEvents(500);
    if (!done)
        return Fail(QStringLiteral("実行 showed no end of the run"));
    if (!QFileInfo(m_paths.text).isFile())
        return Fail(QStringLiteral("実行 wrote no %1").arg(m_paths.text));
    return 0;
}

// 上書き保存 of a new style sheet asks for its name.
int CGuideWalk::Save()
{
    ChooseFile(m_paths.styleSheet, QString());
    m_frame.GetCommandRouter()->Action(kSave)->trigger();
    SettleEvents(300);
    const CKSX* doc = m_frame.Document();
    // Comparing QFileInfo objects compares the files meant, not the spelling of the paths. The
    // modified flag must be cleared as well, so taking over the name alone is not enough.
    if (QFileInfo(doc->GetPathName()) != QFileInfo(m_paths.styleSheet) || doc->m_bModified)
        return Fail(QStringLiteral("the style sheet was not saved as %1").arg(m_paths.styleSheet));
    return 0;
}

int CGuideWalk::Run()
{
    // Starts the runner afresh, so that the count of pending scripts below concerns this walk
    // only.
    CDialogRunner::Reset();
    for (int (CGuideWalk::*step)() : {&CGuideWalk::InputFile, &CGuideWalk::ProcessedColumn, &CGuideWalk::Condition,
                                      &CGuideWalk::Statement, &CGuideWalk::TestRun, &CGuideWalk::BatchRun, &CGuideWalk::Save}) {
        // Later steps need what the earlier ones made, so the first step that returns nonzero ends
        // the walk. Its unused scripts may then be counted as a further failure.
        if ((this->*step)() != 0)
            break;
    }
    // The caller reports the dialogs that appeared unasked.
    if (CDialogRunner::PendingScripts() != 0)
        Fail(QStringLiteral("%1 dialog scripts were not used").arg(CDialogRunner::PendingScripts()));
    return m_nFailures;
}
