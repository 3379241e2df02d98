#pragma once
// The column-name palette: a tool window of the main window with the input columns (the used DB
// columns in stored order, then the five pseudo-columns) and the processed columns on two pages.
// Insert (or a double click) puts the chosen name as a reference into the insert target: 1 the
// statement view's editor, 2 the replace dialog's current box (only while that dialog is shown).
// The focus then goes back to the editor of that target, its caret after the inserted reference,
// so that typing goes on there; with no target the focus stays where it is. Esc hides the palette
// as the frame's command would; Enter does nothing. The lists show the last refresh; the frame
// refreshes them when the columns change.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class D521_Dialog;
}
class CD5211_Page;
class CD5212_Page;
class CMainFrame;

class CD521_Dialog : public QDialog {
    Q_OBJECT
public:
    // Makes the window (hidden) with both pages filled; insert target 1.
    explicit CD521_Dialog(CMainFrame* frame);
    ~CD521_Dialog() override;

    // Shows the palette; false when it could not be shown.
    bool Create();
    void SetInsertTarget(int target);
    int GetInsertTarget() const { return m_nInsertTarget; }
    CD5211_Page* InputPage() const { return m_pInputPage; }
    CD5212_Page* ProcessedPage() const { return m_pProcessedPage; }
    CMainFrame* Frame() const { return m_pFrame.data(); }
    // Inserts the name into the target and gives that editor the focus, as the insert button does.
    void InsertIntoTarget(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInsert();

    std::unique_ptr<Ui::D521_Dialog> m_ui;
    QPointer<CMainFrame> m_pFrame;
    CD5211_Page* m_pInputPage = nullptr;
    CD5212_Page* m_pProcessedPage = nullptr;
    int m_nInsertTarget = 1;
};
