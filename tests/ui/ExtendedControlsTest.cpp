/*
 * Checks small extensions of the standard Qt widgets without starting the app. They cover a number
 * field that turns full-width digits into plain ones, lists that measure their widest entry, and a
 * path box that shows a shortened path but keeps the whole one.
 */
#include "dialogs/ComboBoxExt.h"
#include "dialogs/EditFName.h"
#include "dialogs/ListBoxExt.h"
#include "dialogs/NumberEdit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(ExtendedControls, NumberEditTakesFullWidthDigits)
{
    CNumberEdit edit;
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    edit.setText(QStringLiteral("１２Ａ３"));
    // setText() has already sent textChanged, so the count starts again before the focus leaves.
    changed.clear();
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&edit, &out);
    // Only the digits are replaced. The full-width letter stays, so the user sees what was wrong
    // with the entry.
    EXPECT_EQ(edit.text(), QStringLiteral("12Ａ3"));
    EXPECT_EQ(changed.count(), 1);
    // Written back, and heard, also when nothing was replaced.
    QCoreApplication::sendEvent(&edit, &out);
    EXPECT_EQ(changed.count(), 2);

    // The whole text has to be a number: outer spaces and full-width digits pass, while a minus
    // sign, a letter or nothing at all is refused. 2147483647 is the largest int, so one more
    // already fails.
    const struct {
        const char16_t* text;
        bool ok;
        int value;
    } cases[] = {
        {u"４２", true, 42}, {u" 7 ", true, 7}, {u"", false, 0}, {u"12Ａ", false, 0},
        {u"-3", false, 0},   {u"2147483647", true, 2147483647}, {u"2147483648", false, 0},
        {u"９９９９９９９９９９９", false, 0},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromUtf16(c.text));
        int value = 0;
        EXPECT_EQ(edit.GetNumber(value), c.ok) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.value);
    }
}

TEST(ExtendedControls, WidthsFitTheWidestEntry)
{
    CComboBoxExt combo;
    combo.AdjustDroppedWidth();
    // An empty list still gives a small width instead of zero.
    EXPECT_EQ(combo.DroppedWidth(), 21);
    combo.addItems({"a", QStringLiteral("とても長い項目の名前")});
    combo.AdjustDroppedWidth();
    const QFontMetrics metrics(combo.font());
    // The widest text plus one average character and a fixed 20. The list box below adds the
    // average character but not the 20.
    EXPECT_EQ(combo.DroppedWidth(),
              metrics.horizontalAdvance(QStringLiteral("とても長い項目の名前")) + metrics.averageCharWidth() + 20);

    CListBoxExt list;
    list.AdjustHorizontalExtent();
    EXPECT_EQ(list.HorizontalExtent(), 0);
    list.addItems({"abc", "a"});
    list.AdjustHorizontalExtent();
    const QFontMetrics listMetrics(list.font());
    EXPECT_EQ(list.HorizontalExtent(), listMetrics.horizontalAdvance("abc") + listMetrics.averageCharWidth());
}

TEST(ExtendedControls, PathBoxShortensInTheMiddleAndKeepsTheFullPath)
{
    const QString path = QStringLiteral("/home/user/とても/長い/フォルダ/の/中/にある/ファイル/job 1.ksx");
    CEditFName withId;
    // The object name decides: with it the text is shortened, while the box without a name below
    // shows the whole path at the same width.
    withId.setObjectName("c1205");
    withId.resize(120, 24);
    withId.SetPathName(path);
    EXPECT_EQ(withId.GetPathName(), path);
    EXPECT_NE(withId.text(), path);
    // U+2026 is the ellipsis that stands for the part cut out of the middle, so the file's
    // extension stays readable.
    EXPECT_TRUE(withId.text().contains(QChar(0x2026)));
    EXPECT_TRUE(withId.text().endsWith(QStringLiteral(".ksx")));

    CEditFName withoutId;
    withoutId.resize(120, 24);
    withoutId.SetPathName(path);
    EXPECT_EQ(withoutId.text(), path);
}

// A path box takes no typing and does not look as if it did: its face is the window's, not an edit
// field's.
TEST(ExtendedControls, PathBoxTakesNoTypingAndLooksIt)
{
    QWidget window;
    auto* box = new CEditFName(&window);
    auto* field = new QLineEdit(&window);
    box->setObjectName("c1198");
    box->SetPathName(QStringLiteral("/work/カタログ一覧.tsv"));
    window.show();
    box->setFocus();
    // Compared with what the box shows, since that may be a shortened form of the path.
    const QString shown = box->text();
    QTest::keyClicks(box, "typed");
    EXPECT_EQ(box->text(), shown);
    // The plain field beside it in the same window shows what an ordinary edit field looks like
    // under the current style.
    EXPECT_NE(box->palette().color(QPalette::Base), field->palette().color(QPalette::Base));
    // A palette keeps separate colours for each group, so a face set for the active window only
    // would change when the window loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(box->palette().color(group, QPalette::Base), field->palette().color(group, QPalette::Window)) << group;
}
