/*
 * Runs the title check for an RTG conversion's database over small files and looks at the flags
 * and column names it leaves. One style sheet serves all the cases, its order being rebuilt for
 * each. A result of 0 means that the file was read, even if the title was switched off; a file
 * that is not there gives 1.
 */
#include "model/KSX.h"
#include "prepare/E01_CheckRTGDB.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(E01_CheckRTGDB, AnEmptyOrRepeatedNameSwitchesTheTitleRecordOff)
{
    CModelTestApp app;
    ASSERT_TRUE(QDir(app.Folder()).mkpath("usr/work")); // the reader's work file
    struct Case {
        QByteArray text;
        short format;
        int titleAfter;
        QStringList names;
    };
    const QList<Case> cases = {
        {"a\tb\tc\r\n1\t2\t3\r\n", CM010101_Order::kTab, 1, {"a", "b", "c"}},
        {"a\t\tc\r\n", CM010101_Order::kTab, 0, {"a", "", "c"}},
        {"a\tb\ta\r\n", CM010101_Order::kTab, 0, {"a", "b", "a"}},
        {"\r\n\r\nA\ta\n", CM010101_Order::kTab, 1, {"A", "a"}},           // blank lines are not records
        {"x,\"y\r\nz\",x2\r\n", CM010101_Order::kComma, 1, {"x", "y/z", "x2"}}, // line breaks become "return"
        {"", CM010101_Order::kTab, 1, {}},                                 // no record: left as it is
    };
    // Line breaks take the substitute of the open style sheet, not of the one being built.
    app.ResetDocument();
    ASSERT_NE(app.GetDocument(), nullptr);
    app.GetDocument()->m_pFileProcess->m_pExcel->m_value = QStringLiteral("/");
    CKSX ksx;
    // The two values must differ: the quoted line break in the fifth case gives "y/z" from the
    // open sheet, where "y#z" would come from this one.
    ksx.m_pFileProcess->m_pExcel->m_value = QStringLiteral("#");
    CM0101_OrgDB& orgDB = *ksx.m_pFileProcess->m_pOrgDB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(WriteAllBytes(app.Folder() + "db.txt", c.text));
        // front() below has to be the order just added, so the one of the former case goes first.
        orgDB.m_aOrder.clear();
        orgDB.m_nFormat = c.format;
        orgDB.m_nTitleRec = 1;
        orgDB.AddOrder(app.Folder() + "db.txt");
        CM010101_Order& order = *orgDB.m_aOrder.front();
        CE01_CheckRTGDB check(&order, 1);
        ASSERT_EQ(check.ExecProc(), 0);
        EXPECT_EQ(order.m_nTitleRec, c.titleAfter);
        // The switch has to reach the database entry as well as its order, so both are compared
        // with the same value.
        EXPECT_EQ(orgDB.m_nTitleRec, c.titleAfter);
        EXPECT_EQ(order.m_nFirstRec, 2); // stays as it was
        QStringList names;
        for (int i = 0; i < check.GetRecord().GetFieldCount(); ++i)
            names << check.GetRecord().GetValue(i);
        EXPECT_EQ(names, c.names);
    }

    orgDB.m_aOrder.clear();
    orgDB.AddOrder(app.Folder() + "missing.txt");
    CE01_CheckRTGDB missing(orgDB.m_aOrder.front().get(), 1);
    EXPECT_EQ(missing.ExecProc(), 1);
}
