#pragma once
// A test installation in which the layout stand-in runs: ptk7 linked into the program folder
// (so the control script finds it where an installation has it) and a server name of its own,
// so that tests running side by side never meet. Instances still answering at the end are quit.
#include "platform/PtkAutomationClient.h"
#include "platform/PtkDocument.h"
#include "tests/support/TestEnv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <vector>

class CPtkTestHome : public CTestHome {
public:
    CPtkTestHome()
    {
        static QAtomicInt counter;
        QFile::link(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), FilePath("ptk7"));
        m_oldServer = qgetenv("ZWT_PTK7_SERVER");
        qputenv("ZWT_PTK7_SERVER", QStringLiteral("zwt-ptk7-test-%1-%2")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(counter.fetchAndAddRelaxed(1))
                                       .toUtf8());
        qunsetenv("ZWT_PTK7");
    }
    ~CPtkTestHome()
    {
        for (int i = 0; i < 3 && IsRunning(); ++i)
            QuitRunning();
        for (auto& p : m_holders) {
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
        qputenv("ZWT_PTK7_SERVER", m_oldServer);
    }

    // A document with these sections (and texts, when given).
    QString MakeDocument(const QString& relative, const QStringList& sections, const QStringList& texts = {})
    {
        CPtkDocument doc;
        for (qsizetype i = 0; i < sections.size(); ++i)
            doc.AddSection(sections[i], i < texts.size() ? texts[i] : QString());
        const QString path = FilePath(relative);
        return doc.Save(path) == 0 ? path : QString();
    }

    // The text of a document's section; "<none>" when the document or the section is missing.
    static QString SectionText(const QString& path, const QString& name)
    {
        CPtkDocument doc;
        const qsizetype i = doc.Load(path) == 0 ? doc.FindSection(name) : -1;
        return i < 0 ? QStringLiteral("<none>") : doc.Sections()[i].text;
    }

    // A running instance holding these documents open, as a person would have it.
    bool StartHolder(const QStringList& documents)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(FilePath("ptk7"), QStringList{QStringLiteral("/open")} + documents);
        if (!p->waitForStarted(5000))
            return false;
        m_holders.push_back(std::move(p));
        return WaitUntil([] { return IsRunning(); });
    }

    // The process of the first instance StartHolder started; 0 when none.
    qint64 HolderPid() const { return m_holders.empty() ? 0 : m_holders.front()->processId(); }

    static bool IsRunning()
    {
        CPtkAutomationClient c;
        return c.Connect(500);
    }
    static void QuitRunning()
    {
        CPtkAutomationClient c;
        QVariant none;
        if (c.Connect(500))
            c.Invoke(CPtkAutomationClient::kApplication, 12, CPtkAutomationClient::Kind::Call, {}, none);
    }
    static int OpenDocumentCount()
    {
        CPtkAutomationClient c;
        int count = -1;
        if (c.Connect(500)) {
            const int docs = c.GetObject(CPtkAutomationClient::kApplication, 6);
            c.GetInt(docs, 3, count);
        }
        return count;
    }
    // Polls for up to five seconds.
    template <class F>
    static bool WaitUntil(F condition)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            if (condition())
                return true;
            QThread::msleep(20);
        }
        return condition();
    }
    static bool WaitGone() { return WaitUntil([] { return !IsRunning(); }); }

private:
    QByteArray m_oldServer;
    std::vector<std::unique_ptr<QProcess>> m_holders;
};

