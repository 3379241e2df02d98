#pragma once
// The editing commands of a page's text editors: 元に戻す (Ctrl+Z), 切り取り (Ctrl+X), コピー
// (Ctrl+C), ペースト (Ctrl+V), 削除 (Del) and すべて選択 (Ctrl+A), from the keys anywhere on the
// page and from the editors' context menu. They act on the editor the target function names
// (none: they do nothing). Paste inserts the clipboard's plain text only, as one undo step.
#include <QObject>
#include <functional>

class CStyleEditCtrlEx;
class QMenu;
class QWidget;

class CEditCommands : public QObject {
    Q_OBJECT
public:
    using Target = std::function<CStyleEditCtrlEx*()>;

    CEditCommands(QWidget* page, Target target);
    // The editor gets the commands' context menu.
    void AddEditor(CStyleEditCtrlEx* editor);

    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    // The context menu with its items enabled by the target's state.
    QMenu* MakeMenu(QWidget* parent);

private:
    QWidget* m_pPage;
    Target m_target;
};
