#pragma once
// A plain read-only window showing the open documents: one tab per section.
#include <QTabWidget>

class CPtkServer;

class CPtkWindow : public QTabWidget {
    Q_OBJECT
public:
    explicit CPtkWindow(const CPtkServer& server);

private:
    void Rebuild();
    const CPtkServer& m_server;
};
