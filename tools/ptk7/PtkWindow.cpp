/*
 * Shows the server's open documents as tabs and follows their changes. The constructor builds the
 * menu and the central pages, then ties documentsChanged to Rebuild and a change of tab to
 * ShowPage. Rebuild discards the tabs and makes them anew, recording in m_tabDocuments which
 * document each one belongs to; ShowPage uses that record to find the page size for the status
 * bar. OnNew passes the saved file to the server and adds no tab itself.
 */
#include "tools/ptk7/PtkWindow.h"

#include "tools/ptk7/PtkNewDialog.h"
#include "tools/ptk7/PtkServer.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

CPtkWindow::CPtkWindow(CPtkServer& server)
    : m_server(server), m_pCentre(new QStackedWidget(this)),
      m_pEmptyHint(new QLabel(QStringLiteral("開いている文書はありません。\n"
                                             "「ファイル」メニューの「新規作成」で、空白の文書を作ることができます。"),
                              m_pCentre)),
      m_pTabs(new QTabWidget(m_pCentre))
{
    setWindowTitle(QStringLiteral("PT-K7"));
    m_pEmptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_pEmptyHint->setAlignment(Qt::AlignCenter);
    m_pTabs->setObjectName(QStringLiteral("documents"));
    m_pTabs->setAccessibleName(QStringLiteral("文書"));
    m_pCentre->addWidget(m_pEmptyHint);
    m_pCentre->addWidget(m_pTabs);
    setCentralWidget(m_pCentre);
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    QAction* make = file->addAction(QStringLiteral("新規作成(&N)..."), this, &CPtkWindow::OnNew);
    make->setObjectName(QStringLiteral("actionNew"));
    make->setShortcut(QKeySequence::New);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("actionQuit"));
    resize(800, 600);
    connect(&server, &CPtkServer::documentsChanged, this, &CPtkWindow::Rebuild);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPtkWindow::ShowPage);
    // Documents may already be open when the window is made, as with paths given after /open, so
    // the first filling cannot wait for a signal.
    Rebuild();
}

QString CPtkWindow::FirstNewPath() { return QDir::current().filePath(QStringLiteral("サンプル文書.ptk")); }

void CPtkWindow::Rebuild()
{
    while (m_pTabs->count() > 0) {
        // removeTab only takes the page out of the tab widget and does not destroy it, so the page
        // is fetched first and deleted here.
        QWidget* page = m_pTabs->widget(0);
        m_pTabs->removeTab(0);
        delete page;
    }
    m_tabDocuments.clear();
    const QList<CPtkServer::OpenDocument>& documents = m_server.Documents();
    for (qsizetype d = 0; d < documents.size(); ++d) {
        const QString file = QFileInfo(documents[d].path).fileName();
        for (const auto& section : documents[d].doc.Sections()) {
            auto* view = new QPlainTextEdit(section.text);
            view->setReadOnly(true);
            // Recorded before addTab, because adding the first tab makes it current and so runs
            // ShowPage at once. Documents with two and three sections give 0, 0, 1, 1, 1, so tab 3
            // belongs to document 1.
            m_tabDocuments.append(d);
            m_pTabs->addTab(view, file + QStringLiteral(" : ") + section.name);
        }
    }
    setWindowTitle(documents.isEmpty() ? QStringLiteral("PT-K7")
                                       : QStringLiteral("PT-K7 - ") + QFileInfo(documents.last().path).fileName());
    // The newest document comes to the front.
    if (!m_tabDocuments.isEmpty())
        m_pTabs->setCurrentIndex(int(m_tabDocuments.indexOf(documents.size() - 1)));
    m_pCentre->setCurrentWidget(documents.isEmpty() ? static_cast<QWidget*>(m_pEmptyHint) : m_pTabs);
    // Called directly as well, since currentChanged stays silent when the chosen tab was already
    // current, for example the first tab of a single document.
    ShowPage();
}

void CPtkWindow::ShowPage()
{
    const int tab = m_pTabs->currentIndex();
    if (tab < 0 || tab >= m_tabDocuments.size()) {
        statusBar()->clearMessage();
        return;
    }
    const CPtkServer::OpenDocument& open = m_server.Documents()[m_tabDocuments[tab]];
    if (!open.doc.HasPage()) {
        statusBar()->showMessage(QStringLiteral("ページサイズ：指定なし"));
        return;
    }
    const CPtkDocument::Page page = open.doc.GetPage();
    statusBar()->showMessage(QStringLiteral("ページサイズ：%1 × %2 mm　%3")
                                 .arg(page.widthMm)
                                 .arg(page.heightMm)
                                 .arg(page.spreads ? QStringLiteral("見開き") : QStringLiteral("単ページ")));
}

void CPtkWindow::OnNew()
{
    auto* dialog = new CPtkNewDialog(FirstNewPath(), this);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        QString error;
        if (m_server.Open(dialog->SavedPath(), error) < 0)
            statusBar()->showMessage(error);
    });
    // deleteLater waits for the event loop, so the accepted handler can still read SavedPath
    // whichever signal comes first.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}
