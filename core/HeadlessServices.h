#pragma once
// Services for automatic mode and tests: no box is shown; texts go to standard error and
// every question takes the automatic answer, unless a test has scripted its answers.
#include "core/UiServices.h"

#include <QList>
#include <QStringList>
#include <functional>

class CHeadlessServices : public CUiServices {
public:
    int ShowMessageBox(const QString& text, const QString& caption, unsigned type) override;
    bool IsInteractive() const override { return false; }

    // Tests: answers given in turn to the next boxes, and what was shown.
    void ScriptAnswers(const QList<int>& answers) { m_answers = answers; }
    const QStringList& ShownTexts() const { return m_texts; }
    const QStringList& ShownCaptions() const { return m_captions; } // one per shown text
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // Tests: `act` runs as each box is shown, before its answer (a look at the program's state
    // while the box would be open).
    void ActAtBox(std::function<void()> act) { m_actAtBox = std::move(act); }
    // Tests: the next progress window reports a cancel at its n-th pump (0: never).
    void CancelProgressAtPump(int n) { m_cancelAt = n; }
    // Tests: `act` runs at every pump of the progress windows made from now on.
    void ActAtProgressPump(std::function<void(const CProgressWindow&)> act) { m_actAtPump = std::move(act); }
    std::unique_ptr<CProgressWindow> CreateProgress(const QString& title, const QString& text, int lower, int upper,
                                                    int step) override;
    int ProgressCount() const { return m_progressCount; }
    // Tests: the folders the next folder choosers answer in turn (an empty one is a cancel), and
    // the start folder the last one was opened at.
    void ScriptFolders(const QStringList& folders) { m_folders = folders; }
    QString SelectFolder(const QString& title, const QString& startFolder) override;
    QString LastStartFolder() const { return m_lastStartFolder; }
    // Tests: the files that other instances are taken to show (any spelling; none by default).
    void SetFilesShownElsewhere(const QStringList& paths) { m_shownElsewhere = paths; }
    // Automatic mode: the windows of the instances registered in `folder` (CInstanceRegistry)
    // show their files too, so that a run never writes over a style sheet a window shows.
    void FindInstancesIn(const QString& folder) { m_instanceFolder = folder; }
    QStringList FilesShownByOtherInstances() override;
    bool IsShownByAnotherInstance(const QString& path) override;

private:
    QList<int> m_answers;
    std::function<void()> m_actAtBox;
    std::function<void(const CProgressWindow&)> m_actAtPump;
    QStringList m_folders;
    QStringList m_shownElsewhere;
    QString m_instanceFolder;
    QString m_lastStartFolder;
    QStringList m_texts;
    QStringList m_captions;
    bool m_quiet = false;
    int m_cancelAt = 0;
    int m_progressCount = 0;
};
