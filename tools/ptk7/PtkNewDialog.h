#pragma once
// 新規作成: a blank document for a page size, with or without spreads, with the sections named one
// a line, saved where the user says (".ptk" added to a name without an extension). accept() checks
// the entries and writes the document; what is wrong is said in the dialog, which stays open, and a
// file of that name is replaced only when the save dialog of 参照 confirmed it.
#include <QDialog>
#include <memory>

namespace Ui {
class PtkNewDialog;
}
class QWidget;

class CPtkNewDialog : public QDialog {
    Q_OBJECT
public:
    // `path`: the file offered at first.
    explicit CPtkNewDialog(const QString& path, QWidget* parent = nullptr);
    ~CPtkNewDialog() override;

    // The document written by an accepted dialog.
    QString SavedPath() const { return m_strSaved; }
    void accept() override;

private:
    void OnPageSize(int index);
    void OnSideChanged();
    void OnBrowse();
    void ShowError(const QString& text, QWidget* field);

    std::unique_ptr<Ui::PtkNewDialog> m_ui;
    QString m_strSaved;
    QString m_strConfirmed; // a path whose replacement the save dialog confirmed
};
