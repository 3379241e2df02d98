/*
 * Tests how an input file list accepts, refuses and applies data files, using real files written
 * under the test application's home. A file is read with the working settings, then checked, and
 * only an accepted one is inserted and turned into field definitions. Those definitions live in a
 * working copy beside the style sheet's own, and loading from and applying to the model join the
 * two. Message boxes and dialogs are answered by scripts, which have to be queued before the call
 * that opens the dialog.
 */
#include "views/V13_InputFiles.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D133_Dialog.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "platform/TextEncoding.h"
#include "tests/platform/XlsxFixture.h"
#include "tests/support/UiTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// The two leading bytes are the little-endian byte order mark. The text follows in the host's own
// byte order, so mark and text agree on a little-endian machine only.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

class V13_InputFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start());
        m_files = std::make_unique<CV13_InputFiles>(OrgDB(), Fields());
        m_files->LoadFromModel();
    }
    void TearDown() override
    {
        // Fails a test that met a dialog nobody answered, and prints the list so the dialog can be
        // identified.
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CM0101_OrgDB* OrgDB() { return m_ui.App().GetDocument()->m_pFileProcess->m_pOrgDB.get(); }
    CM0102_FldFormat* Fields() { return m_ui.App().GetDocument()->m_pFileProcess->m_pFldFormat.get(); }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_ui.Home().FilePath(QStringLiteral("usr/work/") + name);
        // An EXPECT is used because gtest's ASSERT macros cannot be used in a function that
        // returns a value. A failed write is reported, yet the path is still returned.
        EXPECT_TRUE(WriteAllBytes(path, bytes));
        return path;
    }
    // The style sheet's definitions: names with their use order.
    void SetModelFields(const QList<QPair<QString, int>>& fields)
    {
        Fields()->m_aOrder.clear();
        for (const auto& [name, ksx] : fields) {
            Fields()->m_aOrder.push_back(std::make_unique<CM010201_Order>(Fields(), name, ksx));
            // Set after the push, so the size is already the entry's 1-based number: the first
            // definition gets 1.
            Fields()->m_aOrder.back()->m_nNum = int(Fields()->m_aOrder.size());
            if (ksx > 0)
                Fields()->m_aOrder.back()->m_aLayout = {ksx};
        }
        // SetUp loaded the working copy before these definitions existed, so it has to be loaded
        // again to see them.
        m_files->LoadFromModel();
    }
    // Reads a file with the working settings; null when the reader refused it.
    std::unique_ptr<CM010101_Order> Read(const QString& path, const QString& sheet = QString())
    {
        auto file = m_files->NewFile(path, sheet, 0);
        if (file->LoadFile(CM010101_Order::kOpening) != 0)
            return nullptr;
        return file;
    }
    // Reads, checks and, when accepted, adds the file; the check's result.
    int Add(const QString& path, const QString& sheet = QString())
    {
        // Returns -1 when the reader refuses the file, which keeps that case apart from a refusal
        // by the check, where the tests expect 1.
        auto file = Read(path, sheet);
        if (!file)
            return -1;
        const int result = m_files->CheckInputFile(*file);
        if (result == 0) {
            // The check comes before the insertion, so a refused file never enters the list. The
            // current count as position appends the file, and ownership passes to the list here.
            m_files->InsertInputFile(m_files->GetFileCount(), std::move(file));
            m_files->CreateFieldsFromTitle();
        }
        return result;
    }
    QStringList WorkingNames() const
    {
        QStringList names;
        // Each entry joins name and use order, as in "価格:2"; a use order of 0 marks a column that
        // is not used.
        for (const auto& o : m_files->m_aField)
            names << QStringLiteral("%1:%2").arg(o->m_strName).arg(o->m_nKSX);
        return names;
    }

    CUiTestApp m_ui;
    std::unique_ptr<CV13_InputFiles> m_files;
};
} // namespace

TEST_F(V13_InputFiles, TheChecksRefuseABadFileWithTheirMessage)
{
    // The last two cases fail through the record numbers: a title record of 3 in a file of two
    // lines, and a first data record of 2 in a file of one line.
    const struct {
        const char* name;
        QByteArray bytes;
        int titleRec, firstRec;
        const char* message; // the start of the text shown
    } cases[] = {
        {"sjis_one_column.csv", CTextEncoding::EncodeShiftJIS(u"品名\n茶\n"), 1, 2, "下記ファイルには指定の区切り文字がありません。"},
        {"utf8_no_titles.csv", QByteArray(",\n1,2\n"), 1, 2, "タイトルレコードにフィールド名が設定されていません。"},
        {"utf16_twice.csv", Utf16(QStringLiteral("品名,品名\r\n茶,湯\r\n")), 1, 2, "入力ファイルに同一フィールド名「品名」が複数存在する"},
        {"no_title.csv", QByteArray("a,b\n1,2\n"), 3, 1, "タイトルレコードが存在しません。"},
        {"no_records.csv", QByteArray("a,b\n"), 1, 2, "レコードが存在しない、または読み込みできません。"},
    };
    for (const auto& c : cases) {
        m_files->m_values.titleRec = c.titleRec;
        m_files->m_values.firstRec = c.firstRec;
        auto file = Read(Write(QString::fromUtf8(c.name), c.bytes));
        // The reader has to accept these files, because the refusal under test belongs to the
        // check that follows.
        ASSERT_TRUE(file) << c.name;
        QString shown;
        Script::Answer(MessageAnswer::kOk, &shown);
        EXPECT_EQ(m_files->CheckInputFile(*file), 1) << c.name;
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.message))) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(m_files->m_aField.empty()) << c.name;
    }
}

TEST_F(V13_InputFiles, AFirstFileMakesTheDefinitionsAndASecondMustMatchIt)
{
    EXPECT_EQ(Add(Write("a.csv", CTextEncoding::EncodeShiftJIS(u"品名,,価格\n茶,x,100\n"))), 0);
    // Empty names are neither used nor typeset; the others are numbered in column order.
    ASSERT_EQ(m_files->m_aField.size(), 3u);
    EXPECT_EQ(WorkingNames(), (QStringList{"品名:1", ":0", "価格:2"}));
    EXPECT_EQ(m_files->m_aField[2]->m_aLayout, QList<int>{2});
    EXPECT_TRUE(m_files->m_aField[1]->m_aLayout.isEmpty());
    EXPECT_EQ(m_files->m_aUsed.size(), 2);

    // Same titles in a different encoding from the first file: only the format has to match, so
    // this one is accepted.
    EXPECT_EQ(Add(Write("b.csv", "品名,,価格\nx,y,z\n")), 0);
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    // Four columns instead of three, with the blank ones at the end, so the titles differ from the
    // first file in both count and position.
    const QString other = Write("c.csv", "品名,価格,,\nx,y,,\n");
    EXPECT_EQ(Add(other), 1);
    EXPECT_EQ(shown, QStringLiteral("追加ファイルは書式が異なります。\n第１ファイルと同じ書式のファイルを指定してください。\n第１ファイル：%1\n追加ファイル：%2")
                         .arg(m_files->GetFile(0)->GetFName(), other));
    EXPECT_EQ(m_files->GetFileCount(), 2);
}

TEST_F(V13_InputFiles, AnExcelSheetIsNamedWithItsSheetAndOneColumnIsRefused)
{
    m_files->m_values.format = CM010101_Order::kExcel;
    m_files->m_values.delimiter = QStringLiteral("xls");
    const QString book = m_ui.Home().FilePath(QStringLiteral("usr/work/book.xlsx"));
    // The one-column sheet is stored second, so the refusal below also shows that the sheet is
    // found by its name and not by its position.
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(
        book,
        {{"two", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row>"},
         {"one", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"}}));
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    EXPECT_EQ(Add(book, QStringLiteral("one")), 1);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ファイル名：") + book + QStringLiteral("：one"))) << shown.toStdString();
    EXPECT_EQ(Add(book, QStringLiteral("two")), 0);
    EXPECT_EQ(WorkingNames(), (QStringList{"a:1", "b:2"}));
}

TEST_F(V13_InputFiles, TheFirstFileIsComparedWithTheStyleSheetsDefinitions)
{
    SetModelFields({{"品名", 1}, {"価格", 2}, {"備考", 0}});
    const QString reordered = Write("r.csv", "価格,品名,備考\n1,2,3\n");
    // Another order: No refuses, Yes takes the file's order with the uses kept.
    Script::Answer(MessageAnswer::kNo);
    EXPECT_EQ(Add(reordered), 1);
    EXPECT_EQ(WorkingNames(), (QStringList{"品名:1", "価格:2", "備考:0"}));
    Script::Answer(MessageAnswer::kYes);
    EXPECT_EQ(Add(reordered), 0);
    EXPECT_EQ(WorkingNames(), (QStringList{"価格:2", "品名:1", "備考:0"}));
}

TEST_F(V13_InputFiles, AUsedColumnGoneIsPairedOrTheFileRefused)
{
    // The file written next lacks 品名, which is used, and 備考, which is not. Only the used one needs
    // a partner.
    SetModelFields({{"品名", 1}, {"価格", 2}, {"備考", 0}});
    const QString renamed = Write("n.csv", "価格,名称\n1,2\n");
    // Cancel at the question, then Cancel in the pairing dialog: refused, nothing changed.
    Script::Answer(MessageAnswer::kCancel);
    EXPECT_EQ(Add(renamed), 1);
    // Two scripts for one call: OK at the question leads on to the pairing dialog, where c2
    // cancels.
    Script::Answer(MessageAnswer::kOk);
    Script::Click(QStringLiteral("c2"));
    EXPECT_EQ(Add(renamed), 1);
    EXPECT_EQ(WorkingNames(), (QStringList{"品名:1", "価格:2", "備考:0"}));
    EXPECT_EQ(m_files->GetFileCount(), 0);

    Script::Answer(MessageAnswer::kOk);
    CDialogRunner::Push([](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("choice1"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("列002：名称")));
        // Changing the index from code does not emit activated in Qt, so the signal a user's
        // choice would send is emitted by hand.
        emit combo->activated(combo->currentIndex());
        d.findChild<QPushButton*>(QStringLiteral("c1"))->click();
    });
    EXPECT_EQ(Add(renamed), 0);
    // 名称 takes over use order 1 from 品名, the file's column order wins, and the unused 備考 is
    // dropped.
    EXPECT_EQ(WorkingNames(), (QStringList{"価格:2", "名称:1"}));
    // The old and new names are parallel lists: 品名 becomes 名称 at index 0, while 価格 keeps its name
    // at index 1.
    EXPECT_EQ(m_files->m_aOldNames, (QStringList{"品名", "価格"}));
    EXPECT_EQ(m_files->m_aNewNames, (QStringList{"名称", "価格"}));

    // Applied: the style sheet's column takes the new name.
    m_files->ApplyToModel(m_ui.App().GetDocument());
    EXPECT_EQ(Fields()->m_aOrder[1]->m_strName, "名称");
    EXPECT_EQ(Fields()->m_aOrder[1]->m_nKSX, 1);
    EXPECT_TRUE(m_files->m_aOldNames.isEmpty());
    EXPECT_EQ(OrgDB()->m_aOrder.size(), 1u);
}

TEST_F(V13_InputFiles, TheEncodingIsAskedOnlyForAFixedChoiceThatDiffers)
{
    const QString utf16 = Write("u.csv", Utf16(QStringLiteral("a,b\r\n1,2\r\n")));
    // The file is detected as code 3. Choices 0 and 3 pass without a question; for choice 2, Yes
    // switches to 3, No keeps 2, and Cancel returns 1.
    const struct {
        short chosen;
        int answer; // 0: no question expected
        int result;
        short code;
    } cases[] = {
        {0, 0, 0, 0}, {3, 0, 0, 3}, {2, MessageAnswer::kYes, 0, 3}, {2, MessageAnswer::kNo, 0, 2},
        {2, MessageAnswer::kCancel, 1, -1},
    };
    for (const auto& c : cases) {
        QString shown;
        if (c.answer)
            Script::Answer(c.answer, &shown);
        // Starts at a value that is no expected choice, so the Cancel case can show that the
        // output was left untouched.
        short code = -1;
        EXPECT_EQ(CV13_InputFiles::ChooseEncoding(utf16, c.chosen, CTextEncoding::CodeName(c.chosen), code), c.result);
        EXPECT_EQ(code, c.code) << c.chosen << " " << c.answer;
        // A script still pending would mean that the expected question was never asked.
        EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
        if (c.answer) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("下記ファイルは、別の文字コード「Unicode」で作成されています。\nファイル：") + utf16));
        }
    }
    // A file that cannot be read is said so, never silently dropped.
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    short code = -1;
    EXPECT_EQ(CV13_InputFiles::ChooseEncoding(utf16 + QStringLiteral(".gone"), 2, QStringLiteral("シフトJIS"), code), 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("下記ファイルを読むことができません。")));
}

TEST_F(V13_InputFiles, OrdersAreClosedUpAndGapsHideNoUsedColumn)
{
    const auto add = [this](const QString& name, int ksx, QList<int> layout) {
        m_files->m_aField.push_back(std::make_unique<CM010201_Order>(Fields(), name, ksx));
        m_files->m_aField.back()->m_aLayout = layout;
    };
    add("a", 4, {7});
    add("b", 1, {3});
    add("c", 2, {});
    add("d", 0, {5});
    m_files->BuildFieldLists();
    ASSERT_EQ(m_files->m_aUsed.size(), 3); // use orders 1, 2, 4: all listed
    EXPECT_EQ(m_files->m_aUsed[2]->m_strName, "a");
    EXPECT_EQ(m_files->m_aUnused.size(), 1);

    m_files->SortUsedFields();
    m_files->RenumberLayoutOrders();
    // Use orders 1, 2, 4 close up to 1, 2, 3, so "a" moves from 4 to 3. Layout orders 3 and 7
    // become 1 and 2, "c" is used without a layout order and gets the next one, 3, and the unused
    // "d" loses its 5 without taking up a number.
    const struct {
        int ksx;
        QList<int> layout;
    } expected[] = {{3, {2}}, {1, {1}}, {2, {3}}, {0, {}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_files->m_aField[size_t(i)]->m_nKSX, expected[i].ksx) << i;
        EXPECT_EQ(m_files->m_aField[size_t(i)]->m_aLayout, expected[i].layout) << i;
    }
}
