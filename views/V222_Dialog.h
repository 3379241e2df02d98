#pragma once
// The all-column test view's record pane: a record number (1-based over all input files) with
// テスト, first, previous, next and last, each storing the number and running the view's test.
// Typing stores the number and runs nothing; the buttons are enabled only for a number from 1
// to the total, and nothing is enabled when the document has no processed column.
#include "dialogs/RecordNavigator.h"

#include <QWidget>
#include <memory>

namespace Ui {
class V222_Dialog;
}
class CV22_FormView;

class CV222_Dialog : public QWidget {
    Q_OBJECT
public:
    explicit CV222_Dialog(CV22_FormView& view, QWidget* parent = nullptr);
    ~CV222_Dialog() override;

    int GetRecordNo() const { return m_navigator.Number(); }
    int GetTotal() const { return m_navigator.Total(); }

private:
    void OnRecordNoChange(const QString& text);
    void OnButton(void (CRecordNavigator::*move)(), QWidget* button);
    void UpdateButtons();

    std::unique_ptr<Ui::V222_Dialog> m_ui;
    CV22_FormView& m_view;
    CRecordNavigator m_navigator;
};
