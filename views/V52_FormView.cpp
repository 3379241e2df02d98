/*
 * Edits one statement: its name, its text with column references, and the word wrap setting. Load
 * copies the model into members and Fill puts these into the widgets; on apply, Validate checks
 * the name and collects the editor's text, and ApplyToModel writes both back. User edits pass
 * through OnChange, which marks the view as modified and drops the find-and-replace states unless
 * a run is busy. Undo therefore has two levels, the stored states of a run and the editor's own
 * history.
 */
#include "views/V52_FormView.h"

#include "ui_V52_FormView.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "dialogs/ConfirmationDlg.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M09_Initial.h"
#include "views/MainFrm.h"
#include "views/FlowEditor.h"
#include "views/StyleEditCtrlEx.h"
#include "views/TreeProcessView.h"

#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

CV52_FormView::ReferenceLauncher& Launcher()
{
    // One launcher serves all views of the process. It is created on first use and stays empty
    // until SetReferenceLauncher is called.
    static CV52_FormView::ReferenceLauncher launcher;
    return launcher;
}

// Every statement node of the flow (own nodes and shortcuts), in flow order.
void CollectStatements(CM0500_StyleItem* node, std::vector<CM0501_StyleBun*>& out)
{
    // A node goes in before its children. Validate depends on this order when it takes the first
    // node linked to a definition.
    if (CM0501_StyleBun* statement = node->AsStyleBun())
        out.push_back(statement);
    for (CM0500_StyleItem* child : node->GetChildren())
        CollectStatements(child, out);
}

constexpr int kUndo = 57643, kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836;
constexpr int kInsertBranch = 32841, kInsertIf = 32843;

} // namespace

CV52_FormView::CV52_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V52, context, parent), m_ui(std::make_unique<Ui::V52_FormView>()),
      m_nNodeId(context.nodeId)
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    // With the marks "[" and "]" the template is "[%field_name%]".
    if (Document() != nullptr && Document()->m_pStyleDefinitions)
        Editor()->SetTagTemplate(Document()->m_pStyleDefinitions->GetTagStart() + QStringLiteral("%field_name%") +
                                     Document()->m_pStyleDefinitions->GetTagEnd(),
                                 QStringLiteral("%field_name%"));
    // textEdited and clicked report user actions only, so these two need no guard against Fill.
    connect(m_ui->c1147, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_strName = text;
        OnChange();
    });
    connect(m_ui->c1140, &QCheckBox::clicked, this, [this](bool checked) {
        m_nWordWrap = checked ? 1 : 0;
        SetWrapMode();
        OnChange();
    });
    // contentsChanged also fires when the program sets the text; m_bFilling keeps such a fill from
    // counting as an edit.
    connect(Editor()->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_bFilling)
            OnChange();
    });
    connect(Editor(), &QPlainTextEdit::selectionChanged, this, [this] {
        if (CMainFrame* frame = Frame())
            frame->DisableReplace();
    });
    connect(m_ui->c1141, &QPushButton::clicked, this, [this] {
        if (CMainFrame* frame = Frame())
            frame->ShowPalette();
    });
    connect(m_ui->c1142, &QPushButton::clicked, this, &CV52_FormView::OnApply);
    connect(m_ui->c1146, &QPushButton::clicked, this, &CV52_FormView::OnRevert);
    // Keys and focus changes reach the editor itself, but mouse presses go to its viewport, so
    // both need the filter.
    Editor()->installEventFilter(this);
    Editor()->viewport()->installEventFilter(this);
    // Load must come first: SetWrapMode and Fill read the members it sets.
    Load();
    SetWrapMode();
    Fill();
}

CV52_FormView::~CV52_FormView() = default;

CStyleEditCtrlEx* CV52_FormView::Editor() const { return m_ui->c1197; }

void CV52_FormView::SetReferenceLauncher(ReferenceLauncher launcher) { Launcher() = std::move(launcher); }

// Looked up by id at each call, so a node deleted meanwhile gives null and not a dangling pointer.
CM0501_StyleBun* CV52_FormView::Node() const
{
    CKSX* doc = Document();
    if (doc == nullptr || !doc->m_pProcedureFlow)
        return nullptr;
    CM0500_StyleItem* item = doc->m_pProcedureFlow->FindItem(m_nNodeId);
    return item != nullptr ? item->AsStyleBun() : nullptr;
}

// The text belongs to the definition, which several nodes can share; the name is stored on the
// nodes.
CM0602_StyleBun* CV52_FormView::Definition() const
{
    CM0501_StyleBun* node = Node();
    return node != nullptr ? node->GetLink() : nullptr;
}

void CV52_FormView::Load()
{
    CM0501_StyleBun* node = Node();
    CM0602_StyleBun* definition = Definition();
    // Without a document the view wraps.
    m_nWordWrap = Document() != nullptr ? Document()->m_pStyleDefinitions->m_nReturnRight : 1;
    m_strName = m_strAppliedName = node != nullptr ? node->m_strName : QString();
    m_strText = definition != nullptr ? definition->GetText() : QString();
}

// Shows the members and leaves the view unmodified. It is not fit for switching find-and-replace
// states, because outside a run it deletes them.
void CV52_FormView::Fill()
{
    m_bFilling = true;
    m_ui->c1147->setText(m_strName);
    m_ui->c1140->setChecked(m_nWordWrap == 1);
    Editor()->SetStyleBunText(m_strText);
    m_bFilling = false;
    // Filling counts as a change for the find-and-replace states (outside a run they go).
    if (!(Frame() != nullptr && Frame()->IsReplaceBusy()) && Document() != nullptr)
        Document()->m_pStyleDefinitions->DeleteUndoStyleBun();
    SetModified(false);
    UpdateButtons();
}

void CV52_FormView::SetWrapMode()
{
    Editor()->setLineWrapMode(m_nWordWrap == 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// The stored states hold whole texts, so switching to one after this edit would overwrite it; they
// are dropped here. During a run they must stay.
void CV52_FormView::OnChange()
{
    SetModified(true);
    UpdateButtons();
    const bool runBusy = Frame() != nullptr && Frame()->IsReplaceBusy();
    if (!runBusy && Document() != nullptr)
        Document()->m_pStyleDefinitions->DeleteUndoStyleBun();
}

void CV52_FormView::UpdateButtons()
{
    m_ui->c1142->setEnabled(IsModified());
    m_ui->c1146->setEnabled(IsModified());
}

// Returns 0 after taking the name and the editor's text into the members ApplyToModel reads. On
// failure it shows a message, puts the last applied name back into m_strName, leaves m_strText
// alone and returns 1.
int CV52_FormView::Validate()
{
    const auto fail = [this](int textId, const QString& x = QString(), const QString& y = QString()) {
        CMessageAlert(DialogParent(), textId, 155, MessageType::kError, x, y);
        m_strName = m_strAppliedName;
        return 1;
    };
    CKSX* doc = Document();
    if (m_strName.isEmpty())
        return fail(156);
    // A limit of 0 means none. With a limit of 20, a name of 20 characters passes and one of 21
    // gives message 157.
    const int maxLength = doc != nullptr ? doc->m_pInitial->m_MaxLength.GetStyleName() : 0;
    if (maxLength > 0 && m_strName.size() > maxLength)
        return fail(157, m_strName, QString::number(maxLength));
    if (doc != nullptr) {
        std::vector<CM0501_StyleBun*> statements;
        CollectStatements(doc->m_pProcedureFlow.get(), statements);
        CM0602_StyleBun* own = Definition();
        const CM06_StyleDefinitions& definitions = *doc->m_pStyleDefinitions;
        // Names are compared by definition, not by node, because nodes sharing this definition
        // bear the same name and must not clash. The first node linked to another definition
        // stands for the rest, and a definition without a node in the flow blocks no name.
        for (int d = 0; d < definitions.GetStyleBunCount(); ++d) {
            const CM0602_StyleBun* other = definitions.GetStyleBun(d);
            if (other == own)
                continue;
            const auto first = std::find_if(statements.begin(), statements.end(),
                                            [other](const CM0501_StyleBun* s) { return s->GetLink() == other; });
            if (first != statements.end() && (*first)->m_strName == m_strName)
                return fail(158, m_strName);
        }
    }
    // These two names are refused even when no node bears them.
    if (m_strName == QStringLiteral("無題") || m_strName == QStringLiteral("無条件"))
        return fail(266, m_strName);
    m_strAppliedName = m_strName;
    m_strText = Editor()->GetStyleBunText(false);
    return 0;
}

int CV52_FormView::CheckBeforeApply()
{
    if (Validate() == 0)
        return 0;
    // Validate resets only the member, so the field must be brought into line. setText does not
    // fire textEdited, so this does not run OnChange.
    m_ui->c1147->setText(m_strAppliedName);
    return 1;
}

// Needs a successful Validate before it, which sets m_strText and m_strAppliedName.
void CV52_FormView::ApplyToModel()
{
    CKSX* doc = Document();
    CM0602_StyleBun* definition = Definition();
    if (doc == nullptr || definition == nullptr)
        return;
    // The wrap setting is one value for the document's style definitions, not one per statement.
    doc->m_pStyleDefinitions->SetFromView(m_nWordWrap);
    definition->SetFromView(m_strText);
    std::vector<CM0501_StyleBun*> statements;
    CollectStatements(doc->m_pProcedureFlow.get(), statements);
    // The nodes sharing the definition are renamed together; Validate counts on their names being
    // equal.
    for (CM0501_StyleBun* statement : statements)
        if (statement->GetLink() == definition)
            statement->SetFromView(m_strAppliedName);
    if (doc->m_pUndoProcedureFlow)
        doc->m_pUndoProcedureFlow->Clear(); // an undo must never throw the applied edits away
    if (CMainFrame* frame = Frame())
        frame->GetTreeView()->RelabelDefinitionNodes(m_nNodeId);
    UpdateButtons();
}

void CV52_FormView::OnApply()
{
    // Disabled first so that a second click cannot start another apply; UpdateButtons enables it
    // again if the edits are still pending.
    m_ui->c1142->setEnabled(false);
    Apply();
    UpdateButtons();
}

void CV52_FormView::OnRevert()
{
    m_ui->c1146->setEnabled(false);
    if (AskRevert(201, 200)) {
        // Load discards the edited members by reading the model again. When the user declines,
        // they stay and UpdateButtons enables the button again.
        Load();
        SetWrapMode();
        Fill();
    }
    UpdateButtons();
}

// Returns 0 when the caller may go on and 1 when the view must stay, which includes a name that
// fails the check. No leaves the edits unapplied, and `stayOnNo` decides whether the view is kept.
int CV52_FormView::ApplyIfModified(bool ask, bool stayOnNo)
{
    if (!IsModified())
        return 0;
    CKSX* doc = Document();
    CM0916_ShowDialog* showDialog = doc != nullptr ? &doc->m_pInitial->m_ShowDialog : nullptr;
    if (ask && showDialog != nullptr && showDialog->GetConfirmation() == 1) {
        CConfirmationDlg dlg(DialogParent(), showDialog);
        switch (CDialogRunner::Exec(dlg)) {
        case CConfirmationDlg::kYes:
            return Apply() == 0 ? 0 : 1;
        case CConfirmationDlg::kNo:
            return stayOnNo ? 1 : 0;
        case CConfirmationDlg::kCancel:
            return 1;
        default:
            return 0;
        }
    }
    return Apply() == 0 ? 0 : 1;
}

void CV52_FormView::InsertFieldName(const QString& name) { Editor()->InsertFieldName(name); }
void CV52_FormView::SetEditSel(int start, int end) { Editor()->SelectRange(start, end); }

void CV52_FormView::GetEditSel(int& start, int& end) const
{
    const QTextCursor c = Editor()->textCursor();
    start = c.selectionStart();
    end = c.selectionEnd();
}

QString CV52_FormView::GetEditText() const { return Editor()->GetDisplayText(); }

void CV52_FormView::ReplaceSelText(const QString& storedText)
{
    // The start is read before the insertion moves the caret. Afterwards the caret stands behind
    // the new text, so replacing 5 to 8 with four displayed characters selects 5 to 9.
    const int start = Editor()->textCursor().selectionStart();
    Editor()->InsertStyleBunText(storedText);
    Editor()->SelectRange(start, Editor()->textCursor().position());
}

QString CV52_FormView::GetStyleBunText(bool selectionOnly) const { return Editor()->GetStyleBunText(selectionOnly); }

// m_bFilling is not set here, so the new text counts as a change, unlike in Fill. The editor's own
// history is emptied, so its undo cannot go back behind this text.
void CV52_FormView::SetStyleBunText(const QString& storedText, int start, int end)
{
    m_strText = storedText;
    Editor()->SetStyleBunText(storedText);
    Editor()->SelectRange(start, end);
    EmptyUndoBuffer();
}

void CV52_FormView::EmptyUndoBuffer() { Editor()->document()->clearUndoRedoStacks(); }

// Takes the view as it stands, unapplied edits included. SwitchFindReplaceStates puts the same
// values back, so a value added here must be restored there.
CM0602_UndoStyleBun::ViewState CV52_FormView::GetUndoState() const
{
    CM0602_UndoStyleBun::ViewState state;
    state.editorText = GetStyleBunText(false);
    state.nodeId = m_nNodeId;
    state.viewFlag = IsModified() ? 1 : 0;
    state.viewValue = m_nWordWrap;
    state.viewName = m_strName;
    GetEditSel(state.selectionStart, state.selectionEnd);
    return state;
}

bool CV52_FormView::NameHasFocus() const { return m_ui->c1147->hasFocus(); }

bool CV52_FormView::HandlesCommand(int id) const
{
    return id == kUndo || id == kCut || id == kCopy || id == kPaste || id == kDelete || id == kInsertBranch ||
           id == kInsertIf;
}

bool CV52_FormView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    if (id == kInsertBranch || id == kInsertIf) // a split works on the applied statement only
        return !m_ui->c1147->text().isEmpty() && !IsModified();
    return true;
}

// Editing commands go to the name field when it has the focus, otherwise to the editor, whether
// that is focused or not.
void CV52_FormView::OnCommand(int id)
{
    QLineEdit* name = m_ui->c1147;
    const bool inName = NameHasFocus();
    switch (id) {
    case kUndo:
        return OnUndo();
    case kCut:
        return inName ? name->cut() : Editor()->CutText();
    case kCopy:
        return inName ? name->copy() : Editor()->CopyText();
    case kPaste:
        return inName ? name->paste() : Editor()->PasteText();
    case kInsertBranch:
    case kInsertIf:
        return SplitStyleBun(id == kInsertBranch);
    case kDelete: { // the editor's reference-aware deletion, as the key would do it
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(inName ? static_cast<QWidget*>(name) : Editor(), &key);
        return;
    }
    default:
        return;
    }
}

void CV52_FormView::OnUndo()
{
    if (NameHasFocus())
        return m_ui->c1147->undo();
    // The states of a run come before the editor's history. Any later edit deletes them through
    // OnChange, and then the editor's own undo is reached.
    CM0602_StyleBun* definition = Definition();
    if (definition != nullptr && (definition->GetUndo(true) != nullptr || definition->GetUndo(false) != nullptr))
        return SwitchFindReplaceStates();
    Editor()->undo();
}

// Exchanges the texts from before and after a find-and-replace run in all definitions that have a
// state. Definition() must not be null on entry; OnUndo has tested it.
void CV52_FormView::SwitchFindReplaceStates()
{
    CKSX* doc = Document();
    CMainFrame* frame = Frame();
    CTreeProcessView* tree = frame != nullptr ? frame->GetTreeView() : nullptr;
    // This flag and the tree's selection handling are set back at the end. A return added in
    // between would leave both switched over.
    if (frame != nullptr)
        frame->SetReplaceUndoFlag(true);
    if (tree != nullptr)
        tree->m_bSelectionHandling = 0;
    // Picks the side that is not shown now, so a second undo brings the replaced texts back.
    const bool before = !Definition()->IsBeforeShown();
    CM06_StyleDefinitions& definitions = *doc->m_pStyleDefinitions;
    for (int d = 0; d < definitions.GetStyleBunCount(); ++d) {
        CM0602_StyleBun* definition = definitions.GetStyleBun(d);
        const CM0602_UndoStyleBun* state = definition->GetUndo(before);
        if (state == nullptr)
            continue;
        if (state->m_bFromView && tree != nullptr) {
            // A node deleted since the run is skipped.
            CM0500_StyleItem* node = doc->m_pProcedureFlow->FindItem(state->m_view.nodeId);
            if (node != nullptr && node->m_pTreeItem != nullptr) {
                tree->setCurrentItem(static_cast<QTreeWidgetItem*>(node->m_pTreeItem));
                // The view follows the tree to the node it showed when the state was taken;
                // Definition() and the Load below then work on that node.
                m_nNodeId = state->m_view.nodeId;
            }
        }
        definition->SwitchUndoStyleBun(before);
    }
    // Load gives the model's values. A state taken from the view then overrides them, as it may
    // hold a name, text or wrap setting that was never applied; its flag tells whether the view
    // was modified.
    Load();
    const CM0602_UndoStyleBun* shown = Definition() != nullptr ? Definition()->GetUndo(before) : nullptr;
    bool modified = false;
    if (shown != nullptr && shown->m_bFromView) {
        m_strText = shown->m_view.editorText;
        m_nWordWrap = shown->m_view.viewValue;
        m_strName = shown->m_view.viewName;
        modified = shown->m_view.viewFlag != 0;
    }
    SetWrapMode();
    m_bFilling = true; // the states stay: this is their own switch
    m_ui->c1147->setText(m_strName);
    m_ui->c1140->setChecked(m_nWordWrap == 1);
    Editor()->SetStyleBunText(m_strText);
    m_bFilling = false;
    // Comes after the text is set, since setting it resets the selection.
    if (shown != nullptr && shown->m_bFromView)
        SetEditSel(shown->m_view.selectionStart, shown->m_view.selectionEnd);
    SetModified(modified);
    UpdateButtons();
    if (tree != nullptr)
        tree->m_bSelectionHandling = 1;
    if (frame != nullptr)
        frame->SetReplaceUndoFlag(false);
}

// Cuts the statement at the caret or selection and hands the pieces to the tree. Nothing happens
// while edits are pending, because the split is meant for the applied text.
void CV52_FormView::SplitStyleBun(bool branch)
{
    CMainFrame* frame = Frame();
    CTreeProcessView* tree = frame != nullptr ? frame->GetTreeView() : nullptr;
    CM0501_StyleBun* node = tree != nullptr ? tree->GetCurrentStyleBun() : nullptr;
    if (node == nullptr || IsModified())
        return;
    CStyleEditCtrlEx* editor = Editor();
    const QTextCursor cursor = editor->textCursor();
    const int s = cursor.selectionStart();
    const int e = cursor.selectionEnd();
    // A position counts as within a name when the character on either side belongs to one, so the
    // name's edges count too.
    const auto inName = [editor](int pos) {
        return editor->GetCharKindBefore(pos) == CStyleEditCtrl::kName ||
               editor->GetCharKindAfter(pos) == CStyleEditCtrl::kName;
    };
    if (inName(s) || (s != e && inName(e)))
        return; // never cut a column reference apart
    // Measured against the text's length: a caret or selection end there is at the end.
    const int length = editor->document()->characterCount() - 1;
    CFlowEditor::SplitAt at;
    // With a length of 10, a caret at 4 is kCaretMiddle, a selection from 0 to 4 is kSelStart, 4
    // to 6 is kSelMiddle and 4 to 10 is kSelEnd. In an empty text the caret gives kCaretStart.
    if (s == e)
        at = s == 0 ? CFlowEditor::kCaretStart : (s < length ? CFlowEditor::kCaretMiddle : CFlowEditor::kCaretEnd);
    else if (s == 0)
        at = e == length ? CFlowEditor::kSelWhole : CFlowEditor::kSelStart;
    else
        at = e == length ? CFlowEditor::kSelEnd : CFlowEditor::kSelMiddle;
    // Reads a range by selecting it, which moves the user's selection; the saved cursor is put
    // back once the pieces are taken.
    const auto piece = [editor](int from, int to) {
        editor->SelectRange(from, to);
        return editor->GetStyleBunText(true);
    };
    CFlowEditor::SplitPieces pieces;
    pieces.whole = piece(0, length);
    pieces.before = piece(0, s);
    pieces.selected = piece(s, e);
    pieces.after = piece(e, length);
    editor->setTextCursor(cursor);
    // Must stay the last statement, as no member may be touched after it.
    tree->SplitStyleBun(node, branch, at, pieces); // this view goes with the statement
}

// Widens the position both ways over the characters of the name. For a name from 3 to 7 and a
// press at 5, start moves to 3 and end to 7.
void CV52_FormView::OnReferencePress(int position)
{
    CStyleEditCtrlEx* editor = Editor();
    int start = position;
    int end = position;
    while (editor->GetCharKindBefore(start) == CStyleEditCtrl::kName)
        --start;
    while (editor->GetCharKindAfter(end) == CStyleEditCtrl::kName)
        ++end;
    // The call comes after the press has returned, so the name may be gone by then.
    if (start == end)
        return;
    editor->SelectRange(start, end);
    const QString name = editor->GetSelDisplayText();
    if (!Launcher()) {
        ZWT_LOG(1, QStringLiteral("CV52_FormView: no column-processing dialog to open for the reference \"%1\"").arg(name));
        return;
    }
    // True means that something was changed: the palette page is refreshed and the document marked
    // as modified.
    if (Launcher()(*this, name)) {
        if (CMainFrame* frame = Frame())
            frame->RefreshPalettePage(1);
        if (Document() != nullptr)
            Document()->m_bModified = true;
    }
}

// Sends the undo key to OnUndo in place of the editor's own undo, turns presses on a column name
// into dialog calls and directs palette inserts to this editor.
bool CV52_FormView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Editor() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            // Accepting ShortcutOverride makes Qt deliver the key as a normal press instead of
            // firing a shortcut. Only that press undoes, so one keystroke does not undo twice.
            if (event->type() == QEvent::KeyPress)
                OnUndo();
            event->accept();
            return true;
        }
    }
    if (watched == Editor()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int position = Editor()->cursorForPosition(mouse->position().toPoint()).position();
        const bool onName = Editor()->GetCharKindAfter(position) == CStyleEditCtrl::kName ||
                            Editor()->GetCharKindBefore(position) == CStyleEditCtrl::kName;
        // With `this` as context the call is dropped if the view is destroyed first. The press
        // itself still reaches the editor and places the caret.
        if (mouse->button() == Qt::LeftButton && onName) // the dialog opens after the press returns
            QTimer::singleShot(0, this, [this, position] { OnReferencePress(position); });
    }
    if (watched == Editor() && event->type() == QEvent::FocusIn) {
        if (CMainFrame* frame = Frame())
            frame->SetPaletteInsertTarget(1);
    }
    return CFormViewBase::eventFilter(watched, event);
}

// Sets the same insert target as focusing the editor, so that it holds before the editor is first
// entered.
void CV52_FormView::showEvent(QShowEvent* event)
{
    CFormViewBase::showEvent(event);
    if (CMainFrame* frame = Frame())
        frame->SetPaletteInsertTarget(1);
}
