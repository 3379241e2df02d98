#include "model/M08_Execution.h"

#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "platform/XmlElement.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
CXmlElement Element(const QString& name, const QList<std::pair<QString, QString>>& attributes)
{
    CXmlElement e(name);
    for (const auto& [key, value] : attributes)
        e.SetAttribute(key, value);
    return e;
}
} // namespace

TEST(ExecutionSection, ReadingRulesOfTheSmallElements)
{
    CM08_Execution ex(nullptr);
    CXmlElement node(QStringLiteral("execution"));
    node.AppendElement(Element("sample_db", {{"input", "maybe"}}));
    node.AppendElement(Element("org_db", {{"num", "12ab"}}));
    node.AppendElement(Element("output_text", {{"fname", "/o/t.txt"}}));                 // no flag, a file: on
    node.AppendElement(Element("intermediate", {{"process", "sort_file"}, {"fname", "/s"}, {"output", "no"}}));
    node.AppendElement(Element("intermediate", {{"process", "other"}, {"fname", "/x"}}));
    node.AppendElement(Element("newer_element", {{"fname", "/x"}}));
    node.AppendElement(Element("output_table", {{"format", "TSV"}}));
    CXmlElement& doc = node.AppendElement(Element("template_doc", {{"section", "B"}}));
    doc.AppendElement(Element("section", {{"name", "A"}}));
    doc.AppendElement(Element("section", {{"name", "C"}}));
    ASSERT_EQ(ex.OpenKSX(node), 0);

    EXPECT_EQ(ex.m_pSampleDB->m_nInput, 1);
    EXPECT_EQ(ex.m_pOrgDB->m_nNum, 12);
    EXPECT_EQ(ex.m_pOutputText->m_nOutput, 1);
    EXPECT_EQ(ex.m_aIntermediate[1]->m_strFName, "/s");
    EXPECT_EQ(ex.m_aIntermediate[1]->m_nOutput, 0);
    EXPECT_NE(ex.m_aIntermediate[0]->m_strFName, "/x");
    EXPECT_NE(ex.m_aIntermediate[2]->m_strFName, "/x");
    EXPECT_EQ(ex.m_pOutputTable->m_nFormat, 1);
    EXPECT_EQ(ex.m_pTemplateDoc->GetSectionNames(), (QStringList {"A", "C", "B"}));

    CXmlElement saved(QStringLiteral("execution"));
    ASSERT_EQ(ex.Save(saved), 0);
    const CXmlElement* table = saved.FirstElement(QStringLiteral("output_table"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Attribute(QStringLiteral("format")), "csv");
    EXPECT_EQ(saved.FirstElement(QStringLiteral("template_doc"))->Elements().size(), 3u);
    EXPECT_EQ(saved.Elements().size(), 13u);
}

TEST(ExecutionSection, OutputTextWithoutFlagOrFileStaysOff)
{
    CM08_Execution ex(nullptr);
    CXmlElement node(QStringLiteral("execution"));
    node.AppendElement(Element("output_text", {{"fname", ""}}));
    ASSERT_EQ(ex.OpenKSX(node), 0);
    EXPECT_EQ(ex.m_pOutputText->m_nOutput, 0);
}

TEST(ExecutionSection, CommandLineOutputsReplaceTheStoredOnes)
{
    struct Case {
        const char* what;
        ExecutionOverrides overrides;
        short textOutput;
        QString textName;
        short docOutput;
        QString docName;
        short textOpen;
        short tableOutput;
        QString tableName;
        short tableOpen;
    };
    const Case cases[] = {
        {"interactive keeps everything", {false, "/r/a.ptk", "/r/t.csv"}, 1, "/s/t.txt", 1, "/s/d.ptk", 1, 0, "/s/tab.csv", 1},
        {"document output", {true, "/r/a.ptk", ""}, 1, "/s/t.txt", 1, "/r/a.ptk", 0, 0, "/s/tab.csv", 1},
        {"capital extension is text", {true, "/r/a.PTK", ""}, 1, "/r/a.PTK", 0, "/s/d.ptk", 0, 0, "/s/tab.csv", 1},
        {"no dot is text", {true, "/r.x/out", ""}, 1, "/r.x/out", 0, "/s/d.ptk", 0, 0, "/s/tab.csv", 1},
        {"table only", {true, "", "/r/t.csv"}, 1, "/s/t.txt", 1, "/s/d.ptk", 1, 1, "/r/t.csv", 0},
    };
    for (const Case& c : cases) {
        CM08_Execution ex(nullptr);
        ex.m_pOutputText->SetFromView(1, "/s/t.txt", 3, 1);
        ex.m_pOutputDoc->SetFromView(1, "/s/d.ptk", 1);
        ex.m_pOutputTable->m_strFName = "/s/tab.csv";
        ex.m_pOutputTable->m_nOpen = 1;
        ex.ApplyOverrides(c.overrides);
        EXPECT_EQ(ex.m_pOutputText->m_nOutput, c.textOutput) << c.what;
        EXPECT_EQ(ex.m_pOutputText->m_strFName, c.textName) << c.what;
        EXPECT_EQ(ex.m_pOutputDoc->m_nOutput, c.docOutput) << c.what;
        EXPECT_EQ(ex.m_pOutputDoc->m_strFName, c.docName) << c.what;
        EXPECT_EQ(ex.m_pOutputText->m_nOpen, c.textOpen) << c.what;
        EXPECT_EQ(ex.m_pOutputDoc->m_nOpen, c.textOpen) << c.what;
        EXPECT_EQ(ex.m_pOutputTable->m_nOutput, c.tableOutput) << c.what;
        EXPECT_EQ(ex.m_pOutputTable->m_strFName, c.tableName) << c.what;
        EXPECT_EQ(ex.m_pOutputTable->m_nOpen, c.tableOpen) << c.what;
    }
}

TEST(ExecutionSection, ColumnListFollowsTheColumnsAndKeepsChoices)
{
    CM0808_OutputTable table(nullptr);
    table.UpdateFieldList({"a", "b"});
    table.m_aField[0]->m_strModName = "A";
    table.m_aField[1]->m_nOutput = 0;
    table.m_aField[1]->m_strModName = "X";
    table.m_aField.push_back(std::make_unique<CM080801_Field>(&table, "b")); // a second "b": not copied
    table.UpdateFieldList({"b", "c"});
    ASSERT_EQ(table.m_aField.size(), 3u);
    EXPECT_EQ(table.m_aField[0]->m_strName, "b");
    EXPECT_EQ(table.m_aField[0]->m_nOutput, 0);
    EXPECT_EQ(table.m_aField[0]->m_strModName, "X");
    EXPECT_EQ(table.m_aField[1]->m_strName, "c");
    EXPECT_EQ(table.m_aField[1]->m_nOutput, 1);
    EXPECT_EQ(table.m_aField[1]->m_strModName, "c");
    // "a" is named no more: its entry stays after the others, with its choices.
    EXPECT_EQ(table.m_aField[2]->m_strName, "a");
    EXPECT_EQ(table.m_aField[2]->m_strModName, "A");

    CM08_Execution ex(nullptr); // no document: only the five record-number columns
    ex.m_pOutputTable->UpdateFieldList();
    ASSERT_EQ(ex.m_pOutputTable->m_aField.size(), 5u);
    EXPECT_EQ(ex.m_pOutputTable->m_aField[0]->m_strName, QStringLiteral("!#ＤＢファイル番号"));
}

// The style sheet's rebuild drops only the entry of an input column it no longer uses; the entry
// of a column nothing makes (a column renamed away, "●" and its old name) stays, missing.
TEST(ExecutionSection, TheRebuildKeepsTheEntriesOfColumnsNothingMakes)
{
    CKSX doc;
    CM0102_FldFormat& format = *doc.m_pFileProcess->m_pFldFormat;
    format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, QStringLiteral("品名"), 1));
    format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, QStringLiteral("備考"), 0));
    CM0808_OutputTable& table = *doc.m_pExecution->m_pOutputTable;
    for (const char* name : {"●在庫", "備考", "品名", "旧加工列"}) {
        table.m_aField.push_back(std::make_unique<CM080801_Field>(&table, QString::fromUtf8(name)));
        table.m_aField.back()->m_strModName = QStringLiteral("見出し");
    }
    table.UpdateFieldList();
    QStringList names;
    for (const auto& field : table.m_aField)
        names << field->m_strName;
    EXPECT_EQ(names, (QStringList{"品名", "!#ＤＢファイル番号", "!#ＤＢレコード番号", "!#ＤＢ最終レコード番号",
                                  "!#出力レコード番号", "!#出力最終レコード番号", "●在庫", "旧加工列"}));
    EXPECT_EQ(table.FindField(QStringLiteral("●在庫"))->m_strModName, "見出し");
    EXPECT_TRUE(table.IsMissing(QStringLiteral("●在庫")));
    EXPECT_TRUE(table.IsMissing(QStringLiteral("旧加工列")));
    EXPECT_FALSE(table.IsMissing(QStringLiteral("品名")));
    EXPECT_FALSE(table.IsMissing(QStringLiteral("備考"))); // read by the run, only not used
    EXPECT_FALSE(table.IsMissing(QStringLiteral("!#出力レコード番号")));
}

// A rebuild tells whether it changed what a run of the table writes (the batch-run view then marks
// the style sheet modified): an entry added, written, to a table written by its list does; a second
// rebuild, a new order of the list, a column out of use and any change of a table that is off or
// written without its list do not.
TEST(ExecutionSection, TheRebuildTellsWhetherItChangedWhatARunWrites)
{
    CKSX doc;
    CM0102_FldFormat& format = *doc.m_pFileProcess->m_pFldFormat;
    format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, QStringLiteral("品名"), 1));
    format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, QStringLiteral("価格"), 2));
    CM0808_OutputTable& table = *doc.m_pExecution->m_pOutputTable;
    table.m_nFieldMod = 1;
    table.m_nOutput = 0;
    EXPECT_FALSE(table.UpdateFieldList()); // entries added to a table that is off
    EXPECT_EQ(table.m_aField.size(), 7u);
    table.m_aField.clear();
    table.m_nOutput = 1;
    table.m_nFieldMod = 0;
    EXPECT_FALSE(table.UpdateFieldList()); // without its list the table writes every column anyway
    table.m_aField.clear();
    table.m_nFieldMod = 1;
    EXPECT_TRUE(table.UpdateFieldList());
    EXPECT_FALSE(table.UpdateFieldList());
    std::swap(table.m_aField[0], table.m_aField[1]);
    EXPECT_FALSE(table.UpdateFieldList());
    EXPECT_EQ(table.m_aField[0]->m_strName, QStringLiteral("品名")); // the style sheet's order again
    table.m_aField[0]->m_strModName = QStringLiteral("商品名"); // the user's choice stays
    EXPECT_FALSE(table.UpdateFieldList());
    EXPECT_EQ(table.m_aField[0]->m_strModName, QStringLiteral("商品名"));
    format.m_aOrder[0]->m_nKSX = 0;
    EXPECT_FALSE(table.UpdateFieldList()); // a column out of use was not written before either
    EXPECT_EQ(table.FindField(QStringLiteral("品名")), nullptr);
    // A column the list lacks: added and written.
    std::erase_if(table.m_aField, [](const auto& field) { return field->m_strName == QStringLiteral("価格"); });
    EXPECT_TRUE(table.UpdateFieldList());
    ASSERT_NE(table.FindField(QStringLiteral("価格")), nullptr);
    EXPECT_EQ(table.FindField(QStringLiteral("価格"))->m_nOutput, 1);
}

// What marking an input column 不要 would take out of the table: a column it writes, and an entry
// that holds a choice of the user's; not a default entry of a table that is not written.
TEST(ExecutionSection, TheColumnsTheTableLosesWithTheirUse)
{
    const struct {
        short output, fieldMod;
        const char* entry; // "" none, "default", "hidden" (not written), "renamed"
        bool lost;
    } cases[] = {
        {1, 0, "", true},         {1, 1, "", false},        {1, 1, "default", true}, {1, 1, "hidden", true},
        {0, 1, "default", false}, {0, 0, "default", false}, {0, 0, "hidden", true},  {0, 1, "renamed", true},
    };
    for (const auto& c : cases) {
        CM0808_OutputTable table(nullptr);
        table.m_nOutput = c.output;
        table.m_nFieldMod = c.fieldMod;
        const QString entry = QString::fromLatin1(c.entry);
        if (!entry.isEmpty()) {
            table.m_aField.push_back(std::make_unique<CM080801_Field>(&table, QStringLiteral("在庫")));
            table.m_aField.back()->m_nOutput = entry == "hidden" ? 0 : 1;
            if (entry == "renamed")
                table.m_aField.back()->m_strModName = QStringLiteral("在庫数");
        }
        EXPECT_EQ(table.TakenOutWhenUnused({QStringLiteral("在庫")}), c.lost ? QStringList{QStringLiteral("在庫")} : QStringList())
            << c.output << c.fieldMod << c.entry;
    }
}
