#include "views/MainFrm.h"

#include "core/ZWT.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QSplitter>
#include <QTreeWidget>

namespace {
const QString kTitlePrefix = QStringLiteral("ZWT - ");
const QString kUntitled = QStringLiteral("新規");
} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ZWT"));
    resize(800, 600);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pTree = new QTreeWidget(m_pSplitter);
    m_pTree->header()->hide();
    m_pFormView = new QWidget(m_pSplitter);
    m_pSplitter->addWidget(m_pTree);
    m_pSplitter->addWidget(m_pFormView);
    m_pSplitter->setSizes({kTreeWidth, 800 - kTreeWidth});
    m_pSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_pSplitter);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(QStringLiteral("バージョン情報(&A)..."), this, [] {
        if (CZWTApp* app = CZWTApp::Instance())
            app->OnAppAbout();
    });
    SetFrameTitle(QString());
}

void CMainFrame::SetFrameTitle(const QString& path)
{
    if (!path.isEmpty()) {
        setWindowTitle(kTitlePrefix + path);
        return;
    }
    // Counted before this window takes its own title.
    setWindowTitle(QString());
    setWindowTitle(kTitlePrefix + kUntitled + QString::number(GetMaxUntitledNumber() + 1));
}

int CMainFrame::GetMaxUntitledNumber()
{
    const QString head = kTitlePrefix + kUntitled;
    int highest = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString title = w->windowTitle();
        if (!w->isVisible() || w->parentWidget() || title.size() <= head.size() || !title.startsWith(head))
            continue;
        int value = 0;
        for (qsizetype i = head.size(); i < title.size() && title[i].isDigit() && title[i].unicode() < 128; ++i)
            value = std::min(value * 10 + (title[i].unicode() - u'0'), 99999999);
        highest = std::max(highest, value);
    }
    return highest;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Long work runs on this thread under its progress window; the window stays until it ends.
    CZWTApp* app = CZWTApp::Instance();
    if (app && app->GetProgress()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
