/*
 * Binds six keys and a context menu to the same command methods. Each command asks m_target for
 * the editor at the moment it runs, so the target may change between two calls and may be null.
 * The page is the QObject parent of the commands and of the shortcuts, and they are destroyed with
 * it.
 */
#include "dialogs/EditCommands.h"

#include "views/StyleEditCtrlEx.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>

CEditCommands::CEditCommands(QWidget* page, Target target) : QObject(page), m_pPage(page), m_target(std::move(target))
{
    const std::pair<QKeySequence, void (CEditCommands::*)()> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), &CEditCommands::Undo},  {QKeySequence(Qt::CTRL | Qt::Key_X), &CEditCommands::Cut},
        {QKeySequence(Qt::CTRL | Qt::Key_C), &CEditCommands::Copy},  {QKeySequence(Qt::CTRL | Qt::Key_V), &CEditCommands::Paste},
        {QKeySequence(Qt::Key_Delete), &CEditCommands::Delete},      {QKeySequence(Qt::CTRL | Qt::Key_A), &CEditCommands::SelectAll},
    };
    for (const auto& [key, command] : keys) {
        auto* shortcut = new QShortcut(key, page);
        // Keeps the keys to the page and its child widgets; elsewhere in the window the same keys
        // are left to others.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    }
}

void CEditCommands::AddEditor(CStyleEditCtrlEx* editor)
{
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& at) {
        editor->setFocus(Qt::MouseFocusReason); // a right click makes it the target
        QMenu* menu = MakeMenu(editor);
        // popup() returns at once, so the menu has to outlive this handler; it deletes itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(editor->viewport()->mapToGlobal(at));
    });
}

QMenu* CEditCommands::MakeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // This target only decides which items are enabled. A click asks m_target again through the
    // command.
    CStyleEditCtrlEx* editor = m_target();
    const bool selection = editor != nullptr && editor->textCursor().hasSelection();
    const auto add = [this, menu](const QString& text, void (CEditCommands::*command)(), bool enabled) {
        QAction* action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, command);
    };
    // The part after the tab is shown as the key but registers no shortcut, so it does not compete
    // with the QShortcut made in the constructor.
    add(QStringLiteral("元に戻す(&U)\tCtrl+Z"), &CEditCommands::Undo, editor != nullptr && editor->document()->isUndoAvailable());
    menu->addSeparator();
    add(QStringLiteral("切り取り(&T)\tCtrl+X"), &CEditCommands::Cut, selection);
    add(QStringLiteral("コピー(&C)\tCtrl+C"), &CEditCommands::Copy, selection);
    add(QStringLiteral("ペースト(&P)\tCtrl+V"), &CEditCommands::Paste, true);
    add(QStringLiteral("削除(&D)\tDel"), &CEditCommands::Delete, true);
    menu->addSeparator();
    add(QStringLiteral("すべて選択(&A)\tCtrl+A"), &CEditCommands::SelectAll, true);
    return menu;
}

void CEditCommands::Undo()
{
    if (CStyleEditCtrlEx* editor = m_target())
        editor->undo();
}

void CEditCommands::Cut()
{
    if (CStyleEditCtrlEx* editor = m_target(); editor != nullptr && editor->textCursor().hasSelection())
        editor->CutSelText();
}

void CEditCommands::Copy()
{
    if (CStyleEditCtrlEx* editor = m_target(); editor != nullptr && editor->textCursor().hasSelection())
        editor->CopySelText();
}

void CEditCommands::Paste()
{
    CStyleEditCtrlEx* editor = m_target();
    if (editor == nullptr)
        return;
    const QString text = QApplication::clipboard()->text(); // plain text only, never formatting
    QTextCursor cursor = editor->textCursor();
    // insertText replaces a selection, and the empty format keeps the new text from taking over
    // the formatting at the cursor.
    cursor.insertText(text, QTextCharFormat());
    // textCursor() gave a copy; setting it back puts the editor's cursor behind the pasted text.
    editor->setTextCursor(cursor);
}

void CEditCommands::Delete()
{
    if (CStyleEditCtrlEx* editor = m_target()) {
        // The press goes straight to the editor and skips shortcut matching, so it does not
        // trigger the Delete shortcut again. sendEvent returns after the event is handled, which
        // is why a local event is enough.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
    }
}

void CEditCommands::SelectAll()
{
    if (CStyleEditCtrlEx* editor = m_target())
        editor->selectAll();
}
