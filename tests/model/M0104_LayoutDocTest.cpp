#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/M0804_TemplateDoc.h"
#include "model/M0804_TestTemplateDoc.h"
#include "model/M08_Execution.h"
#include "platform/FileReason.h"
#include "platform/XmlReader.h"
#include "tests/core/PtkTestHome.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// XXXX is replaced before YYYY, so a YYYY inside x would be replaced too. Without y the second
// marker becomes empty.
QString Filled(int id, const QString& x, const QString& y = QString())
{
    return CStringTable::Load(id).replace(QStringLiteral("XXXX"), x).replace(QStringLiteral("YYYY"), y);
}

// The stand-in of the test home, found through ZWT_PTK7 whatever the application's folder is.
class LayoutDocTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so m_home can already give the path. The
    // application and the document are built before the variable is set and cannot have read this
    // value while being constructed.
    LayoutDocTest() { qputenv("ZWT_PTK7", m_home.FilePath("ptk7").toUtf8()); }
    // The environment belongs to the whole process, so the variable would otherwise still be set
    // for later tests.
    ~LayoutDocTest() override { qunsetenv("ZWT_PTK7"); }

    CM0104_LayoutDoc& Doc() { return *m_doc.m_pFileProcess->m_pSampleDoc; }
    QStringList Shown() { return m_app.Boxes().ShownTexts(); }
    // Gives the file a modification time counted back from the base; the file has to be open for
    // that. A failed ASSERT leaves this helper, not the test that called it.
    void Touch(const QString& path, int secondsAgo)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A fixed base, so two calls with the same offset give the same time even across a second.
        static const QDateTime base = QDateTime::currentDateTime();
        ASSERT_TRUE(f.setFileTime(base.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    CPtkTestHome m_home;
    CModelTestApp m_app;
    CKSX m_doc;
};

TEST_F(LayoutDocTest, LoadingKeepsTheChosenSectionAmongTheNames)
{
    // An empty section without a list gives one empty name. S is missing from the list and is
    // appended after A, whereas A in the last case is already there and is not added twice.
    struct Case {
        const char* xml;
        QStringList names;
    } cases[] = {
        {"<sample_doc fname=\"/a.ptk\" section=\"\"/>", {""}},
        {"<sample_doc fname=\"/a.ptk\" section=\"S\"><section name=\"A\"/><x/></sample_doc>", {"A", "S"}},
        {"<sample_doc section=\"A\"><section name=\"A\"/><section name=\"B\"/></sample_doc>", {"A", "B"}},
    };
    for (const Case& c : cases) {
        CM0104_SampleDoc doc(nullptr, nullptr);
        ASSERT_EQ(doc.OpenKSX(*CXmlReader::Parse(QString::fromUtf8(c.xml))), 0);
        EXPECT_EQ(doc.GetSectionNames(), c.names) << c.xml;
        // The stored section objects must agree in number with the names handed out.
        EXPECT_EQ(int(doc.m_aSection.size()), int(c.names.size()));
    }
}

TEST_F(LayoutDocTest, TemplatesWriteEveryNameTheyRead)
{
    // B is chosen but not listed, so it is written after A and C. An element without attributes or
    // children still writes one child, with an empty name.
    struct Case {
        const char* xml;
        QStringList names;
    } cases[] = {
        {"<template_doc section=\"B\"><section name=\"A\"/><section name=\"C\"/></template_doc>", {"A", "C", "B"}},
        {"<template_doc/>", {""}},
    };
    for (const Case& c : cases) {
        CM0804_TemplateDoc doc(nullptr, nullptr);
        ASSERT_EQ(doc.OpenKSX(*CXmlReader::Parse(QString::fromUtf8(c.xml))), 0);
        CXmlElement saved("template_doc");
        ASSERT_EQ(doc.Save(saved), 0);
        QStringList written;
        for (const CXmlElement* s : saved.Elements())
            written << s->Attribute("name");
        EXPECT_EQ(written, c.names) << c.xml;
    }
    CM0804_TestTemplateDoc test(nullptr, nullptr);
    test.SetFromView({m_home.FilePath("none.ptk"), "", {}});
    // The file does not exist. The kinds of document have their own message for this: 330 for this
    // one, 328 for the automatic document tested further down.
    EXPECT_EQ(test.RefreshSections(), 1);
    EXPECT_EQ(Shown().last(), Filled(330, m_home.FilePath("none.ptk")));
}

TEST_F(LayoutDocTest, SectionsAreAskedAgainOnlyAfterTheFileTimeChanged)
{
    const QString path = m_home.MakeDocument("doc.ptk", {"本文", "扉"});
    // The names are stored in the reverse of the document's order, so the first refresh has
    // something to change and must mark the document as modified.
    Doc().SetFromView({path, "扉", {"扉", "本文"}});
    Touch(path, 100);

    // First refresh asks; the same names in another order replace the stored ones.
    ASSERT_EQ(Doc().RefreshSections(), 0);
    EXPECT_EQ(Doc().GetSectionNames(), QStringList({"本文", "扉"}));
    EXPECT_TRUE(m_doc.m_bModified);
    EXPECT_TRUE(CPtkTestHome::WaitGone());

    // Unchanged file: the stand-in is not asked, even when it would now answer differently.
    ASSERT_FALSE(m_home.MakeDocument("doc.ptk", {"本文", "扉", "奥付"}).isEmpty());
    // Rewriting the document also changed its time. The same offset from the fixed base restores
    // the earlier one, so the third section must go unnoticed.
    Touch(path, 100);
    // Cleared so that a mark seen below could come from the second refresh alone.
    m_doc.m_bModified = false;
    ASSERT_EQ(Doc().RefreshSections(), 0);
    EXPECT_EQ(Doc().GetSectionNames(), QStringList({"本文", "扉"}));
    EXPECT_FALSE(m_doc.m_bModified);

    // 50 seconds back instead of 100 is a different time, so the program is asked again and the
    // third section arrives.
    Touch(path, 50);
    ASSERT_EQ(Doc().RefreshSections(), 0);
    EXPECT_EQ(Doc().GetSectionNames(), QStringList({"本文", "扉", "奥付"}));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

TEST_F(LayoutDocTest, FailuresShowTheirMessageAndAskAgainNextTime)
{
    const QString path = m_home.MakeDocument("doc.ptk", {"本文"});
    // The chosen section is not in the document, whose one section is 本文. The refresh fails, and
    // the names stored here must survive it.
    Doc().SetFromView({path, "無い", {"無い"}});
    EXPECT_EQ(Doc().RefreshSections(), 1);
    EXPECT_EQ(Shown().last(), Filled(318, path, "無い"));
    EXPECT_EQ(Doc().GetSectionNames(), QStringList({"無い"}));
    // The file has not changed in between, so a second box shows that a failed refresh does not
    // count as having asked.
    const qsizetype before = Shown().size();
    EXPECT_EQ(Doc().RefreshSections(), 1); // the time was put back: asked again
    EXPECT_EQ(Shown().size(), before + 1);

    const QString bad = m_home.FilePath("bad.ptk");
    // The file exists but its content is not a document, which gives message 310 rather than one
    // about a missing file.
    ASSERT_TRUE(WriteAllBytes(bad, "not a document"));
    Doc().SetFromView({bad, "", {""}});
    EXPECT_EQ(Doc().RefreshSections(), 1);
    EXPECT_EQ(Shown().last(), Filled(310, bad));

    CM0104_KSXAutoDoc& autoDoc = *m_doc.m_pFileProcess->m_pKSXAutoDoc;
    autoDoc.SetFromView({m_home.FilePath("none.ptk"), "", {}});
    EXPECT_EQ(autoDoc.RefreshSections(), 1);
    EXPECT_EQ(Shown().last(), Filled(328, m_home.FilePath("none.ptk")));

    // Behind a folder that may not be searched: there, and named with the system's reason.
    CUnsearchableFolder locked(m_home.FilePath("locked"));
    // The copy must be made before the lock, because the folder cannot be entered afterwards.
    ASSERT_TRUE(QFile::copy(path, locked.FilePath("doc.ptk")) && locked.Lock());
    autoDoc.SetFromView({locked.FilePath("doc.ptk"), "本文", {"本文"}});
    EXPECT_EQ(RunBoundByFileModes([&] { return autoDoc.RefreshSections(); }), 1);
    EXPECT_EQ(Shown().last(), Filled(247, locked.FilePath("doc.ptk") + "\r\n" + CFileReason::Text(EACCES)));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

// A layout application that cannot be started, or that ends before it can be reached, is named
// in one box, as the window's batch run shows it: no second box blames the document after it.
TEST_F(LayoutDocTest, ALayoutApplicationThatCannotServeIsNamedInOneBox)
{
    const QString path = m_home.MakeDocument("doc.ptk", {"本文"});
    const QString exits = m_home.FilePath("exits-3");
    // The script starts properly but ends at once with code 3, which the expected message 9710
    // repeats as its second part.
    ASSERT_TRUE(WriteAllBytes(exits, "#!/bin/sh\nexit 3\n"));
    // The owner needs the execute right to start the script, and the read right because the shell
    // has to read it.
    QFile::setPermissions(exits, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The folder in this path is not created, so starting the program fails with ENOENT.
    const QString missing = m_home.FilePath("missing/ptk7");
    const struct {
        QString program, shown;
    } cases[] = {
        {missing, Filled(9703, missing, CFileReason::Text(ENOENT))},
        {exits, Filled(9710, exits, QStringLiteral("終了コード 3"))},
    };
    CM0804_TemplateDoc& templ = *m_doc.m_pExecution->m_pTemplateDoc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        qputenv("ZWT_PTK7", QFile::encodeName(c.program));
        // The document and its section are valid, so the program is the one thing that can fail
        // here.
        templ.SetFromView({path, "本文", {"本文"}});
        const qsizetype before = Shown().size();
        EXPECT_EQ(templ.RefreshSections(), 1);
        // Takes the boxes added by this call. Comparing with a list of one text also fails if a
        // second box follows.
        EXPECT_EQ(Shown().mid(before), QStringList{c.shown});
    }
}
} // namespace
