/*
 * Checks where a document's initial options get their values and how they change: defaults from
 * the application's settings, then an XML element laid over them, then values handed in from a
 * dialog. Each test runs against a fresh application in its own temporary folder, and the options
 * find its settings without being passed them. Options built with a null parent serve for loading
 * and saving; those owned by a document are needed where its modified flag is checked.
 */
#include "model/KSX.h"
#include "model/M09_Initial.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
std::unique_ptr<CXmlElement> Node(const char* xml)
{
    auto node = CXmlReader::Parse(QString::fromUtf8(xml));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(node) << xml;
    return node;
}

class InitialTest : public ::testing::Test {
protected:
    // Must exist before any options object is built, since the defaults are read from its
    // settings; as a fixture member it is made before each test body.
    CModelTestApp m_app;
};
} // namespace

TEST_F(InitialTest, DefaultsComeFromTheSettingsWithTemplatesUnescaped)
{
    CZWTINI& ini = *m_app.GetINI();
    // Full-width signs stand for the ASCII ones, and a ￥ before one keeps it full-width: ”＞￥＜ is
    // read as ">＜. The settings are changed before the document is built, because construction
    // picks them up.
    ini.SetText(CZWTINI::kXmlFieldComment, QStringLiteral("＜X n=”%field_name%”＞￥＜"));
    ini.SetText(CZWTINI::kRtgFName, QStringLiteral("/abs/rtg.txt"));
    ini.SetNumber(CZWTINI::kMaxLengthIfName, 7);
    ini.SetNumber(CZWTINI::kShowDialogFieldPalette, 1);
    CKSX doc;
    const CM09_Initial& initial = *doc.m_pInitial;
    EXPECT_EQ(initial.m_XMLField.GetComment(), QStringLiteral("<X n=\"%field_name%\">＜"));
    // The tag start and end are what stands before and after %field_name% in the unescaped
    // template.
    EXPECT_EQ(initial.m_XMLField.GetTagStart(), QStringLiteral("<X n=\""));
    EXPECT_EQ(initial.m_XMLField.GetTagEnd(), QStringLiteral("\">＜"));
    EXPECT_EQ(initial.m_SampleRecord.GetComment(), QStringLiteral("<C xR=\"%rc_no%\"/>"));
    EXPECT_EQ(initial.m_KSXComment.GetDBData(), QStringLiteral("<C xD=\"%db_data%\"/>"));
    EXPECT_EQ(initial.m_RTG.GetValue(), "/abs/rtg.txt");
    EXPECT_EQ(initial.m_FolderDefinition.m_SysFolder.GetValue(), m_app.Folder() + "sys");
    EXPECT_EQ(initial.m_MaxLength.GetIfName(), 7);
    EXPECT_EQ(initial.m_ShowDialog.GetFieldPalette(), 1);
    EXPECT_EQ(initial.m_LayoutSoft.m_strImportExe, "k7_cntrl.vbs");
}

TEST_F(InitialTest, LoadingKeepsWhatTheElementDoesNotHold)
{
    CM09_Initial initial(nullptr);
    // Unknown elements and XML comments do not make loading fail. An empty comment attribute
    // counts as not given, so the sample record keeps its template.
    auto node = Node("<initial><!--x--><mystery a=\"1\"/>"
                     "<ksx_comment/>"
                     "<sample_record comment=\"\"/>"
                     "<sample_field comment=\"＜F/＞\"/>"
                     "<show_dialog field_palette=\"sometimes\"/>"
                     "<style_name prefix=\"P\"/>"
                     "<style_name suffix=\"S\"/>"
                     "<layout_soft name=\"Other\"/>"
                     "<max_length style_name=\"12ab\"/></initial>");
    ASSERT_EQ(initial.OpenKSX(*node), 0);
    EXPECT_EQ(initial.m_KSXComment.GetMaxLength(), 0);
    EXPECT_EQ(initial.m_KSXComment.GetSuffix(), "");
    EXPECT_EQ(initial.m_KSXComment.GetDBData(), QStringLiteral("<C xD=\"%db_data%\"/>"));
    EXPECT_EQ(initial.m_KSXComment.GetUserData(), QStringLiteral("<C xT=\"%user_data%\"/>"));
    EXPECT_EQ(initial.m_SampleRecord.GetComment(), QStringLiteral("<C xR=\"%rc_no%\"/>"));
    EXPECT_EQ(initial.m_SampleField.GetComment(), QStringLiteral("<F/>"));
    EXPECT_EQ(initial.m_ShowDialog.GetFieldPalette(), 0);
    EXPECT_EQ(initial.m_ShowDialog.GetConfirmation(), 1);
    EXPECT_EQ(initial.m_StyleName.GetPrefix(), ""); // the later element wins whole
    EXPECT_EQ(initial.m_StyleName.GetSuffix(), "S");
    // Only the leading digits count: "12ab" gives 12.
    EXPECT_EQ(initial.m_MaxLength.GetStyleName(), 12);
    EXPECT_EQ(initial.m_MaxLength.GetIfName(), 0);
    EXPECT_EQ(initial.m_LayoutSoft.GetName(), "Other");
    EXPECT_EQ(initial.m_LayoutSoft.m_strExportExe, "k7_cntrl.vbs"); // scripts stay those of the settings
    EXPECT_EQ(initial.m_FrequencyTable.GetValue(), m_app.Folder() + "usr/work/字数分布表.tsv");
}

TEST_F(InitialTest, DialogOptionsAreWrittenAsWordsAndReadBack)
{
    // The last row holds numbers that have no word: they are saved as empty attributes, which
    // change nothing when read back.
    const struct {
        short palette, confirmation;
        const char *paletteWord, *confirmationWord;
    } cases[] = {{2, 0, "always", "no"}, {1, 1, "on_style", "yes"}, {0, 1, "on_edit", "yes"}, {5, 3, "", ""}};
    for (const auto& c : cases) {
        CM09_Initial initial(nullptr);
        initial.m_ShowDialog.m_nFieldPalette = c.palette;
        initial.m_ShowDialog.m_nConfirmation = c.confirmation;
        CXmlElement out(QStringLiteral("initial"));
        ASSERT_EQ(initial.Save(out), 0);
        const CXmlElement* show = out.FirstElement("show_dialog");
        ASSERT_TRUE(show);
        EXPECT_EQ(show->Attribute("field_palette"), c.paletteWord);
        EXPECT_EQ(show->Attribute("confirmation"), c.confirmationWord);

        CM09_Initial back(nullptr);
        // Differs from the default 0, so the "on_edit" row proves that 0 was really read, and the
        // last row that an unknown word leaves the value alone.
        back.m_ShowDialog.m_nFieldPalette = 1;
        ASSERT_EQ(back.OpenKSX(out), 0);
        // The palette alone can decide for both values, because the only row with a palette above
        // 2 also has the unknown confirmation 3.
        const bool known = c.palette <= 2;
        EXPECT_EQ(back.m_ShowDialog.GetFieldPalette(), known ? c.palette : 1);
        EXPECT_EQ(back.m_ShowDialog.GetConfirmation(), known ? c.confirmation : 1);
    }
}

TEST_F(InitialTest, OptionsDialogMarksOnlyRealChanges)
{
    CKSX doc;
    CM09_Initial& initial = *doc.m_pInitial;

    CM0909_LayoutSoft page(nullptr);
    page.m_strFName = QStringLiteral("/other/preview.ptk");
    initial.m_LayoutSoft.SetFromDialog(page); // same name: nothing is taken
    EXPECT_NE(initial.m_LayoutSoft.m_strFName, page.m_strFName);
    initial.m_ShowDialog.SetFromDialog(initial.m_ShowDialog.GetFieldPalette(), initial.m_ShowDialog.GetConfirmation());
    // The plain setter changes the value without marking the options as modified, unlike a change
    // through SetFromDialog.
    initial.m_ShowDialog.SetConfirmation(0);
    EXPECT_FALSE(doc.m_bOptionsModified);

    page.m_strName = QStringLiteral("Other");
    page.m_aOptionExe = QStringList {"/bin/true"};
    initial.m_LayoutSoft.SetFromDialog(page);
    EXPECT_TRUE(doc.m_bOptionsModified);
    EXPECT_EQ(initial.m_LayoutSoft.GetName(), "Other");
    EXPECT_EQ(initial.m_LayoutSoft.m_strFName, "/other/preview.ptk");
    EXPECT_EQ(initial.m_LayoutSoft.m_aOptionExe, QStringList {"/bin/true"});
    // The page was built with a null parent; taking its values must not overwrite the link to the
    // owner, through which the document is reached.
    EXPECT_EQ(initial.m_LayoutSoft.m_pParent, &initial);

    doc.m_bOptionsModified = false;
    // Confirmation is already 0 from the setter above, so the palette's change alone has to raise
    // the flag.
    initial.m_ShowDialog.SetFromDialog(2, 0);
    EXPECT_TRUE(doc.m_bOptionsModified);
    EXPECT_EQ(initial.m_ShowDialog.GetFieldPalette(), 2);
}
