/*
 * Collects up to five find and replace pairs, a range and a direction, and drives the engine that
 * the frame builds from them. Each edit of a box caches its stored and shown text in members, so
 * Settings() reads no widget. Edits, check boxes and the range set m_bChanged, and the next find
 * or replace all then has the frame build a new engine, while a single replace goes on with the
 * one at hand. Apart from this, the dialog tracks a current box, which receives the palette's
 * names and the commands of the context menu.
 */
#include "dialogs/ReplaceStyleBunDlg.h"

#include "ui_ReplaceStyleBunDlg.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "model/KSX.h"
#include "model/M06_StyleDefinitions.h"
#include "prepare/E01_FindReplaceProc.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrl.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

namespace {
constexpr int kUndo = 57643, kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836, kSelectAll = 57642;

struct EditCommand {
    int id;
    const char16_t* text;
};
// The part after the tab is only displayed beside the command; no shortcut is set on the actions,
// so the keys are left to the box that has the focus.
const EditCommand kMenu204[] = {
    {kUndo, u"元に戻す(&U)\tCtrl+Z"},  {kCut, u"切り取り(&T)\tCtrl+X"},
    {kCopy, u"コピー(&C)\tCtrl+C"},     {kPaste, u"ペースト(&P)\tCtrl+V"},
    {kDelete, u"削除(&D)\tDel"},         {kSelectAll, u"すべて選択(&A)\tCtrl+A"},
};
} // namespace

CReplaceStyleBunDlg::CReplaceStyleBunDlg(CMainFrame* frame)
    : QDialog(frame), m_ui(std::make_unique<Ui::ReplaceStyleBunDlg>()), m_pFrame(frame)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CReplaceStyleBunDlg"));
    setModal(false);
    const int lineHeight = fontMetrics().lineSpacing();
    for (int i = 0; i < kPairs; ++i) {
        for (CStyleEditCtrl* box : {FindBox(i), ReplaceBox(i)}) {
            // Room for two lines, the frame above and below and 8 pixels more: a line spacing of
            // 20 and a frame of 1 give 40 + 2 + 8 = 50.
            box->setFixedHeight(lineHeight * 2 + 2 * box->frameWidth() + 8);
            box->setMinimumWidth(fontMetrics().horizontalAdvance(QString(16, u'字')));
            box->setLineWrapMode(QPlainTextEdit::NoWrap);
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& pos) {
                // The click may fall on a box without the focus, so the clicked box becomes the
                // current one before the commands are enabled for it.
                m_pCurrentBox = box;
                UpdateEditActions();
                m_pEditMenu->popup(box->mapToGlobal(pos));
            });
        }
        connect(FindBox(i), &QPlainTextEdit::textChanged, this, [this, i] { OnBoxChanged(i, true); });
        connect(ReplaceBox(i), &QPlainTextEdit::textChanged, this, [this, i] { OnBoxChanged(i, false); });
        // The form numbers its controls in runs of five: pair 2 has find box c1356, replace box
        // c1361 and check box c1366.
        auto* use = findChild<QCheckBox*>(QStringLiteral("c%1").arg(1364 + i));
        connect(use, &QCheckBox::clicked, this, [this, i](bool checked) { OnUseClicked(i, checked); });
    }
    // clicked is emitted for the user's choice but not by setChecked, so checking c1370 below does
    // not reach OnRange; m_nRange already starts at 1 to match it.
    connect(m_ui->c1370, &QRadioButton::clicked, this, [this] { OnRange(1); });
    connect(m_ui->c1371, &QRadioButton::clicked, this, [this] { OnRange(2); });
    connect(m_ui->c1372, &QRadioButton::clicked, this, [this] { OnRange(3); });
    connect(m_ui->c1373, &QPushButton::clicked, this, [this] { OnFind(false); });
    connect(m_ui->c1374, &QPushButton::clicked, this, [this] { OnFind(true); });
    connect(m_ui->c1375, &QPushButton::clicked, this, &CReplaceStyleBunDlg::OnReplace);
    connect(m_ui->c1376, &QPushButton::clicked, this, &CReplaceStyleBunDlg::OnReplaceAll);
    connect(m_ui->c1377, &QPushButton::clicked, this, &QWidget::hide);
    // The application's signal also reports focus moves in other windows; OnFocusChanged sorts
    // them out.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    BuildEditMenu();
    m_ui->c1370->setChecked(true);
    ApplyTagTemplate();
    UpdateControls();
    // The layout holds the window at its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here, where the Ui class is complete; unique_ptr could not delete the type that the
// header only declares.
CReplaceStyleBunDlg::~CReplaceStyleBunDlg() = default;

bool CReplaceStyleBunDlg::Create()
{
    show();
    raise();
    activateWindow();
    return isVisible();
}

CStyleEditCtrl* CReplaceStyleBunDlg::CurrentBox() const { return m_pCurrentBox.data(); }

CStyleEditCtrl* CReplaceStyleBunDlg::FindBox(int i) const
{
    // The lookup is by object name: a box renamed in the form would still compile but give null
    // here, and the callers use the result without a test.
    return findChild<CStyleEditCtrl*>(QStringLiteral("c%1").arg(1354 + i));
}

CStyleEditCtrl* CReplaceStyleBunDlg::ReplaceBox(int i) const
{
    return findChild<CStyleEditCtrl*>(QStringLiteral("c%1").arg(1359 + i));
}

CFindReplaceSettings CReplaceStyleBunDlg::Settings() const
{
    CFindReplaceSettings settings;
    for (int i = 0; i < kPairs; ++i) {
        // Unticked pairs are left out, so a position in the settings need not be the row: with
        // rows 0 and 2 ticked, row 2 becomes pairs[1].
        if (m_nUse[i] == 1)
            settings.pairs.push_back({m_strFindStored[i], m_strReplaceStored[i], m_strFindShown[i]});
    }
    settings.range = m_nRange;
    settings.down = m_bDown;
    return settings;
}

void CReplaceStyleBunDlg::ApplyTagTemplate()
{
    const CKSX* doc = m_pFrame ? m_pFrame->Document() : nullptr;
    if (doc == nullptr || !doc->m_pStyleDefinitions)
        return;
    // Stands for the column name between the two tags: with "<" and ">" as tags the template is
    // "<%field_name%>".
    const QString placeholder = QStringLiteral("%field_name%");
    const QString tagTemplate =
        doc->m_pStyleDefinitions->GetTagStart() + placeholder + doc->m_pStyleDefinitions->GetTagEnd();
    for (int i = 0; i < kPairs; ++i) {
        FindBox(i)->SetTagTemplate(tagTemplate, placeholder);
        ReplaceBox(i)->SetTagTemplate(tagTemplate, placeholder);
        // The references stay; their stored form follows the new template.
        m_strFindStored[i] = FindBox(i)->GetStyleBunText(false);
        m_strReplaceStored[i] = ReplaceBox(i)->GetStyleBunText(false);
    }
    // An engine built earlier holds stored texts with the former tags, so the next find must get a
    // new one.
    m_bChanged = true;
}

void CReplaceStyleBunDlg::UpdateControls()
{
    bool findable = false;
    for (int i = 0; i < kPairs; ++i) {
        FindBox(i)->setEnabled(m_nUse[i] == 1);
        ReplaceBox(i)->setEnabled(m_nUse[i] == 1);
        // One ticked pair with a non-empty find text is enough for both find buttons; an empty
        // replace text does not matter.
        findable = findable || (m_nUse[i] == 1 && !m_strFindShown[i].isEmpty());
    }
    m_ui->c1373->setEnabled(findable);
    m_ui->c1374->setEnabled(findable);
    // A match found with the former pairs no longer counts, so Replace goes off until a command
    // turns it on again.
    m_ui->c1375->setEnabled(false);
}

void CReplaceStyleBunDlg::OnUseClicked(int pair, bool checked)
{
    m_nUse[pair] = checked ? 1 : 0;
    UpdateControls();
    // Has to follow UpdateControls, because a disabled box does not accept the focus.
    if (checked)
        FindBox(pair)->setFocus(Qt::OtherFocusReason);
    m_bChanged = true;
}

void CReplaceStyleBunDlg::OnBoxChanged(int pair, bool find)
{
    CStyleEditCtrl* box = find ? FindBox(pair) : ReplaceBox(pair);
    (find ? m_strFindStored : m_strReplaceStored)[pair] = box->GetStyleBunText(false);
    (find ? m_strFindShown : m_strReplaceShown)[pair] = box->GetDisplayText();
    UpdateControls();
    m_bChanged = true;
}

void CReplaceStyleBunDlg::OnRange(short range)
{
    // Clicking the range already in force must not count as a change, which would make the next
    // find build a new engine.
    if (range == m_nRange)
        return;
    m_nRange = range;
    m_bChanged = true;
}

void CReplaceStyleBunDlg::OnFocusChanged(QWidget* now)
{
    if (now == nullptr || now->window() != this)
        return; // another window (the palette, the main window): the current box stays
    if (auto* box = qobject_cast<CStyleEditCtrl*>(now)) {
        m_pCurrentBox = box;
        return;
    }
    // Matches c1364 to c1368 (the check boxes) and c1370 to c1377 (the ranges and buttons). Focus
    // on another widget of this window leaves the current box as it is.
    static const QRegularExpression ownControl(QStringLiteral("^c13(6[4-8]|7[0-7])$"));
    if (ownControl.match(now->objectName()).hasMatch())
        m_pCurrentBox = nullptr;
}

void CReplaceStyleBunDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event also comes when the window loses activation; only gaining it may redirect the
    // palette.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_pFrame)
        m_pFrame->SetPaletteInsertTarget(2);
}

void CReplaceStyleBunDlg::InsertFieldName(const QString& name)
{
    if (CStyleEditCtrl* box = m_pCurrentBox.data())
        box->InsertFieldName(name);
}

void CReplaceStyleBunDlg::DisableReplace() { m_ui->c1375->setEnabled(false); }

bool CReplaceStyleBunDlg::StatementViewShown() const
{
    return m_pFrame && m_pFrame->GetLiveView(EFormView::V52) != nullptr;
}

bool CReplaceStyleBunDlg::NotFound()
{
    // The answer is there as soon as the alert is constructed. Any answer but OK closes the search
    // by hiding the dialog.
    CMessageAlert box(this, 342, 341, MessageType::kOkCancel);
    if (box.m_nResult != MessageAnswer::kOk)
        hide();
    return false;
}

void CReplaceStyleBunDlg::OnFind(bool down)
{
    QPushButton* pressed = down ? m_ui->c1374 : m_ui->c1373;
    pressed->setEnabled(false);
    m_bBusy = true;
    if (StatementViewShown()) {
        CE01_FindReplaceProc* proc = m_pFrame->GetFindReplaceProc();
        // A dropped engine (another document opened) is rebuilt too.
        if (m_bChanged || down != m_bDown || proc == nullptr) {
            // Direction and flag are set before the engine is made, since it is built from
            // Settings(): a find up after a find down needs an engine with down false.
            m_bDown = down;
            m_bChanged = false;
            proc = m_pFrame->CreateFindReplaceProc();
        }
        // Zero means a match was found. An engine that could not be made ends in the same message
        // as a search without a match.
        if (proc != nullptr && proc->ExecFind() == 0)
            m_ui->c1375->setEnabled(true);
        else
            NotFound();
    }
    m_bBusy = false;
    pressed->setEnabled(true);
}

void CReplaceStyleBunDlg::OnReplace()
{
    m_ui->c1375->setEnabled(false);
    m_bBusy = true;
    if (StatementViewShown()) {
        CE01_FindReplaceProc* proc = m_pFrame->GetFindReplaceProc();
        // m_bChanged is not asked here: an existing engine is used again, and the flag stays set
        // for the next find.
        if (proc == nullptr)
            proc = m_pFrame->CreateFindReplaceProc();
        if (proc != nullptr && proc->ExecReplace() == 0)
            m_ui->c1375->setEnabled(true);
        else
            NotFound();
    } else {
        // Nothing was replaced without the statement view, so the button gets back the state it
        // had when pressed.
        m_ui->c1375->setEnabled(true);
    }
    m_bBusy = false;
}

void CReplaceStyleBunDlg::OnReplaceAll()
{
    m_ui->c1376->setEnabled(false);
    m_bBusy = true;
    if (StatementViewShown()) {
        CE01_FindReplaceProc* proc = m_pFrame->GetFindReplaceProc();
        // The direction is not compared as in OnFind; a new engine takes m_bDown as the last find
        // left it.
        if (m_bChanged || proc == nullptr) {
            m_bChanged = false;
            proc = m_pFrame->CreateFindReplaceProc();
        }
        if (proc != nullptr && proc->ExecReplaceAll() == 0)
            CMessageAlert(this, 344, 343, MessageType::kInformation, QString::number(proc->GetReplaceCount()));
        else
            NotFound();
    }
    m_bBusy = false;
    m_ui->c1376->setEnabled(true);
}

// ---- editing commands on the current box ----

void CReplaceStyleBunDlg::BuildEditMenu()
{
    m_pEditMenu = new QMenu(this);
    m_pEditMenu->setObjectName(QStringLiteral("menu204"));
    for (const EditCommand& c : kMenu204) {
        auto* action = m_pEditMenu->addAction(QString::fromUtf16(c.text));
        // EditAction finds the action again by this name.
        action->setObjectName(QStringLiteral("command%1").arg(c.id));
        action->setData(c.id);
        const int id = c.id;
        connect(action, &QAction::triggered, this, [this, id] { OnEditCommand(id); });
    }
    // The context menu handler updates the commands itself; this covers a menu that is opened
    // through EditMenu().
    connect(m_pEditMenu, &QMenu::aboutToShow, this, &CReplaceStyleBunDlg::UpdateEditActions);
}

QAction* CReplaceStyleBunDlg::EditAction(int id) const
{
    return m_pEditMenu->findChild<QAction*>(QStringLiteral("command%1").arg(id));
}

void CReplaceStyleBunDlg::UpdateEditActions()
{
    const CStyleEditCtrl* box = m_pCurrentBox.data();
    const bool selection = box != nullptr && box->textCursor().hasSelection();
    EditAction(kUndo)->setEnabled(box != nullptr && box->document()->isUndoAvailable());
    EditAction(kCut)->setEnabled(selection);
    EditAction(kCopy)->setEnabled(selection);
    // These need only a current box; the clipboard is not examined for Paste.
    for (int id : {kPaste, kDelete, kSelectAll})
        EditAction(id)->setEnabled(box != nullptr);
}

void CReplaceStyleBunDlg::OnEditCommand(int id)
{
    CStyleEditCtrl* box = m_pCurrentBox.data();
    if (box == nullptr)
        return;
    switch (id) {
    case kUndo:
        if (box->document()->isUndoAvailable())
            box->undo();
        break;
    case kCut: box->CutText(); break; // nothing when the selection touches a reference
    case kCopy: box->CopyText(); break;
    case kPaste: box->PasteText(); break;
    case kDelete: { // the box's own reference-aware deletion
        // sendEvent delivers before it returns, so the event can live on the stack; a posted event
        // would have to be on the heap.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &key);
        break;
    }
    case kSelectAll: box->selectAll(); break;
    default: break;
    }
}
