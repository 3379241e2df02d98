/*
 * Tests the file processing options: how they are read from XML when children are absent or hold
 * unknown words, and when a change made in a dialog marks the document as having modified options.
 */
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
TEST(FileProcess, AbsentChildrenKeepDefaultsAndOddValuesAreIgnored)
{
    CModelTestApp app;
    CKSX doc;
    CM01_FileProcess& fp = *doc.m_pFileProcess;
    // An absent maximum keeps its 1, "no" turns the minimum to 0, and the unknown word "median"
    // leaves the average setting at 1. The unknown child element must not make the load fail.
    auto node = CXmlReader::Parse(QStringLiteral(
        "<file_process><org_db format=\"tsv\"/><later_version x=\"1\"/>"
        "<sample_record ave=\"YES\" min=\"no\"/><ave value=\"median\"/><excel/></file_process>"));
    ASSERT_EQ(fp.OpenKSX(*node), 0);
    EXPECT_EQ(fp.m_pSampleRecord->GetAve(), 1);
    EXPECT_EQ(fp.m_pSampleRecord->GetMin(), 0);
    EXPECT_EQ(fp.m_pSampleRecord->GetMax(), 1);
    EXPECT_EQ(fp.m_pLayoutFile->GetOutput(), 0);
    EXPECT_EQ(fp.m_pInField->GetNull(), 0);
    EXPECT_EQ(fp.m_pAve->GetValue(), 1);
    EXPECT_EQ(fp.GetExcelReturn(), QString()); // present without "return": empty substitute

    // A code outside its words is written empty and ignored on the next load.
    fp.m_pLayoutFile->SetFromView(7);
    CXmlElement saved("layout_file");
    ASSERT_EQ(fp.m_pLayoutFile->Save(saved), 0);
    EXPECT_EQ(saved.Attribute("output"), QString());
}

TEST(FileProcess, OptionsMarkTheDocumentOnlyWhenAValueChanges)
{
    CModelTestApp app;
    CKSX doc;
    CM01_FileProcess& fp = *doc.m_pFileProcess;
    // Putting the current values back must leave the mark false. The new substitute text for Excel
    // is then the one change that can set it.
    fp.m_pInField->SetFromDialog(fp.m_pInField->GetNull());
    fp.m_pAve->SetFromDialog(fp.m_pAve->GetValue());
    fp.m_pExcel->SetFromDialog(fp.m_pExcel->GetReturn());
    EXPECT_FALSE(doc.m_bOptionsModified);
    fp.m_pExcel->SetFromDialog(QStringLiteral("<br>"));
    EXPECT_TRUE(doc.m_bOptionsModified);
    EXPECT_EQ(fp.GetExcelReturn(), QStringLiteral("<br>"));
}
} // namespace
