#pragma once
// The command vocabulary of the main window: one QAction per command id (object name
// "command<id>", the id in data()), shared by the menu bar, the flow's context menu and the
// toolbar. A triggered command goes to the active pane (the tree or the form view, whichever
// last held the keyboard focus), then to the frame, then to the application; the first target
// that handles the id gets it. A command that no target on that route handles is disabled, and
// so is one whose handler says so. UpdateActions() applies this to every action; it runs whenever
// the focus moves in the tree or the form view, and the frame calls it whenever the route or a
// state may have changed (a view's selection among them).
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

class CCommandTarget;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    struct Command {
        int id;
        const char16_t* text;     // the menu text, mnemonic included
        const char16_t* prompt;   // status-bar prompt, "\n", tool tip; null when none
        int toolbarImage;         // the image index on toolbar 128; -1 when not on it
    };
    // Every command, in menu order (ids that appear in no menu last).
    static const QList<Command>& Commands();

    CCommandRouter(QWidget* frame, CCommandTarget* frameTarget);

    QAction* Action(int id) const { return m_actions.value(id); }
    QList<int> Ids() const { return m_actions.keys(); }
    void BuildMenuBar(QMenuBar* bar);
    QToolBar* BuildToolBar(QWidget* parent);
    // Menu 203: the edit and insert commands.
    QMenu* BuildContextMenu(QWidget* parent);

    // The panes that can be active and the application's own target.
    void SetTree(QWidget* tree, CCommandTarget* target);
    void SetFormViewPane(QWidget* pane, std::function<CCommandTarget*()> currentView);
    void SetApplicationTarget(CCommandTarget* target) { m_pApp = target; }
    // 0 none, 1 the tree, 2 the form view.
    int ActivePane() const { return m_nActive; }
    void SetActivePane(int pane);

    // The target that would get the command now; null when none handles it.
    CCommandTarget* TargetOf(int id) const;
    void Route(int id);
    void UpdateActions();

private:
    void OnFocusChanged(QWidget* now);

    QPointer<QWidget> m_pFrame;
    CCommandTarget* m_pFrameTarget;
    CCommandTarget* m_pApp = nullptr;
    QPointer<QWidget> m_pTree;
    CCommandTarget* m_pTreeTarget = nullptr;
    QPointer<QWidget> m_pViewPane;
    std::function<CCommandTarget*()> m_currentView;
    int m_nActive = 0;
    QMap<int, QAction*> m_actions;
};
