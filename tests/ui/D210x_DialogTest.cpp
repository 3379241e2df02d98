/*
 * Checks the three panes that start a one-column test: on a sample record, on a numbered record of
 * the input files, and on keyboard input. The first two store their choice and the owner's in the
 * shared settings and then call the owner's ExecTestOneField(); the third only makes the call.
 * CFakeOwner takes the place of the dialog and notes what the settings hold at that moment, which
 * proves that storing comes before the test. The start and end lines are read back from the trace
 * log.
 */
#include "core/TraceLog.h"
#include "dialogs/D2101_Dialog.h"
#include "dialogs/D2102_Dialog.h"
#include "dialogs/D2103_Dialog.h"
#include "dialogs/TestOneFieldOwner.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M0403_TestOneField.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The column-processing dialog as the panes see it: it records what the test found stored.
class CFakeOwner : public CTestOneFieldOwner {
public:
    // Keeps a reference, so the settings have to outlive the owner.
    explicit CFakeOwner(const CM0403_TestOneField& settings) : m_settings(settings) {}
    short GetTestDB() const override { return m_nTestDB; }
    QString GetTestFieldName() const override { return QStringLiteral("加工列"); }
    int ExecTestOneField() override
    {
        // A run counts as stored only if both the database choice and the column name match the
        // owner's. The number noted is then the sample code for choice 0 and the record number for
        // the others.
        m_aRuns.append(m_settings.m_nTestDB == m_nTestDB && m_settings.m_strOutField == GetTestFieldName()
                           ? (m_settings.m_nTestDB == 0 ? m_settings.m_nSampleRecord : m_settings.m_nRecordNum)
                           : -1);
        return m_nResult;
    }
    const CM0403_TestOneField& m_settings;
    short m_nTestDB = 0;
    // The outcome the next test is to report: 0 done, 1 failed, 2 cancelled.
    int m_nResult = 0;
    QList<int> m_aRuns; // per test: the stored sample code or record number, -1 when not stored
};

// Test settings, input files of 30 and 20 records and the milestone lines written meanwhile.
class PaneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CTraceLog::Configure(m_dir.filePath("log%02d.txt"), 1);
        // Two files with 30 and 20 records make 50 records in all, the upper limit in the
        // navigation tests.
        for (int count : {30, 20}) {
            auto order = std::make_unique<CM010101_Order>(&m_orgDB);
            for (int i = 0; i < count; ++i)
                order->AddRecord({QString::number(i)});
            m_orgDB.m_aOrder.push_back(std::move(order));
        }
    }
    // Runs before the members are destroyed, so logging has left m_dir by the time its directory
    // is deleted.
    void TearDown() override { CTraceLog::Configure(QString(), 1); }
    QStringList Milestones() const
    {
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // The log is UTF-16 behind a two-byte mark: the mark is skipped and the remaining bytes
        // are halved to give the number of units.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QStringList lines;
        // Cuts off what precedes the first star. A line without one stays whole, since mid() with
        // -1 and no length returns the full text.
        for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts))
            lines.append(line.mid(line.indexOf(QStringLiteral("★"))));
        return lines;
    }
    QTemporaryDir m_dir;
    CM0101_OrgDB m_orgDB;
    CM0403_TestOneField m_settings{nullptr};
    // Declared after m_settings, which it refers to; members are constructed in this order.
    CFakeOwner m_owner{m_settings};
};

using D2101_Dialog = PaneFixture;
using D2102_Dialog = PaneFixture;
using D2103_Dialog = PaneFixture;

const char* const kButtons[] = {"c1039", "c1040", "c1041", "c1042", "c1009"};

} // namespace

TEST_F(D2101_Dialog, EachButtonStoresItsSampleRecordAndTheOwnersChoiceBeforeTheTest)
{
    CD2101_Dialog pane(m_owner, m_settings);
    pane.show();
    // The codes do not follow the order of the buttons: the last one stands for 0.
    for (auto [button, code] : {std::pair{"c1301", 1}, std::pair{"c1302", 2}, std::pair{"c1303", 0}}) {
        m_owner.m_aRuns.clear();
        pane.findChild<QPushButton*>(button)->click();
        EXPECT_EQ(m_owner.m_aRuns, QList<int>{code}) << button;
        EXPECT_EQ(pane.GetSampleRecord(), code);
        EXPECT_TRUE(pane.findChild<QPushButton*>(button)->isEnabled());
    }
    // Only the pair of lines from the first button is compared.
    EXPECT_EQ(Milestones().mid(0, 2), (QStringList{"★★★ 単列テスト（平均レコード）開始 ★★★", "★★★ 単列テスト（平均レコード）正常終了 ★★★"}));
}

TEST_F(D2101_Dialog, TheEndLineFollowsTheOutcome)
{
    CD2101_Dialog pane(m_owner, m_settings);
    m_owner.m_nResult = 1; // failed
    pane.findChild<QPushButton*>("c1302")->click();
    m_owner.m_nResult = 2; // cancelled
    pane.findChild<QPushButton*>("c1303")->click();
    const QStringList lines = Milestones();
    // Two lines for the failed test and two for the cancelled one, the last of them without stars.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"★★★ 単列テスト（最大レコード）開始 ★★★", "★★★ 単列テスト（最大レコード）異常終了 ★★★",
                                            "★★★ 単列テスト（最小レコード）開始 ★★★"}));
    // A cancel has no end line; the log says that it was cancelled.
    EXPECT_TRUE(lines[3].endsWith("CColumnTestStep::Run() 単列テスト（最小レコード）は取り消されました")) << lines[3].toStdString();
}

TEST_F(D2102_Dialog, NavigationStaysWithinTheRecordsOfAllFiles)
{
    m_owner.m_nTestDB = 1;
    CD2102_Dialog pane(m_owner, m_settings, m_orgDB);
    pane.show();
    auto* number = pane.findChild<QLineEdit*>("c1304");
    EXPECT_EQ(pane.GetTotal(), 50);
    EXPECT_EQ(number->text(), "1");
    // The number starts at 1. Going back from 1 stays at 1 and going forward from 50 stays at 50;
    // c1039 tests the current record without moving.
    const std::pair<const char*, int> presses[] = {{"c1041", 1}, {"c1009", 50}, {"c1042", 50}, {"c1041", 49},
                                                   {"c1040", 1}, {"c1042", 2},  {"c1039", 2}};
    for (auto [button, expected] : presses) {
        pane.findChild<QPushButton*>(button)->click();
        EXPECT_EQ(number->text(), QString::number(expected)) << button;
        EXPECT_EQ(m_owner.m_aRuns.value(m_owner.m_aRuns.size() - 1), expected) << button;
    }
    // Each of the seven presses runs a test, also where the number did not change.
    EXPECT_EQ(m_owner.m_aRuns.size(), 7);
    EXPECT_EQ(Milestones().value(1), "★★★ 単列テスト（オリジナルＤＢ）正常終了 ★★★");
}

TEST_F(D2102_Dialog, ANumberOutsideTheRecordsDisablesEveryButtonAndRunsNothing)
{
    m_owner.m_nTestDB = 1;
    CD2102_Dialog pane(m_owner, m_settings, m_orgDB);
    auto* number = pane.findChild<QLineEdit*>("c1304");
    // One below and one above the range 1 to 50, no text at all, and a number too large for a
    // 32-bit int.
    for (const QString& typed : {QString("0"), QString("51"), QString(), QString("99999999999")}) {
        number->setText(typed);
        // setText() does not emit textEdited(), so the signal the pane waits for is sent by hand.
        emit number->textEdited(typed);
        for (const char* name : kButtons) {
            auto* button = pane.findChild<QPushButton*>(name);
            EXPECT_FALSE(button->isEnabled()) << name << " " << typed.toStdString();
            // click() does nothing on a disabled button, so no run may be noted.
            button->click();
        }
    }
    EXPECT_TRUE(m_owner.m_aRuns.isEmpty());
    number->setText("50");
    emit number->textEdited("50");
    EXPECT_EQ(m_settings.m_nRecordNum, 50); // typing stores the number and the owner's choice
    EXPECT_EQ(m_settings.m_strOutField, "加工列");
    for (const char* name : kButtons)
        EXPECT_TRUE(pane.findChild<QPushButton*>(name)->isEnabled()) << name;
    // Typing a valid number stores it but does not start a test.
    EXPECT_TRUE(m_owner.m_aRuns.isEmpty());
}

TEST_F(D2102_Dialog, AStoredNumberBeyondTheRecordsStartsAtOne)
{
    m_settings.m_nRecordNum = 500;
    CD2102_Dialog pane(m_owner, m_settings, m_orgDB);
    // 500 lies beyond the 50 records, so the pane falls back to the first one.
    EXPECT_EQ(pane.GetRecordNo(), 1);
    EXPECT_EQ(pane.findChild<QLineEdit*>("c1304")->text(), "1");
}

TEST_F(D2103_Dialog, TheTestRunsAndStoresNothing)
{
    m_owner.m_nTestDB = 2;
    // Set to known values so that a write by the pane would show up below.
    m_settings.m_nRecordNum = 7;
    m_settings.m_nSampleRecord = 0;
    CD2103_Dialog pane(m_owner);
    auto* button = pane.findChild<QPushButton*>("c1039");
    button->click();
    EXPECT_EQ(m_owner.m_aRuns, QList<int>{-1}); // the owner's choice was not copied into the settings
    EXPECT_EQ(m_settings.m_nRecordNum, 7);
    EXPECT_EQ(m_settings.m_nSampleRecord, 0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(Milestones(), (QStringList{"★★★ 単列テスト（KB入力）開始 ★★★", "★★★ 単列テスト（KB入力）正常終了 ★★★"}));
}
