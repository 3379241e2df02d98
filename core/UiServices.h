#pragma once
// The seam between the headless program and whatever shows boxes, questions and progress.
// The GUI installs a Qt implementation; automatic mode and tests install non-interactive ones.
#include <QString>
#include <QStringList>
#include <memory>

class CKSX;
class CM0500_StyleItem;
class CProgressWindow;

// Message-box types and answers in the platform's codes.
namespace MessageType {
constexpr unsigned kError = 0x10, kWarning = 0x30, kInformation = 0x40;
constexpr unsigned kYesNo = 0x24, kOkCancel = 0x21, kYesNoCancel = 0x23;
} // namespace MessageType
namespace MessageAnswer {
constexpr int kOk = 1, kCancel = 2, kRetry = 4, kYes = 6, kNo = 7;
} // namespace MessageAnswer

class CUiServices {
public:
    virtual ~CUiServices() = default;
    // Shows a message box and returns the button pressed.
    virtual int ShowMessageBox(const QString& text, const QString& caption, unsigned type) = 0;
    // True when boxes can really be shown to a person.
    virtual bool IsInteractive() const = 0;
    // The answer automatic mode gives to a box of this type: No for Yes/No, Cancel where offered.
    static int AutomaticAnswer(unsigned type);

    // A progress window, shown at once (application-modal where there is a display).
    // The default shows nothing (a CHeadlessProgress).
    virtual std::unique_ptr<CProgressWindow> CreateProgress(const QString& title, const QString& text, int lower,
                                                            int upper, int step);

    // The main window, reached from start-up. Without one (automatic mode, tests) these do nothing.
    virtual bool CreateMainFrame() { return false; }
    virtual void DestroyMainFrame() {}
    // Sets the title for the path ("ZWT - path") or, for an empty path, the next untitled number.
    virtual void SetFrameTitle(const QString& path) { (void)path; }
    // Rebuilds the navigation tree and the right pane from the current document.
    virtual void ResetViews() {}
    // The document is about to be freed: whatever shows it lets go of it (ResetViews shows the
    // next one).
    virtual void ReleaseDocument(const CKSX* document) { (void)document; }
    // A node the model has just inserted gets its item in the navigation tree, before or after
    // the reference (a null reference: first, or last), with its subtree.
    virtual void InsertFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* parent, CM0500_StyleItem* reference,
                                bool after)
    {
        (void)node, (void)parent, (void)reference, (void)after;
    }
    // The highest untitled number ("ZWT - 新規n") among the shown windows; 0 when none.
    virtual int GetMaxUntitledNumber() const { return 0; }
    // Another running instance that shows the file at `path`, under any spelling of it, is asked
    // to come forward; false when there is none (or no window system to ask through). True also
    // when it does not answer, after a message that names it: no second window opens that file.
    virtual bool BringInstanceForward(const QString& path)
    {
        (void)path;
        return false;
    }
    // True when another running instance shows the file at `path`, under any spelling of it.
    virtual bool IsShownByAnotherInstance(const QString& path)
    {
        (void)path;
        return false;
    }
    // The files that other running instances show, as canonical paths (links and ".." resolved);
    // empty when there are none (or no window system to ask through).
    virtual QStringList FilesShownByOtherInstances() { return {}; }
    virtual void ShowAboutBox(const QString& version) { (void)version; }

    // A folder chooser titled `title`, opened at `startFolder`: the chosen folder, or an empty
    // text when the user cancelled. Nobody answers by default.
    virtual QString SelectFolder(const QString& title, const QString& startFolder)
    {
        (void)title;
        (void)startFolder;
        return {};
    }
    // The column names of the field definitions changed (a confirmed remapping): the column-name
    // palette fills its list again. Nothing to do without one.
    virtual void RefreshColumnPalette() {}
};
