/*
 * Edits text in which a column reference is shown as a name in brackets but stored as a tag built
 * from a template. The kind property on the character format, not the character itself, tells a
 * reference's brackets from typed ones. InsertStored turns stored text into formatted text and
 * StoredForm turns it back; loading, pasting and copying go through this pair, so both depend on
 * the template set by SetTagTemplate. The key, input method and clipboard handlers check the kinds
 * around the selection first, so that an edit takes a reference whole or leaves it alone.
 */
#include "views/StyleEditCtrl.h"

#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace {

constexpr int kKindProperty = QTextFormat::UserProperty + 1;
const QChar kOpen = u'(';
const QChar kClose = u')';

// Stored or clipboard text to the editor's line breaks: CR LF, a lone CR and a lone LF each
// become one break.
QString ToEditorBreaks(QString text)
{
    // The pair has to go first: replacing lone CRs first would turn one CR LF into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

CStyleEditCtrl::CStyleEditCtrl(QWidget* parent) : QPlainTextEdit(parent)
{
    m_textFormat.setProperty(kKindProperty, int(kText));
    m_bracketFormat.setProperty(kKindProperty, int(kBracket));
    m_bracketFormat.setForeground(QColor(0, 0, 255));
    m_nameFormat.setProperty(kKindProperty, int(kName));
    m_nameFormat.setFontUnderline(true);
    SetTagTemplate(QStringLiteral("<C xF=\"%field_name%\"/>"), QStringLiteral("%field_name%"));
    setContextMenuPolicy(Qt::NoContextMenu); // the frame's menu appears instead
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setCurrentCharFormat(m_textFormat);
}

void CStyleEditCtrl::SetTagTemplate(const QString& tagTemplate, const QString& placeholder)
{
    m_strTemplate = tagTemplate;
    m_strPlaceholder = placeholder;
    // Template [%n%] with placeholder %n% gives prefix [ and suffix ]. An empty placeholder would
    // be found at 0, so it is treated as missing; then the whole template is the prefix and the
    // suffix is empty, which makes InsertStored take all text literally.
    const qsizetype at = placeholder.isEmpty() ? -1 : tagTemplate.indexOf(placeholder);
    m_strPrefix = at < 0 ? tagTemplate : tagTemplate.left(at);
    m_strSuffix = at < 0 ? QString() : tagTemplate.mid(at + placeholder.size());
}

int CStyleEditCtrl::KindAt(int pos) const
{
    // characterCount includes the final paragraph separator, so the last real character is at
    // count - 2. Positions outside the text count as plain text, among them the -1 that
    // GetCharKindBefore(0) asks for.
    if (pos < 0 || pos >= document()->characterCount() - 1)
        return kText;
    const QTextBlock block = document()->findBlock(pos);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (pos >= fragment.position() && pos < fragment.position() + fragment.length())
            return fragment.charFormat().intProperty(kKindProperty);
    }
    return kText; // the block's line break
}

int CStyleEditCtrl::GetCharKindBefore(int pos) const { return KindAt(pos - 1); }
int CStyleEditCtrl::GetCharKindAfter(int pos) const { return KindAt(pos); }
// In (Qty) at the start of the text the brackets are at 0 and 4. Positions 1 to 4 are inside, as a
// name character lies on at least one side; 0 and 5 are outside.
bool CStyleEditCtrl::IsInside(int pos) const { return KindAt(pos - 1) == kName || KindAt(pos) == kName; }

bool CStyleEditCtrl::SelectionTouchesReference() const
{
    // Only the two ends matter: a selection that covers whole references, brackets included, does
    // not count as touching one.
    const QTextCursor c = textCursor();
    return IsInside(c.selectionStart()) || (c.hasSelection() && IsInside(c.selectionEnd()));
}

void CStyleEditCtrl::SelectRange(int start, int end)
{
    const int length = document()->characterCount() - 1;
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, start, length));
    // A negative end means the end of the document. Both ends are clamped, because QTextCursor
    // refuses a position outside the document.
    c.setPosition(end < 0 ? length : qBound(0, end, length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString CStyleEditCtrl::GetDisplayText() const
{
    // Raw text keeps every character (no-break spaces included); block separators become CR.
    QString text = document()->toRawText();
    // One character replaces one character, so an index into this string is also a document
    // position. StoredForm and GetSelDisplayText depend on that.
    text.replace(QChar::ParagraphSeparator, u'\r');
    return text;
}

QString CStyleEditCtrl::GetSelDisplayText() const
{
    const QTextCursor c = textCursor();
    return GetDisplayText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart());
}

QString CStyleEditCtrl::StoredForm(int start, int end) const
{
    const QString text = GetDisplayText();
    QString out;
    // segment is the first position not yet written out, and open is the pending opening bracket
    // or -1. For a(Qty)b, the bracket at 1 writes a, the one at 5 writes the tag for Qty and moves
    // segment to 6, and the final append writes b.
    int segment = start;
    int open = -1;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Brackets typed by the user have the text kind, so they are passed over and stay
            // literal.
            if (f.charFormat().intProperty(kKindProperty) != kBracket)
                continue;
            // Neighbouring characters of one format share a fragment, such as the )( between two
            // adjacent references, so each character is looked at. The limits cut off what lies
            // outside the requested range.
            for (int i = qMax(start, f.position()); i < qMin(end, f.position() + f.length()); ++i) {
                if (text[i] == kOpen) {
                    out += QStringView(text).mid(segment, i - segment);
                    open = i;
                    // The segment starts at the bracket itself, so an opening bracket with no
                    // partner in the range is written as ordinary text.
                    segment = i;
                } else if (text[i] == kClose && open >= 0) {
                    const QString name = text.mid(open + 1, i - open - 1);
                    // A bracket pair with nothing between writes nothing and so disappears from
                    // the stored form.
                    if (!name.isEmpty())
                        out += QString(m_strTemplate).replace(m_strPlaceholder, name);
                    segment = i + 1;
                    open = -1;
                }
            }
        }
    }
    out += QStringView(text).mid(segment, end - segment);
    return out;
}

QString CStyleEditCtrl::GetStyleBunText(bool selectionOnly) const
{
    const QTextCursor c = textCursor();
    if (selectionOnly)
        return StoredForm(c.selectionStart(), c.selectionEnd());
    return StoredForm(0, document()->characterCount() - 1);
}

void CStyleEditCtrl::InsertReference(QTextCursor& cursor, const QString& name) const
{
    cursor.insertText(QString(kOpen), m_bracketFormat);
    cursor.insertText(name, m_nameFormat);
    cursor.insertText(QString(kClose), m_bracketFormat);
}

void CStyleEditCtrl::InsertStored(QTextCursor& cursor, const QString& storedText) const
{
    // Without both a prefix and a suffix the end of a tag cannot be found, so the whole text goes
    // in as plain text.
    if (m_strPrefix.isEmpty() || m_strSuffix.isEmpty()) {
        cursor.insertText(ToEditorBreaks(storedText), m_textFormat);
        return;
    }
    QStringView rest(storedText);
    QString plain;
    // Plain text is collected and written in one piece. It must be flushed before a reference is
    // inserted, or the two would change places.
    const auto flush = [&] {
        if (!plain.isEmpty())
            cursor.insertText(ToEditorBreaks(plain), m_textFormat);
        plain.clear();
    };
    // With prefix [ and suffix ], the text a[Qty]b takes three passes: a is collected, then
    // flushed before the reference (Qty) goes in, then b is collected for the last flush.
    while (!rest.isEmpty()) {
        if (rest.startsWith(m_strPrefix)) {
            const qsizetype p = rest.indexOf(m_strSuffix, m_strPrefix.size());
            if (p > 0) {
                const QStringView name = rest.mid(m_strPrefix.size(), p - m_strPrefix.size());
                if (name.isEmpty()) { // shown as text, so it survives the next apply
                    plain += rest.left(p + m_strSuffix.size());
                } else {
                    flush();
                    InsertReference(cursor, name.toString());
                }
                rest = rest.mid(p + m_strSuffix.size());
                continue;
            }
        }
        // The search starts at 1 because an unclosed prefix may stand at 0. At least one character
        // is taken on each pass, so the loop ends, and the unclosed prefix is kept as text.
        const qsizetype next = rest.indexOf(m_strPrefix, 1);
        const qsizetype take = next > 0 ? next : rest.size();
        plain += rest.left(take);
        rest = rest.mid(take);
    }
    flush();
}

void CStyleEditCtrl::InsertStyleBunText(const QString& storedText)
{
    QTextCursor c = textCursor();
    // The edit block makes the removal and all inserted pieces a single undo step.
    c.beginEditBlock();
    c.removeSelectedText();
    InsertStored(c, storedText);
    c.endEditBlock();
    // textCursor() returns a copy, so the moved cursor has to be handed back to the editor.
    setTextCursor(c);
    SetTypingFormat();
}

void CStyleEditCtrl::SetStyleBunText(const QString& storedText)
{
    clear();
    QTextCursor c(document());
    c.beginEditBlock(); // one layout pass for the whole text, not one per piece
    InsertStored(c, storedText);
    c.endEditBlock();
    // Loading is not an edit: undo cannot return to the earlier text, and the document starts
    // unmodified.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    QTextCursor start(document());
    setTextCursor(start);
    SetTypingFormat();
}

void CStyleEditCtrl::InsertFieldName(const QString& name)
{
    // Inserting here would put one reference inside another or cut one in two.
    if (SelectionTouchesReference())
        return;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    InsertReference(c, name);
    c.endEditBlock();
    setTextCursor(c);
    SetTypingFormat();
}

void CStyleEditCtrl::SetTypingFormat()
{
    // With a selection, setCurrentCharFormat would reformat the selected text itself, and the
    // references in it would lose their kinds and be stored as plain text.
    if (!textCursor().hasSelection())
        setCurrentCharFormat(m_textFormat);
}

bool CStyleEditCtrl::DeleteReferenceBackward()
{
    const int caret = textCursor().position();
    // The caller has seen the closing bracket at caret - 1, so the search starts one before it.
    // For (Qty) with the caret at 5 it finds 0 and removes 0 to 5.
    for (int i = caret - 2; i >= 0; --i) {
        if (document()->characterAt(i) == kOpen && KindAt(i) == kBracket) {
            QTextCursor c = textCursor();
            c.setPosition(i);
            c.setPosition(caret, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            setTextCursor(c);
            return true;
        }
    }
    return false;
}

bool CStyleEditCtrl::DeleteReferenceForward()
{
    const int caret = textCursor().position();
    const int length = document()->characterCount() - 1;
    int start = -1;
    if (document()->characterAt(caret) == kOpen && KindAt(caret) == kBracket)
        start = caret;
    // Runs only when the caret is not directly before an opening bracket, that is, when it stands
    // within the reference. For (Qty) with the caret at 2 this finds 0, the search below gives 5,
    // and the whole reference goes.
    for (int i = caret - 1; start < 0 && i >= 0; --i)
        if (document()->characterAt(i) == kOpen && KindAt(i) == kBracket)
            start = i;
    int end = -1;
    for (int i = caret; end < 0 && i < length; ++i)
        if (document()->characterAt(i) == kClose && KindAt(i) == kBracket)
            end = i + 1;
    if (start < 0 || end < 0)
        return false;
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
    return true;
}

bool CStyleEditCtrl::IsGuardedDeletion(const QKeyEvent* event) const
{
    // This cursor is a copy: the moves measure what the shortcut would delete without changing the
    // visible selection.
    QTextCursor c = textCursor();
    if (event->matches(QKeySequence::DeleteStartOfWord))
        c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteEndOfLine))
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else
        return false;
    // Refused when the range would begin or end inside a reference.
    return IsInside(c.selectionStart()) || IsInside(c.selectionEnd());
}

// Clipboard shortcuts go first, as they have their own checks. Then the switch refuses or handles
// keys next to a reference, the guard stops word and line deletions that would split one, and what
// is left is inserted as plain text or passed to the base class.
void CStyleEditCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        return CopyText();
    if (event->matches(QKeySequence::Cut))
        return CutText();
    if (event->matches(QKeySequence::Paste))
        return PasteText();
    QTextCursor c = textCursor();
    const int s = c.selectionStart();
    const bool selection = c.hasSelection();
    const bool touches = SelectionTouchesReference();
    switch (event->key()) {
    // The arrow keys skip the reference check, so the caret can move through a name and out again.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    case Qt::Key_Backspace:
        if (event->modifiers() & Qt::ControlModifier)
            break; // a word deletion: guarded below
        // Behind a closing bracket the whole reference is deleted. Behind the opening bracket or a
        // name character the key does nothing, so a name cannot be shortened letter by letter.
        if (!selection && KindAt(s - 1) != kText) {
            if (KindAt(s - 1) == kBracket && document()->characterAt(s - 1) == kClose)
                DeleteReferenceBackward();
            return;
        }
        if (touches)
            return;
        break;
    case Qt::Key_Delete:
        if (event->modifiers() & Qt::ControlModifier)
            break;
        // Unlike Backspace, Delete removes the whole reference from any position with a bracket or
        // name character after the caret.
        if (!selection && KindAt(s) != kText) {
            DeleteReferenceForward();
            return;
        }
        if (touches)
            return;
        break;
    default:
        if (touches)
            return;
        break;
    }
    if (IsGuardedDeletion(event))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Shift+Enter too: a line break, never a soft line separator.
        c.insertBlock(c.blockFormat(), m_textFormat);
        setTextCursor(c);
        ensureCursorVisible();
        return;
    }
    const QString text = event->text();
    // Control and Alt combinations are left to the base class as possible shortcuts, even when
    // they carry printable text.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        c.insertText(text, m_textFormat); // never the format of the reference before it
        setTextCursor(c);
        ensureCursorVisible();
        return;
    }
    SetTypingFormat();
    QPlainTextEdit::keyPressEvent(event);
}

void CStyleEditCtrl::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text arrives here and not through keyPressEvent, so the reference check is needed
    // again.
    if (SelectionTouchesReference()) {
        QGuiApplication::inputMethod()->reset();
        event->accept(); // the commit and its replacement range are dropped
        return;
    }
    SetTypingFormat();
    QPlainTextEdit::inputMethodEvent(event);
}

void CStyleEditCtrl::CopySelText()
{
    QString text = GetStyleBunText(true);
    // StoredForm gives a bare CR for each break, while the clipboard gets CR LF; ToEditorBreaks
    // turns it back into one break on paste.
    text.replace(u'\r', QStringLiteral("\r\n"));
    SetClipboardText(text, CClipboardService::kUnicodeText);
}

void CStyleEditCtrl::CopyText()
{
    if (!textCursor().hasSelection() || SelectionTouchesReference())
        return;
    CopySelText();
}

void CStyleEditCtrl::CutSelText()
{
    // The copy reads the selection, so it must come before the removal.
    CopySelText();
    QTextCursor c = textCursor();
    c.removeSelectedText();
    setTextCursor(c);
}

void CStyleEditCtrl::CutText()
{
    if (!textCursor().hasSelection() || SelectionTouchesReference())
        return;
    CutSelText();
}

void CStyleEditCtrl::PasteStored(const QString& text)
{
    // The reference check is repeated here because insertFromMimeData arrives without passing
    // through PasteText.
    if (text.isEmpty() || SelectionTouchesReference())
        return; // nothing on the clipboard changes nothing
    InsertStyleBunText(text);
}

void CStyleEditCtrl::PasteText()
{
    if (SelectionTouchesReference() || !IsClipboardDataAvailable(CClipboardService::kUnicodeText))
        return;
    PasteStored(GetClipboardText(CClipboardService::kUnicodeText));
}

bool CStyleEditCtrl::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void CStyleEditCtrl::insertFromMimeData(const QMimeData* source)
{
    // Paste and the middle-click paste: stored form, with the paste's guards.
    PasteStored(source->text());
}

QMimeData* CStyleEditCtrl::createMimeDataFromSelection() const
{
    // Gives the base class the same stored form and line ends as CopySelText, so a reference
    // copied that way also pastes back as a reference. The caller takes ownership of the object.
    auto* data = new QMimeData;
    QString text = GetStyleBunText(true);
    text.replace(u'\r', QStringLiteral("\r\n"));
    data->setText(text);
    return data;
}
