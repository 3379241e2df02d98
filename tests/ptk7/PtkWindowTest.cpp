// The layout stand-in's window: 新規作成 makes the blank document that サンプル作成 needs.
#include "tests/core/PtkTestHome.h"
#include "tests/ui/SampleCreationPath.h"
#include "tools/ptk7/PtkNewDialog.h"
#include "tools/ptk7/PtkServer.h"
#include "tools/ptk7/PtkWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
template <class T> T* Child(QWidget& parent, const char* name) { return parent.findChild<T*>(QLatin1String(name)); }

// Fills the dialog as a person does and presses OK.
void Fill(CPtkNewDialog& dialog, int pageSize, bool spreads, const QString& sections, const QString& path)
{
    auto* size = Child<QComboBox>(dialog, "pageSize");
    size->setCurrentIndex(pageSize);
    emit size->activated(pageSize);
    if (Child<QCheckBox>(dialog, "spreads")->isChecked() != spreads)
        Child<QCheckBox>(dialog, "spreads")->click();
    Child<QPlainTextEdit>(dialog, "sections")->setPlainText(sections);
    Child<QLineEdit>(dialog, "fileName")->setText(path);
    Child<QPushButton>(dialog, "ok")->click();
}
} // namespace

// ファイル → 新規作成: the page size, spreads and section names chosen are written into a blank
// document (".ptk" added), which the window then shows with its page.
TEST(PtkWindow, NewMakesABlankDocumentForItsPageAndShowsIt)
{
    QTemporaryDir dir;
    CPtkServer server(CPtkServer::Mode::Holder);
    CPtkWindow window(server);
    window.show();
    EXPECT_TRUE(Child<QLabel>(window, "emptyHint")->isVisible()); // says how to make a document
    Child<QAction>(window, "actionNew")->trigger();
    auto* dialog = window.findChild<CPtkNewDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLineEdit>(*dialog, "fileName")->text()), CPtkWindow::FirstNewPath());
    EXPECT_EQ(Child<QPlainTextEdit>(*dialog, "sections")->toPlainText(), QStringLiteral("本文"));

    // Sides typed in pick their size's name, or the user's own.
    auto* width = Child<QSpinBox>(*dialog, "pageWidth");
    auto* size = Child<QComboBox>(*dialog, "pageSize");
    width->setValue(200);
    EXPECT_EQ(size->currentText(), QStringLiteral("ユーザー定義"));
    width->setValue(210);
    EXPECT_TRUE(size->currentText().startsWith(QStringLiteral("A4"))) << size->currentText().toStdString();

    Fill(*dialog, 2, true, QStringLiteral("本文\n\n  見出し  \n"), dir.filePath(QStringLiteral("カタログ")));
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << Child<QLabel>(*dialog, "error")->text().toStdString();
    const QString saved = dir.filePath(QStringLiteral("カタログ.ptk"));
    EXPECT_EQ(dialog->SavedPath(), saved);

    CPtkDocument doc;
    ASSERT_EQ(doc.Load(saved), 0) << doc.ErrorString().toStdString();
    EXPECT_FALSE(doc.IsTemplate());
    EXPECT_EQ(doc.SectionNames(), QStringList({"本文", "見出し"}));
    for (const auto& section : doc.Sections())
        EXPECT_TRUE(section.text.isEmpty());
    ASSERT_TRUE(doc.HasPage());
    EXPECT_EQ(doc.GetPage().widthMm, 182); // B5
    EXPECT_EQ(doc.GetPage().heightMm, 257);
    EXPECT_TRUE(doc.GetPage().spreads);

    auto* tabs = Child<QTabWidget>(window, "documents");
    EXPECT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("カタログ.ptk : 本文"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("ページサイズ：182 × 257 mm　見開き"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("PT-K7 - カタログ.ptk"));
}

// What cannot make a document is said in the dialog, which stays open; nothing is written, and
// a file already there is kept.
TEST(PtkWindow, NewRefusesWhatCannotMakeADocument)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath("taken.ptk");
    ASSERT_TRUE(WriteAllBytes(taken, "mine"));
    const struct {
        const char* what;
        QString sections, path, error;
    } cases[] = {
        {"no file", "本文", "  ", "保存先を指定してください。"},
        {"no folder", "本文", dir.filePath("none/a.ptk"), "保存先のフォルダがありません："},
        {"file there", "本文", taken, "同じ名前のファイルがあります："},
        {"no section", " \n\n", dir.filePath("a.ptk"), "セクション名を1つ以上入力してください。"},
        {"section twice", "本文\n表紙\n本文", dir.filePath("a.ptk"), "セクション名「本文」が重複しています。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPtkNewDialog dialog(dir.filePath("first.ptk"));
        dialog.open();
        Fill(dialog, 0, false, c.sections, c.path);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(Child<QLabel>(dialog, "error")->text().startsWith(c.error)) << Child<QLabel>(dialog, "error")->text().toStdString();
        EXPECT_TRUE(dialog.SavedPath().isEmpty());
    }
    EXPECT_EQ(ReadAllBytes(taken), "mine");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"taken.ptk"});
}

// The blank document made as the user's guide says (新規作成 with page size, spreads and a
// section) is chosen with 参照 in サンプル作成, which lists its sections and typesets into it.
TEST(PtkWindow, TheBlankDocumentMadeThisWayServesTheSampleCreation)
{
    CDialogRunner::Reset();
    CPtkTestHome ptk;
    qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
    {
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        ASSERT_TRUE(ui.Start({job}));
        const QString sample = ui.Home().FilePath("usr/work/サンプル文書.ptk");
        {
            CPtkServer server(CPtkServer::Mode::Holder);
            CPtkWindow window(server);
            Child<QAction>(window, "actionNew")->trigger();
            auto* dialog = window.findChild<CPtkNewDialog*>();
            ASSERT_NE(dialog, nullptr);
            Fill(*dialog, 0, true, QStringLiteral("表紙\n本文"), sample);
            ASSERT_EQ(dialog->result(), QDialog::Accepted) << Child<QLabel>(*dialog, "error")->text().toStdString();
        } // PT-K7 closed, as the guide says
        SSampleReport report;
        ASSERT_NO_FATAL_FAILURE(CreateExampleSample(ui, sample, report));
        EXPECT_EQ(report.inputRecords, "40");
        auto* view = qobject_cast<CV11_FormView*>(ui.Frame()->GetFormView());
        ASSERT_NE(view, nullptr);
        auto* sections = view->findChild<QComboBox*>("c1086");
        ASSERT_EQ(sections->count(), 2);
        EXPECT_EQ(sections->itemText(0), QStringLiteral("表紙"));
        EXPECT_TRUE(CPtkTestHome::SectionText(sample, QStringLiteral("本文")).contains(QStringLiteral("<C xR=\"平均レコード\"/>")));
        EXPECT_TRUE(CPtkTestHome::SectionText(sample, QStringLiteral("表紙")).isEmpty());
        CPtkDocument typeset;
        ASSERT_EQ(typeset.Load(sample), 0);
        EXPECT_TRUE(typeset.HasPage() && typeset.GetPage().spreads); // the page stays with the document
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    qunsetenv("ZWT_PTK7");
}
