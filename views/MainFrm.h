#pragma once
// The main window: a splitter with the navigation tree on the left and the form view of the
// selected step on the right.
#include <QMainWindow>

class QSplitter;
class QTreeWidget;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kTreeWidth = 300;
    explicit CMainFrame(QWidget* parent = nullptr);

    // "ZWT - " and the path, or for an empty path "ZWT - 新規" and the next untitled number.
    void SetFrameTitle(const QString& path);
    // The highest n of the shown windows titled "ZWT - 新規n"; 0 when there is none.
    static int GetMaxUntitledNumber();

    QTreeWidget* GetTreeView() const { return m_pTree; }
    QWidget* GetFormView() const { return m_pFormView; }
    QSplitter* GetSplitter() const { return m_pSplitter; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QSplitter* m_pSplitter;
    QTreeWidget* m_pTree;
    QWidget* m_pFormView;
};
