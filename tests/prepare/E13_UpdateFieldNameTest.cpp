/*
 * Checks renaming by two parallel lists of old and new names, first as a lookup of single names,
 * then as a run over a document. The run's test plants old names in a style statement, a sort key
 * and an output table column, executes once and compares each place.
 */
#include "model/KSX.h"
#include "prepare/E13_UpdateFieldName.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

class E13_UpdateFieldName : public ::testing::Test {
protected:
    // Declared before m_doc, so it is constructed first and destroyed last.
    CModelTestApp m_app;
    CKSX m_doc;
};

TEST_F(E13_UpdateFieldName, EachNameTakesThePairOfItsFirstEqualOldName)
{
    const CE13_UpdateFieldName rename({"a", "b", "x", "x", "Name"}, {"b", "a", "y", "z", "名前"}, &m_doc);
    const QList<QPair<QString, QString>> cases = {
        {"a", "b"}, {"b", "a"}, // swapped pairs: one lookup each, no chain
        {"x", "y"},             // the first of two equal old names wins
        {"name", "name"},       // exact comparison
        {"unknown", "unknown"},
        {"", ""},
    };
    for (const auto& [name, renamed] : cases)
        EXPECT_EQ(rename.GetNewName(name), renamed) << name.toStdString();
}

TEST_F(E13_UpdateFieldName, StatementTagsSortKeysAndTableColumnsTakeTheNewNames)
{
    CM06_StyleDefinitions& styles = *m_doc.m_pStyleDefinitions;
    CM0602_StyleBun* statement = styles.CreateStyleBun(nullptr);
    // With a and b swapped, replacing a by b and then b by a over the whole text would leave "a"
    // in all three matching tags; the expected b, b, a needs each tag renamed once.
    statement->SetText(R"(<C xF="a"/> and <C xF="other"/>, <C xF="a"/><C xF="b"/>)");
    m_doc.m_pSortKeys->m_aField.push_back(std::make_unique<CM0301_Field>(m_doc.m_pSortKeys.get()));
    m_doc.m_pSortKeys->m_aField.back()->m_strName = "b";
    CM0808_OutputTable& table = *m_doc.m_pExecution->m_pOutputTable;
    table.m_aField.push_back(std::make_unique<CM080801_Field>(&table, "a"));
    table.m_aField.back()->m_nOutput = 0;
    table.m_aField.back()->m_strModName = "見出し";

    // Cleared after the setup, so the final check reflects the run alone.
    m_doc.m_bModified = false;
    CE13_UpdateFieldName({"a", "b"}, {"b", "a"}, &m_doc).ExecProc();
    EXPECT_EQ(statement->GetText(), R"(<C xF="b"/> and <C xF="other"/>, <C xF="b"/><C xF="a"/>)");
    EXPECT_EQ(m_doc.m_pSortKeys->GetField(0)->GetName(), "a");
    // The output table's entry follows its column with the choices made for it.
    EXPECT_EQ(table.m_aField.back()->m_strName, "b");
    EXPECT_EQ(table.m_aField.back()->m_nOutput, 0);
    EXPECT_EQ(table.m_aField.back()->m_strModName, "見出し");
    EXPECT_FALSE(m_doc.m_bModified); // marking is the caller's
}
