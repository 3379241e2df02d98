/*
 * Checks the editor that keeps references to fields as tags in its stored text but shows each as a
 * name in brackets. The tests load a stored form, act by key, input method, clipboard or direct
 * call, and compare the shown or stored form afterwards. Positions count shown characters,
 * brackets included. The rule behind most cases is that a reference is changed as a whole or not
 * at all: an edit from inside it is refused, apart from Delete, which removes all of it.
 */
#include "views/StyleEditCtrlEx.h"

#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the stored form of a reference; Tag("X") is shown as (X).
QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }

// Shown at a fixed size, since wrapping and the positions of the line marks depend on the layout.
struct Editor {
    Editor() { edit.resize(400, 200); edit.show(); }
    void Load(const QString& stored) { edit.SetStyleBunText(stored); }
    void Caret(int pos) { edit.SelectRange(pos, pos); }
    QString Shown() const { return edit.GetDisplayText(); }
    QString Stored() const { return edit.GetStyleBunText(false); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&edit, key, modifiers); }
    CStyleEditCtrlEx edit;
};

} // namespace

// Text that only resembles a reference must come back unchanged, and typed brackets must not turn
// into one.
TEST(StyleEditCtrl, StoredAndShownFormsRoundTrip)
{
    struct Case {
        QString stored;
        QString shown;
        QString back; // when the stored form changes on the way
    };
    const Case cases[] = {
        {"a" + Tag("X") + "b", "a(X)b", {}},
        {Tag("A") + Tag("B"), "(A)(B)", {}},                        // adjacent references
        {"x\ry" + Tag("列") + "\r", "x\ry(列)\r", {}},               // CR line breaks
        {"a<C xF=\"rest", "a<C xF=\"rest", {}},                     // a prefix without suffix: text
        {"a" + Tag("") + "b", "a" + Tag("") + "b", {}},             // an empty name stays text
        {Tag("a(b)") + "(c)", "(a(b))(c)", {}},                     // brackets in a name; typed brackets
        {"p\r\nq\nr", "p\rq\rr", "p\rq\rr"},                        // every break form becomes CR
        {"\u00a0 kept", "\u00a0 kept", {}},
    };
    for (const Case& c : cases) {
        Editor e;
        e.Load(c.stored);
        EXPECT_EQ(e.Shown(), c.shown) << c.stored.toStdString();
        // A null `back` means the stored form has to return as it was. Only the case with mixed
        // line breaks sets it, as each break comes back as CR.
        EXPECT_EQ(e.Stored(), c.back.isNull() ? c.stored : c.back) << c.stored.toStdString();
    }
}

TEST(StyleEditCtrl, KindsMarkNamesAndBracketsOnly)
{
    Editor e;
    e.Load("a" + Tag("XY") + "(b)");
    // For the shown text a(XY)(b): 2 marks the brackets of a reference, 1 its name and 0 plain
    // text, the typed (b) included. The ninth value is for position 8, the end, where no character
    // follows.
    const int kinds[] = {0, 2, 1, 1, 2, 0, 0, 0, 0};
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(e.edit.GetCharKindAfter(p), kinds[p]) << p;
    EXPECT_EQ(e.edit.GetCharKindBefore(0), 0);
    // Looks at the character at position 2, the X of the name.
    EXPECT_EQ(e.edit.GetCharKindBefore(3), 1);
}

// Backspace and Delete differ inside a reference: at caret 3 Backspace does nothing, while Delete
// takes out the whole of (XY). Typing is refused at 2 to 4 but allowed at 1 and 5, the outer
// edges.
TEST(StyleEditCtrl, KeysNeverReachInsideAReference)
{
    struct Case {
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown;
    };
    // "a(XY)b": positions 0 a, 1 (, 2 X, 3 Y, 4 ), 5 b
    const Case cases[] = {
        {5, Qt::Key_Backspace, {}, "ab"},       // right after ")": the whole reference
        {2, Qt::Key_Backspace, {}, "a(XY)b"},   // between "(" and the name
        {3, Qt::Key_Backspace, {}, "a(XY)b"},
        {4, Qt::Key_Backspace, {}, "a(XY)b"},
        {1, Qt::Key_Delete, {}, "ab"},          // right before "("
        {3, Qt::Key_Delete, {}, "ab"},          // inside
        {4, Qt::Key_Delete, {}, "ab"},
        {6, Qt::Key_Backspace, {}, "a(XY)"},
        {3, Qt::Key_Home, {}, "a(XY)b"},
        {3, Qt::Key_Z, {}, "a(XY)b"},
        {5, Qt::Key_Z, {}, "a(XY)zb"},          // right after a reference is fine
        {1, Qt::Key_Z, {}, "az(XY)b"},
        {6, Qt::Key_Backspace, Qt::ControlModifier, "a(XY)"},
        {3, Qt::Key_Backspace, Qt::ControlModifier, "a(XY)b"},
        {3, Qt::Key_Return, Qt::ShiftModifier, "a(XY)b"},
        {6, Qt::Key_Return, Qt::ShiftModifier, "a(XY)b\r"},
    };
    for (const Case& c : cases) {
        // A fresh editor for each case, so no edit carries over to the next.
        Editor e;
        e.Load("a" + Tag("XY") + "b");
        e.Caret(c.caret);
        e.Key(c.key, c.modifiers);
        EXPECT_EQ(e.Shown(), c.shown) << c.caret << " key " << c.key;
    }
    // The caret itself may stand inside a reference: from 3 an arrow key moves one place to 4
    // rather than jumping over it.
    Editor arrows;
    arrows.Load("a" + Tag("XY") + "b");
    arrows.Caret(3);
    arrows.Key(Qt::Key_Right);
    EXPECT_EQ(arrows.edit.textCursor().position(), 4);
}

TEST(StyleEditCtrl, TextTypedAfterAReferenceIsPlainText)
{
    Editor e;
    e.Load(Tag("X"));
    e.Caret(3);
    e.Key(Qt::Key_Q);
    e.Key(Qt::Key_ParenRight);
    EXPECT_EQ(e.Shown(), "(X)q)");
    // The new characters must not take over the kind of the bracket before them, or they would be
    // stored as part of the reference.
    EXPECT_EQ(e.edit.GetCharKindAfter(3), 0);
    EXPECT_EQ(e.edit.GetCharKindAfter(4), 0); // a typed ")" is no bracket
    EXPECT_EQ(e.Stored(), Tag("X") + "q)");

    // Text from an input method arrives as its own event and not as a key press, so the refusal
    // has to be checked on this path too.
    Editor ime;
    ime.Load("a" + Tag("X"));
    ime.Caret(2);
    QInputMethodEvent inside(QString(), {});
    inside.setCommitString(QStringLiteral("漢"));
    QCoreApplication::sendEvent(&ime.edit, &inside);
    EXPECT_EQ(ime.Shown(), "a(X)");
    // In a(X) position 4 is just after the closing bracket, where text is accepted.
    ime.Caret(4);
    QInputMethodEvent after(QString(), {});
    after.setCommitString(QStringLiteral("漢"));
    QCoreApplication::sendEvent(&ime.edit, &after);
    EXPECT_EQ(ime.Shown(), "a(X)漢");
    EXPECT_EQ(ime.edit.GetCharKindAfter(4), 0);
}

TEST(StyleEditCtrl, ClipboardCarriesTheStoredFormWithItsGuards)
{
    CClipboardService::Install(nullptr); // the in-memory clipboard
    Editor e;
    e.Load("a" + Tag("X") + "b\rc");
    // An end of -1 selects up to the end of the text.
    e.edit.SelectRange(0, -1);
    e.edit.CopyText();
    // The copy holds the stored form, with the editor's CR turned into CR LF for the clipboard.
    EXPECT_EQ(GetClipboardText(CClipboardService::kUnicodeText), "a" + Tag("X") + "b\r\nc");

    e.edit.SelectRange(2, 5); // from inside the reference: nothing copied, cut or replaced
    // A marker: a wrong copy or cut would overwrite it, and a wrong paste would bring it into the
    // text.
    SetClipboardText("old", CClipboardService::kUnicodeText);
    e.edit.CopyText();
    e.edit.CutText();
    e.edit.PasteText();
    EXPECT_EQ(GetClipboardText(CClipboardService::kUnicodeText), "old");
    EXPECT_EQ(e.Shown(), "a(X)b\rc");

    SetClipboardText(Tag("P") + Tag("Q") + "\r\nz", CClipboardService::kUnicodeText);
    e.Caret(0);
    e.edit.PasteText();
    EXPECT_EQ(e.Shown(), "(P)(Q)\rza(X)b\rc");
    e.Caret(3); // between the two pasted references: typing is allowed
    e.Key(Qt::Key_M);
    EXPECT_EQ(e.Stored(), Tag("P") + "m" + Tag("Q") + "\rza" + Tag("X") + "b\rc");

    SetClipboardText("", CClipboardService::kUnicodeText);
    e.edit.SelectRange(0, 1);
    e.edit.PasteText(); // nothing on the clipboard: the selection stays
    EXPECT_EQ(e.edit.GetSelDisplayText(), "(");

    // Qt's own paste paths (the middle-click paste among them) go through the same guards.
    QGuiApplication::clipboard()->setText(Tag("R"));
    // The text starts with (P), so position 2 lies between the name and its closing bracket.
    e.Caret(2); // inside a reference: nothing
    // Reads Qt's clipboard set above, not the installed in-memory one, which still holds the empty
    // string.
    e.edit.paste();
    EXPECT_FALSE(e.Shown().contains("(R)"));
    e.Caret(int(e.Shown().size()));
    e.edit.paste();
    EXPECT_TRUE(e.Shown().endsWith("(R)"));
}

TEST(StyleEditCtrl, InsertFieldNameRefusesTheInsideAndUndoesInOneStep)
{
    Editor e;
    e.Load("ab");
    e.Caret(1);
    e.edit.InsertFieldName("列");
    EXPECT_EQ(e.Stored(), "a" + Tag("列") + "b");
    // In a(列)b position 3 is between the name and the closing bracket, so the second insertion is
    // refused.
    e.Caret(3);
    e.edit.InsertFieldName("other");
    EXPECT_EQ(e.Shown(), "a(列)b");
    // One undo is enough to get back to "ab", which also shows that the refused insertion left no
    // step of its own.
    e.edit.undo();
    EXPECT_EQ(e.Shown(), "ab");
}

TEST(StyleEditCtrlEx, MarksAtLineBreaksOnlyAndTheEndMark)
{
    Editor empty;
    EXPECT_TRUE(empty.edit.LineEndMarks().isEmpty());
    EXPECT_EQ(empty.edit.EndMark(), QPoint(0, 0));

    Editor two;
    two.Load("ab\rcd");
    ASSERT_EQ(two.edit.LineEndMarks().size(), 1);
    QTextCursor c(two.edit.document());
    // Position 2 is the end of "ab", where the break stands; the mark sits at the caret's top left
    // corner there.
    c.setPosition(2);
    EXPECT_EQ(two.edit.LineEndMarks()[0], two.edit.cursorRect(c).topLeft());

    Editor trailing;
    trailing.Load("ab\r");
    EXPECT_EQ(trailing.edit.LineEndMarks().size(), 1);
    EXPECT_GT(trailing.edit.EndMark().y(), trailing.edit.LineEndMarks()[0].y()); // on the empty last line

    Editor wrapped;
    wrapped.edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // 400 wide letters can't fit in 400 pixels, so the first line is sure to wrap.
    wrapped.Load(QString(400, u'w') + "\rshort");
    EXPECT_EQ(wrapped.edit.LineEndMarks().size(), 1); // the wrapped line gets one mark, at its break

    const QImage picture = two.edit.viewport()->grab().toImage();
    const QPoint m = two.edit.LineEndMarks()[0];
    // Probes one pixel inside the drawn mark, 5 right of and 8 below its position; a change to the
    // mark's shape or colour has to be followed here.
    EXPECT_EQ(picture.pixelColor(m.x() + 5, m.y() + 8), QColor(255, 153, 0));
}

TEST(StyleEditCtrl, ALongStatementLoadsConvertsAndTakesKeysQuickly)
{
    QString stored;
    for (int i = 0; i < 5000; ++i)
        stored += QStringLiteral("text%1 ").arg(i % 10) + Tag(QStringLiteral("列%1").arg(i % 50));
    Editor e;
    QElapsedTimer timer;
    timer.start();
    e.Load(stored);
    // restart() returns the time so far and begins again, so each figure covers its own step. The
    // comparison of the texts waits until the timing is over.
    const qint64 load = timer.restart();
    const QString back = e.Stored();
    const qint64 convert = timer.restart();
    // Fifty pieces show as 540 characters, so 5000 make 54000 and the middle is 27000. That is a
    // multiple of 540 and so lies right after a reference, where Q is accepted and Backspace
    // removes just the Q.
    e.Caret(int(e.Shown().size()) / 2);
    e.Key(Qt::Key_Q);
    e.Key(Qt::Key_Backspace);
    const qint64 keys = timer.elapsed();
    EXPECT_EQ(back, stored);
    EXPECT_LT(load, 3000);
    EXPECT_LT(convert, 3000);
    EXPECT_LT(keys, 3000);
    std::printf("load %lld ms, convert %lld ms, two keys %lld ms\n", (long long)load, (long long)convert, (long long)keys);
}
