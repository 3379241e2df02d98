#pragma once
// The services of the interactive program: message boxes, the progress window and the main window.
#include "core/UiServices.h"
#include "platform/InstanceRegistry.h"
#include "views/MainFrm.h"

#include <QPointer>
#include <QStringList>

class QMessageBox;
class QWidget;


class CQtServices : public CUiServices {
public:
    ~CQtServices() override;
    int ShowMessageBox(const QString& text, const QString& caption, unsigned type) override;
    // The box ShowMessageBox shows for a message of this type (icon, buttons in Japanese), not yet
    // shown; the caller owns it.
    static QMessageBox* CreateMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type);
    // A line for the trace log from before the log was set up; written when the main window is made.
    void LogAtStart(const QString& line) { m_startLines.append(line); }
    // The launcher's startup notification id (DESKTOP_STARTUP_ID, which the toolkit takes from the
    // environment when it starts): a start that hands its file to another window ends it.
    void SetStartupId(const QByteArray& id) { m_startupId = id; }
    bool IsInteractive() const override { return true; }
    std::unique_ptr<CProgressWindow> CreateProgress(const QString& title, const QString& text, int lower, int upper,
                                                    int step) override;
    bool CreateMainFrame() override;
    void DestroyMainFrame() override;
    void SetFrameTitle(const QString& path) override;
    void ResetViews() override;
    void ReleaseDocument(const CKSX* document) override;
    void InsertFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* parent, CM0500_StyleItem* reference,
                        bool after) override;
    int GetMaxUntitledNumber() const override;
    bool BringInstanceForward(const QString& path) override;
    bool IsShownByAnotherInstance(const QString& path) override;
    QStringList FilesShownByOtherInstances() override;
    CInstanceRegistry* Registry() const { return m_registry.get(); }
    void ShowAboutBox(const QString& version) override;
    void RefreshColumnPalette() override;
    // Qt's own folder chooser (folders only), run through the dialog runner.
    QString SelectFolder(const QString& title, const QString& startFolder) override;

    CMainFrame* MainFrame() const { return m_frame; }

private:
    // The other instance that shows the file at `path`, whether it answers or not.
    std::optional<CInstanceRegistry::Instance> OtherInstanceShowing(const QString& path) const;
    // The other instances, through this instance's registry or, before it has one, its folder.
    QList<CInstanceRegistry::Instance> OtherInstances() const;

    QPointer<CMainFrame> m_frame;
    std::unique_ptr<CInstanceRegistry> m_registry;
    QStringList m_startLines;
    QByteArray m_startupId;
};
