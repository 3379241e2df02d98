#include "tools/ptk7/PtkWindow.h"

#include "tools/ptk7/PtkServer.h"

#include <QFileInfo>
#include <QPlainTextEdit>

CPtkWindow::CPtkWindow(const CPtkServer& server) : m_server(server)
{
    setWindowTitle(QStringLiteral("PT-K7"));
    resize(800, 600);
    connect(&server, &CPtkServer::documentsChanged, this, &CPtkWindow::Rebuild);
    Rebuild();
}

void CPtkWindow::Rebuild()
{
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        delete page;
    }
    for (const CPtkServer::OpenDocument& open : m_server.Documents()) {
        const QString file = QFileInfo(open.path).fileName();
        for (const auto& section : open.doc.Sections()) {
            auto* view = new QPlainTextEdit(section.text);
            view->setReadOnly(true);
            addTab(view, file + QStringLiteral(" : ") + section.name);
        }
    }
    if (!m_server.Documents().isEmpty())
        setWindowTitle(QStringLiteral("PT-K7 - ") + QFileInfo(m_server.Documents().last().path).fileName());
}
