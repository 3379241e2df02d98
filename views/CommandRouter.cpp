/*
 * Builds one QAction for each entry of the command table and hangs these same actions into the
 * menu bar, the toolbar and the context menu, so a state set once shows in all three. Triggering
 * an action runs Route(), which finds a target through TargetOf(), asks it whether the command is
 * enabled and only then executes it. Which pane heads that search depends on m_nActive, kept up to
 * date by the application's focus signal or set by SetActivePane(). UpdateActions() asks the same
 * targets again and writes the enabled and checked states back. The panes and the application
 * target are supplied after construction; until then those places on the route are empty and are
 * skipped.
 */
#include "views/CommandRouter.h"

#include "views/CommandTarget.h"
#include "views/Icons.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {
constexpr int kSeparator = 0;

struct Popup {
    const char16_t* title;
    QList<int> ids; // 0 = separator; negative = the options submenu
};

// Each positive id in this table needs an entry in Commands(), because Action() returns null for
// an id it does not know.
const QList<Popup>& MenuBar128()
{
    static const QList<Popup> menus{
        {u"ファイル(&F)", {57600, 57601, 57603, 57604, kSeparator, 32831, kSeparator, 57616, kSeparator, 57665}},
        {u"編集(&E)", {57643, kSeparator, 57635, 57634, 57637, kSeparator, 32835, 32836, kSeparator, 57641, kSeparator,
                        32838, 32839}},
        {u"表示(&V)", {32806, kSeparator, 59392, 59393}},
        {u"挿入(&I)", {32840, 32841, kSeparator, 32842, 32843, kSeparator, 32844, 32845}},
        {u"処理(&P)", {32847, 32848, 32849, kSeparator, 32850, 32851, kSeparator, 32852, 32853, kSeparator, 32884,
                        kSeparator, 32855, 32856}},
        {u"オプション(&O)", {-1}},
        {u"ヘルプ(&H)", {32873, 32886, kSeparator, 57664}},
    };
    return menus;
}
// These fill the submenu that the entry -1 in MenuBar128() stands for.
const QList<int> kOptions{32858, 32859, 32860, 32861};
// No separators here: BuildContextMenu() hands every entry straight to Action(), which would
// return null for kSeparator.
const QList<int> kMenu203{57643, 57635, 57634, 57637, 32835, 32836, 57641, 32838, 32839,
                          32840, 32841, 32842, 32843, 32844, 32845};
// Apart from the separators, the order follows the toolbarImage values 0 to 12 in Commands(). An
// id added here with -1 there would get a button without an icon.
const QList<int> kToolbar128{57600, 57601, 57603, kSeparator, 57635, 57634, 57637, kSeparator, 57641, kSeparator,
                             57643, kSeparator, 32838, 32839, kSeparator, 32841, 32843, 32845};

// The first sequence is the one Qt shows beside the menu text; the others work as well but stay
// invisible. An empty list means the command has no keys.
QList<QKeySequence> KeysOf(int id)
{
    switch (id) {
    case 57634: return {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)};
    case 57635: return {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)};
    case 32836: return {QKeySequence(Qt::Key_Delete)};
    case 57637: return {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)};
    case 57643: return {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)};
    case 57600: return {QKeySequence(Qt::CTRL | Qt::Key_N)};
    case 57601: return {QKeySequence(Qt::CTRL | Qt::Key_O)};
    case 57603: return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    case 57680: return {QKeySequence(Qt::Key_F6)};
    case 57681: return {QKeySequence(Qt::SHIFT | Qt::Key_F6)};
    case 57641: return {QKeySequence(Qt::CTRL | Qt::Key_H)};
    default: return {};
    }
}

// isAncestorOf() is false for the widget itself, hence the separate comparison. It also stops at
// window borders, so a dialog opened from a pane does not count as inside it. A null on either
// side gives false.
bool IsInside(const QWidget* w, const QWidget* container)
{
    return w && container && (w == container || container->isAncestorOf(w));
}
} // namespace

const QList<CCommandRouter::Command>& CCommandRouter::Commands()
{
    static const QList<Command> commands{
        {57600, u"新規(&N)", u"新規KSX（ケルバランスタイルシート）ファイルを作成する\n新規", 0},
        {57601, u"開く(&O)...", u"KSX（ケルバランスタイルシート）ファイルを開く\n開く", 1},
        {57603, u"上書き保存(&S)", u"作業中のKSX（ケルバランスタイルシート）ファイルを上書きして保存\n上書き保存", 2},
        {57604, u"名前を付けて保存(&A)...", nullptr, -1},
        {32831, u"ファイル収集(&B)...", nullptr, -1},
        {57616, u"最近開いたファイル(&R)", u"指定のファイルを開く", -1},
        {57665, u"終了(&X)", u"アプリケーションを終了し、ファイルの保存を指示\n終了", -1},
        {57643, u"元に戻す(&U)", u"直前に行った動作を元に戻す\n元に戻す", 7},
        {57635, u"切り取り(&T)", u"選択範囲を切り取ってクリップボードに保存\n切り取り", 3},
        {57634, u"コピー(&C)", u"選択範囲をコピーしてクリップボードに保存\nコピー", 4},
        {57637, u"ペースト(&P)", u"クリップボードの内容をペースト\nペースト", 5},
        {32835, u"ショートカットの作成(&S)", u"ショートカットを作成する\nショートカットの作成", -1},
        {32836, u"削除(&D)", u"削除する\n削除", -1},
        {57641, u"置換(&R)", u"置換ダイアログを開く\n置換ダイアログを開く", 6},
        {32838, u"上へ(&B)", u"上へ移動します\n上へ", 8},
        {32839, u"下へ(&N)", u"下へ\n下へ", 9},
        {32806, u"列名パレット(&P)...", nullptr, -1},
        {59392, u"ツール バー(&T)", u"ツール バーの 表示/非表示\nツール バーの表示切り替え", -1},
        {59393, u"ステータス バー(&S)", u"ステータス バーの 表示/非表示\nステータス バーの表示切り替え", -1},
        {32840, u"前に分岐処理を挿入(&B)", nullptr, -1},
        {32841, u"分岐処理を挿入(&C)", u"分岐処理を挿入\n分岐処理を挿入", 10},
        {32842, u"前に条件文を挿入(&J)", nullptr, -1},
        {32843, u"条件文を挿入(&K)", u"条件文を挿入\n条件文を挿入", 11},
        {32844, u"前にスタイル文を挿入(&S)", nullptr, -1},
        {32845, u"スタイル文を挿入(&T)", u"スタイル文を挿入\nスタイル文を挿入", 12},
        {32847, u"入力ファイル(&F)...", nullptr, -1},
        {32848, u"サンプル作成(&D)...", nullptr, -1},
        {32849, u"スタイル文自動生成(&M)...", nullptr, -1},
        {32850, u"行抽出(&X)...", nullptr, -1},
        {32851, u"ソート(&O)...", nullptr, -1},
        {32852, u"列データ加工処理 - 処理内容一覧(&P)...", nullptr, -1},
        {32853, u"列データ加工処理 - 全列テスト(&T)...", nullptr, -1},
        {32884, u"スタイル処理(&S)...", nullptr, -1},
        {32855, u"テスト実行(&X)...", nullptr, -1},
        {32856, u"一括実行(&B)...", nullptr, -1},
        {32858, u"外部ソフト(&L)...", nullptr, -1},
        {32859, u"名称ルール(&B)...", nullptr, -1},
        {32860, u"中間ファイル(&C)...", nullptr, -1},
        {32861, u"その他(&X)...", nullptr, -1},
        {32873, u"ユーザーズガイド(&U)...", u"ZWT ユーザーズガイドを表示します。\nユーザーズガイド", -1},
        {32886, u"リファレンス(&R)...", u"ZWT リファレンスを表示します。\nリファレンス", -1},
        {57664, u"バージョン情報(&V)...", u"プログラム情報、バージョン、著作権を表示します。\nバージョン情報", -1},
        // No menu item: keys, and commands reached by id only.
        {57680, u"次のペイン", u"次のウィンドウに切り替える\n次のペイン", -1},
        {57681, u"前のペイン", u"前のウィンドウに切り替える\n前のペイン", -1},
        {32832, u"テンプレート作成", nullptr, -1},
        {32833, u"テスト実行", nullptr, -1},
        {32834, u"一括実行", nullptr, -1},
    };
    return commands;
}

// The router and its actions are children of the frame, which deletes them; m_actions only refers
// to them. The targets are plain pointers that the router does not own, so they have to stay valid
// as long as commands can be routed.
CCommandRouter::CCommandRouter(QWidget* frame, CCommandTarget* frameTarget)
    : QObject(frame), m_pFrame(frame), m_pFrameTarget(frameTarget)
{
    for (const Command& c : Commands()) {
        auto* action = new QAction(QString::fromUtf16(c.text), frame);
        action->setObjectName(QStringLiteral("command%1").arg(c.id));
        action->setData(c.id);
        const QList<QKeySequence> keys = KeysOf(c.id);
        if (!keys.isEmpty()) {
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            frame->addAction(action); // keys work also for ids without a menu item
        }
        if (c.prompt) {
            const QString prompt = QString::fromUtf16(c.prompt);
            // For 57600 the text before the line break becomes the status tip and 新規 the tool tip.
            // The prompt of 57616 has no break, so all of it is the status tip and Qt derives the
            // tool tip from the menu text.
            const qsizetype tip = prompt.indexOf(u'\n');
            action->setStatusTip(tip < 0 ? prompt : prompt.left(tip));
            if (tip >= 0)
                action->setToolTip(prompt.mid(tip + 1));
        }
        if (c.toolbarImage >= 0)
            action->setIcon(Icons::Toolbar(c.toolbarImage));
        // Only these three show a check mark; UpdateActions() sets it from what the target
        // reports.
        if (c.id == 59392 || c.id == 59393 || c.id == 32806)
            action->setCheckable(true);
        const int id = c.id;
        // Qt flips a checkable action before it emits triggered; the UpdateActions() at the end of
        // Route() puts the target's real state back. setChecked() does not emit triggered, so that
        // refresh cannot start the command again.
        connect(action, &QAction::triggered, this, [this, id] { Route(id); });
        m_actions.insert(c.id, action);
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

void CCommandRouter::BuildMenuBar(QMenuBar* bar)
{
    for (const Popup& p : MenuBar128()) {
        QMenu* menu = bar->addMenu(QString::fromUtf16(p.title));
        for (int id : p.ids) {
            if (id == kSeparator) {
                menu->addSeparator();
            } else if (id < 0) {
                QMenu* options = menu->addMenu(QStringLiteral("オプション設定(&O)"));
                for (int o : kOptions)
                    options->addAction(Action(o));
                // The submenu opens on its own, so it needs its own refresh.
                connect(options, &QMenu::aboutToShow, this, &CCommandRouter::UpdateActions);
            } else {
                menu->addAction(Action(id));
            }
        }
        connect(menu, &QMenu::aboutToShow, this, &CCommandRouter::UpdateActions);
    }
}

// Unlike the menus, the toolbar has no moment of opening at which to refresh, so its buttons are
// only as current as the last UpdateActions() call.
QToolBar* CCommandRouter::BuildToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(QStringLiteral("ツール バー"), parent);
    bar->setObjectName(QStringLiteral("toolBar128"));
    bar->setAccessibleName(QStringLiteral("ツール バー"));
    bar->setIconSize(QSize(16, 16));
    for (int id : kToolbar128) {
        if (id == kSeparator)
            bar->addSeparator();
        else
            bar->addAction(Action(id));
    }
    return bar;
}

QMenu* CCommandRouter::BuildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menu203"));
    for (int id : kMenu203)
        menu->addAction(Action(id));
    connect(menu, &QMenu::aboutToShow, this, &CCommandRouter::UpdateActions);
    return menu;
}

// Does not refresh the actions; the caller has to run UpdateActions() afterwards. The same holds
// for SetFormViewPane().
void CCommandRouter::SetTree(QWidget* tree, CCommandTarget* target)
{
    m_pTree = tree;
    m_pTreeTarget = target;
}

// currentView is called anew for each lookup while the form view is active, so it may return
// another view each time, or null when none is shown.
void CCommandRouter::SetFormViewPane(QWidget* pane, std::function<CCommandTarget*()> currentView)
{
    m_pViewPane = pane;
    m_currentView = std::move(currentView);
}

// Changes only the route, not the keyboard focus. A value other than 1 or 2 leaves just the frame
// and the application on the route.
void CCommandRouter::SetActivePane(int pane)
{
    if (m_nActive == pane)
        return;
    m_nActive = pane;
    UpdateActions();
}

void CCommandRouter::OnFocusChanged(QWidget* now)
{
    // Focus elsewhere (a menu, the palette, another window) keeps the active pane. Within a pane
    // the focused control may change what a command acts on (an edit box's cut and copy).
    const int pane = IsInside(now, m_pTree) ? 1 : IsInside(now, m_pViewPane) ? 2 : 0;
    // Also taken when `now` is null, which Qt passes when the application loses the focus.
    if (pane == 0)
        return;
    m_nActive = pane;
    UpdateActions();
}

CCommandTarget* CCommandRouter::TargetOf(int id) const
{
    QList<CCommandTarget*> route;
    // m_pTree turns null when the tree widget is destroyed, and its target is then no longer used.
    if (m_nActive == 1)
        route.append(m_pTree ? m_pTreeTarget : nullptr);
    else if (m_nActive == 2 && m_currentView)
        route.append(m_currentView());
    route.append(m_pFrameTarget);
    route.append(m_pApp);
    for (CCommandTarget* target : route) {
        // Being disabled does not pass a command on: if the active pane handles the id but refuses
        // it, the frame is not asked.
        if (target && target->HandlesCommand(id))
            return target;
    }
    return nullptr;
}

void CCommandRouter::Route(int id)
{
    if (CCommandTarget* target = TargetOf(id)) {
        bool checked = false;
        // Asked again here because the action's state may be out of date, and because Route() can
        // be called directly with an id. The checked value is not needed.
        if (target->IsCommandEnabled(id, checked))
            target->OnCommand(id);
    }
    UpdateActions();
}

// Looks up a target for every action, so HandlesCommand(), IsCommandEnabled() and the currentView
// function run many times per refresh and should stay cheap.
void CCommandRouter::UpdateActions()
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        CCommandTarget* target = TargetOf(it.key());
        // Starts at false for each action, so a checkable command without a target loses its check
        // mark.
        bool checked = false;
        const bool enabled = target && target->IsCommandEnabled(it.key(), checked);
        it.value()->setEnabled(enabled);
        if (it.value()->isCheckable())
            it.value()->setChecked(checked);
    }
}
