#pragma once
// The window of a person's PT-K7: the open documents, one read-only tab per section, and the page
// each was made for in the status bar. ファイル → 新規作成 makes a blank document (page size,
// spreads, sections) and opens it here; 終了 closes the window, which ends the instance.
#include <QList>
#include <QMainWindow>

class CPtkServer;
class QLabel;
class QStackedWidget;
class QTabWidget;

class CPtkWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CPtkWindow(CPtkServer& server);

    // The dialog of 新規作成 offers this file first.
    static QString FirstNewPath();

private:
    void Rebuild();
    void OnNew();
    void ShowPage();

    CPtkServer& m_server;
    QStackedWidget* m_pCentre;
    QLabel* m_pEmptyHint; // shown while no document is open
    QTabWidget* m_pTabs;
    QList<qsizetype> m_tabDocuments; // the document of each tab
};
