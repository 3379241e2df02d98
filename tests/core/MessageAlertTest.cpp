/*
 * Checks that the string table has no clashing ids, and that a message box in automatic mode
 * answers itself while it is constructed. The application object holds the mode and the status
 * file path that the boxes use, so both are set before the first box.
 */
#include "core/HeadlessServices.h"
#include "core/MessageAlert.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StringTable, HasNoConflictingIds)
{
    EXPECT_TRUE(CStringTable::Conflicts().isEmpty());
    EXPECT_EQ(CStringTable::Load(239), QStringLiteral("iniファイルが存在しないので起動できません。\r\niniファイル：XXXX"));
}

TEST(MessageAlert, AutomaticModeAnswersAndWritesOnlyTheLastMessage)
{
    QTemporaryDir dir;
    CZWTApp app(dir.path());
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    app.SetServices(std::move(services));
    app.SetAutoMode(true);
    app.m_strStatusFile = dir.filePath("st.txt");

    CMessageAlert first(nullptr, "XXXX YYYY XXXX", "cap", MessageType::kYesNo, "YYYY", "y");
    // Inserted text is not searched for marks again: replacing XXXX first and then YYYY would give
    // "y y y".
    EXPECT_EQ(first.m_strText, "YYYY y YYYY");
    EXPECT_EQ(first.m_nResult, MessageAnswer::kNo);
    CMessageAlert second(nullptr, 239, 238, MessageType::kOkCancel, "/zwt.ini");
    EXPECT_EQ(second.m_nResult, MessageAnswer::kCancel);
    const QByteArray bytes = ReadAllBytes(app.m_strStatusFile);
    EXPECT_EQ(bytes, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(second.m_strText + "\r\n"));

    app.m_strStatusFile = dir.filePath("no/folder/st.txt"); // ignored, no crash
    CMessageAlert third(nullptr, "t", "c", MessageType::kYesNoCancel);
    EXPECT_EQ(third.m_nResult, MessageAnswer::kCancel);
}
