/*
 * Checks how processed columns travel over the clipboard, either whole or as single parts. A copy
 * object writes the chosen columns as XML text under a clipboard format of its own, and a separate
 * paste object reads that text back, so the two share nothing but the clipboard. Whole columns are
 * then inserted into a view's list under unique names, while parts are laid over the columns
 * already selected. The lists are held by the tests and stand for a view, so the documents' own
 * sections stay empty.
 */
#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M04_CopyTextProcess.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
class CopyTextProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new clipboard of its own, so text left by one test cannot be pasted by
        // the next.
        CClipboardService::Install(std::make_unique<CMemoryClipboard>());
        m_app.ResetDocument();
    }
    void TearDown() override { CClipboardService::Install(nullptr); }
    static void AddInputColumn(CKSX& doc, const QString& name)
    {
        CM0102_FldFormat& format = *doc.m_pFileProcess->m_pFldFormat;
        format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, name, 1));
    }
    static CM0402_NewField& Add(CM04_TextProcess::FieldList& list, CM04_TextProcess* section, const QString& name,
                                const QString& input, const QString& prefix = QString(), const QString& table = QString())
    {
        list.push_back(std::make_unique<CM0402_NewField>(section));
        CM0402_NewField& column = *list.back();
        column.m_strName = name;
        // The list already contains the new column here, so its size is the number counted from 1.
        column.m_nNum = int(list.size());
        column.AddInField(std::make_unique<CM040201_InField>(&column, input));
        column.m_pAdditionalWord->m_pPrefix->m_strWord = prefix;
        if (!table.isEmpty())
            column.m_pConversionTable->AddFile(
                std::make_unique<CM04020301_File>(column.m_pConversionTable.get(), table, 0));
        return column;
    }
    CModelTestApp m_app;
};
} // namespace

TEST_F(CopyTextProcessTest, WholeColumnsPasteIntoAnotherDocumentUnderUniqueNames)
{
    CKSX& first = *m_app.GetDocument();
    CM04_TextProcess::FieldList list;
    Add(list, first.m_pTextProcess.get(), "見出し", "書名", "＜B＞");
    Add(list, first.m_pTextProcess.get(), "価格2", "価格", QString(), m_app.Folder() + "missing.txt");
    list[0]->m_strDelimiter2Join = " ";
    CM04_CopyTextProcess copy;
    copy.m_nStringSelection = copy.m_nConversionTable = copy.m_nAdditionalWord = 1;
    // Rows count from 1. The second argument lists rows copied whole, the third those of which
    // only parts are copied.
    ASSERT_EQ(copy.Copy(list, {1, 2}, {}), 0);
    const QString text = GetClipboardText(CClipboardService::kProcessedColumns);
    EXPECT_TRUE(text.startsWith("<copy_text_process string_selection=\"1\" conversion_table=\"1\" additional_word=\"1\">"
                                "<new_field name=\"見出し\" num=\"1\" delimiter2join=\"￥ｓ\""))
        << text.toStdString();

    CKSX second;
    // Only one of the two input columns exists in the second document, which is what triggers the
    // warning for the other on each paste.
    AddInputColumn(second, "書名");
    second.m_pTextProcess->m_pNewName->m_strSuffix = "~";
    CM04_TextProcess::FieldList view;
    Add(view, second.m_pTextProcess.get(), "見出し", "書名");
    for (int round = 1; round <= 2; ++round) {
        CM04_CopyTextProcess paste;
        ASSERT_EQ(paste.Paste(&second), 0);
        ASSERT_TRUE(paste.IsWhole());
        ASSERT_EQ(paste.GetCount(), 2);
        EXPECT_EQ(paste.GetNewField(0)->m_pParent, second.m_pTextProcess.get());
        EXPECT_EQ(paste.GetNewField(0)->m_strDelimiter2Join, " ");
        // Round 1 inserts after the existing column. Index 99 in round 2 lies past the end and has
        // to append instead of failing.
        paste.InsertCopies(view, round == 1 ? 1 : 99);
    }
    // The first paste finds its first name taken and adds ~1, while the second name is still free.
    // The second paste meets both again and moves on to ~2 and ~1.
    const char* names[] = {"見出し", "見出し~1", "価格2", "見出し~2", "価格2~1"};
    ASSERT_EQ(view.size(), 5u);
    for (size_t i = 0; i < view.size(); ++i)
        EXPECT_EQ(view[i]->GetName(), QString::fromUtf8(names[i]));
    EXPECT_EQ(view[1]->m_pAdditionalWord->m_pPrefix->m_strWord, "＜B＞");
    ASSERT_EQ(view[2]->m_pConversionTable->GetCount(), 1);
    EXPECT_EQ(view[2]->m_pConversionTable->GetFile(0)->GetTable(), nullptr); // missing: kept without data
    // InsertCopies fills only the view's list; the section itself is not touched.
    EXPECT_EQ(second.m_pTextProcess->GetCount(), 0);
    // "価格" is not an input column of the second document: one warning per paste.
    EXPECT_EQ(m_app.Boxes().ShownTexts(), (QStringList {CStringTable::Load(390), CStringTable::Load(390)}));
    EXPECT_EQ(first.m_pTextProcess->GetCount(), 0);
}

TEST_F(CopyTextProcessTest, PartsReplaceOnlyTheFlaggedPartOfEverySelectedColumn)
{
    CM04_TextProcess* section = m_app.GetDocument()->m_pTextProcess.get();
    CM04_TextProcess::FieldList list;
    Add(list, section, "元", "書名", "＜B＞", "/t/a.txt");
    CM04_CopyTextProcess copy;
    copy.m_nConversionTable = 1;
    ASSERT_EQ(copy.Copy(list, {}, {1}), 0);
    CM04_CopyTextProcess paste;
    // No document is passed: the parts go into existing columns.
    ASSERT_EQ(paste.Paste(), 0);
    EXPECT_FALSE(paste.IsWhole());

    CM04_TextProcess::FieldList targets;
    Add(targets, section, "甲", "著者", "前", "/t/b.txt");
    Add(targets, section, "乙", "頁");
    // One target has a table that must be replaced, the other has none and must gain one. Each
    // needs its own copy, as the parent check shows.
    paste.PasteInto({targets[0].get(), targets[1].get()});
    for (const auto& column : targets) {
        ASSERT_EQ(column->m_pConversionTable->GetCount(), 1);
        EXPECT_EQ(column->m_pConversionTable->GetFile(0)->m_strFName, "/t/a.txt");
        EXPECT_EQ(column->m_pConversionTable->m_pParent, column.get());
    }
    EXPECT_EQ(targets[0]->GetName(), "甲");
    EXPECT_EQ(targets[0]->m_pAdditionalWord->m_pPrefix->m_strWord, "前");
    EXPECT_EQ(targets[1]->GetInField(0).m_strName, "頁");
}

TEST_F(CopyTextProcessTest, RefusedTextsGiveNoColumns)
{
    CM04_TextProcess::FieldList list;
    Add(list, m_app.GetDocument()->m_pTextProcess.get(), "元", "書名");
    ASSERT_EQ(CM04_CopyTextProcess().Copy(list, {}, {1}), 0); // flags 0: cells outside the part columns
    // The null entry has to come first, because it leaves the text of the copy above on the
    // clipboard and the later entries overwrite it. The others have a wrong root element despite
    // valid flags, elements that are not closed, and no text at all.
    const char* texts[] = {
        nullptr, // what that copy wrote
        "<copy_sort_keys string_selection=\"1\" conversion_table=\"1\" additional_word=\"1\"><new_field name=\"a\"/></copy_sort_keys>",
        "<copy_text_process string_selection=\"1\"><new_field name=\"a\">",
        "",
    };
    for (const char* text : texts) {
        if (text)
            SetClipboardText(QString::fromUtf8(text), CClipboardService::kProcessedColumns);
        CM04_CopyTextProcess paste;
        EXPECT_EQ(paste.Paste(), 1) << (text ? text : "flags 0");
        EXPECT_EQ(paste.GetCount(), 0);
    }
    EXPECT_EQ(CM04_CopyTextProcess().Copy(list, {2}, {}), 1); // no such row
}
