#pragma once
// The layout-application question shown as CPTK7_Dialog, modal over the main window.
// The program installs it with CPTK7DialogService::Install when a display is there.
#include "core/PTK7DialogService.h"

#include <QPointer>
#include <QWidget>

class CPTK7DialogWidgetService : public CPTK7DialogService {
public:
    explicit CPTK7DialogWidgetService(QWidget* mainWindow = nullptr) : m_mainWindow(mainWindow) {}
    int AskOpenDocuments(qint64 process, int documents) override;
    bool CanAsk() const override { return true; }
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }

private:
    QPointer<QWidget> m_mainWindow;
};
