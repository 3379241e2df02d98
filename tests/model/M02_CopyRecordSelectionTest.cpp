/*
 * Tests copying row conditions to the clipboard as XML and pasting them into a document. Copy
 * writes the selected rows under their own clipboard format; Paste reads them into an object of
 * its own, and AppendCopies then adds them to a list while emptying names that are not offered.
 * The fixture installs a clipboard in memory and resets the document, so the texts pass through
 * real XML without touching the desktop. Selected rows are numbered from 1.
 */
#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M02_CopyRecordSelection.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
class CopyConditionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClipboardService::Install(std::make_unique<CMemoryClipboard>());
        m_app.ResetDocument();
    }
    // The installed clipboard is held by the service, not by the fixture, so it has to be taken
    // out again here.
    void TearDown() override { CClipboardService::Install(nullptr); }
    CM02_RecordSelection& Section() { return *m_app.GetDocument()->m_pRecordSelection; }
    // The value is derived from the name, so a mixed-up or emptied row can still be recognized by
    // its value.
    void Add(const QString& name)
    {
        Section().AddField(name, QStringLiteral("のデータが"), CM0200_FieldItem::kLabelString.toString(), name + "値",
                           QStringLiteral("と等しい"));
    }
    CModelTestApp m_app;
};
} // namespace

TEST_F(CopyConditionsTest, SelectedRowsPasteIntoAnotherDocumentInSelectionOrder)
{
    for (const char* name : {"書名", "著者", "価格"})
        Add(QString::fromUtf8(name));
    // The fourth row has a control character in its name, for the copy of row 4 further down.
    Section().AddField(QStringLiteral("制御\x01文字"), QStringLiteral("のデータが"), CM0200_FieldItem::kLabelExists.toString(),
                       QString(), QStringLiteral("する"));
    CM02_RecordSelection::ViewValues view;
    // Copy works on the rows of a view, so the conditions are first copied into one, names
    // included.
    for (int i = 0; i < Section().GetFieldCount(); ++i)
        view.m_aFields.push_back(std::make_unique<CM0201_Field>(&Section(), *Section().GetField(i), true));
    // Row 3 is selected before row 1, so the pasted fields must match the conditions at index 2
    // and then index 0.
    ASSERT_EQ(CM02_CopyRecordSelection().Copy(view.m_aFields, {3, 1}), 0);
    EXPECT_TRUE(GetClipboardText(CClipboardService::kRowConditions).startsWith("<copy_record_selection><field "));

    CKSX second;
    CM02_CopyRecordSelection paste;
    ASSERT_EQ(paste.Paste(&second), 0);
    ASSERT_EQ(paste.GetCount(), 2);
    EXPECT_EQ(paste.GetField(0)->GetTexts(), Section().GetField(2)->GetTexts());
    EXPECT_EQ(paste.GetField(1)->GetTexts(), Section().GetField(0)->GetTexts());
    // Pasted fields already have the section of the target document as their parent, although they
    // are not in its list yet.
    EXPECT_EQ(paste.GetField(0)->m_pParent, second.m_pRecordSelection.get());
    EXPECT_EQ(second.m_pRecordSelection->GetFieldCount(), 0); // paste alone changes no document

    // Characters XML does not allow are dropped rather than making the copy unreadable.
    ASSERT_EQ(CM02_CopyRecordSelection().Copy(view.m_aFields, {4}), 0);
    CM02_CopyRecordSelection control;
    ASSERT_EQ(control.Paste(&second), 0);
    ASSERT_EQ(control.GetCount(), 1);
    EXPECT_EQ(control.GetField(0)->GetName(), "制御文字");

    // Only offered names survive; one message however many were emptied.
    CM02_RecordSelection::FieldList list;
    // Of the two pasted rows 価格 is offered and keeps its name. 書名 is not, so its name is emptied
    // while the row and its value remain.
    paste.AppendCopies(list, second.m_pRecordSelection.get(), {QStringLiteral("価格")});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetName(), "価格");
    EXPECT_TRUE(list[1]->GetName().isEmpty());
    EXPECT_EQ(list[1]->GetObject2Value(), "書名値");
    EXPECT_EQ(m_app.Boxes().ShownTexts(), QStringList {CStringTable::Load(390)});

    // A row outside the list fails and leaves the clipboard as it was.
    const QString before = GetClipboardText(CClipboardService::kRowConditions);
    // Row 1 exists, but 5 is beyond the four rows, and one bad number fails the whole copy.
    EXPECT_EQ(CM02_CopyRecordSelection().Copy(view.m_aFields, {1, 5}), 1);
    EXPECT_EQ(GetClipboardText(CClipboardService::kRowConditions), before);
}

TEST_F(CopyConditionsTest, EmptySelectionAndStoredObject2Forms)
{
    // An empty selection is valid: it writes an element without children, and pasting it succeeds
    // with no rows, unlike the refused texts in the next test.
    ASSERT_EQ(CM02_CopyRecordSelection().Copy({}, {}), 0);
    EXPECT_EQ(GetClipboardText(CClipboardService::kRowConditions), "<copy_record_selection/>");
    CM02_CopyRecordSelection empty;
    EXPECT_EQ(empty.Paste(), 0);
    EXPECT_EQ(empty.GetCount(), 0);

    // The comment and the unknown element are passed over. The second object arrives in its stored
    // form and must be split into label and value, as when a style sheet is loaded.
    SetClipboardText(QStringLiteral("<copy_record_selection><!--x--><other/><field name=\"書名\" object1=\"のデータが\" "
                                    "object2=\"文字：AB\" relational_operator=\"と等しい\"/></copy_record_selection>"),
                     CClipboardService::kRowConditions);
    CM02_CopyRecordSelection paste;
    ASSERT_EQ(paste.Paste(), 0);
    ASSERT_EQ(paste.GetCount(), 1);
    EXPECT_EQ(paste.GetField(0)->GetObject2Label(), CM0200_FieldItem::kLabelString);
    EXPECT_EQ(paste.GetField(0)->GetObject2Value(), "AB");
    // Without an argument, Paste takes the current document of the application, so the parent is
    // its section.
    EXPECT_EQ(paste.GetField(0)->m_pParent, &Section());
}

TEST_F(CopyConditionsTest, RefusedClipboardTextsGiveNothing)
{
    // In order: the right element under another format, another root element, XML that is not
    // closed, an empty text and a text that is not XML.
    const struct {
        int format;
        const char* text;
    } cases[] = {
        {CClipboardService::kConditionGroups, "<copy_record_selection/>"}, // other format
        {CClipboardService::kRowConditions, "<copy_group><field name=\"a\"/></copy_group>"},
        {CClipboardService::kRowConditions, "<copy_record_selection><field name=\"a\">"},
        {CClipboardService::kRowConditions, ""},
        {CClipboardService::kRowConditions, "plain text"},
    };
    for (const auto& c : cases) {
        // A new clipboard for each case, so a text left by an earlier one cannot be pasted by
        // mistake.
        CClipboardService::Install(std::make_unique<CMemoryClipboard>());
        SetClipboardText(QString::fromUtf8(c.text), c.format);
        CM02_CopyRecordSelection paste;
        EXPECT_EQ(paste.Paste(), 1) << c.text;
        EXPECT_EQ(paste.GetCount(), 0) << c.text;
    }
    // A refused paste reports its failure by the return value and stays silent.
    EXPECT_TRUE(m_app.Boxes().ShownTexts().isEmpty());
}
