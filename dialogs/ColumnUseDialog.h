#pragma once
// What the two column-use dialogs share: a list to choose from on the left, the chosen columns in
// order on the right, and the six buttons between them (c1131 take, c1132 take all, c1133 return,
// c1134 return all, c1135 up, c1136 down). The lists themselves live in CColumnUseLists; the
// dialog mirrors them and keeps the buttons open only where an operation can act.
#include "dialogs/ColumnUseLists.h"

#include <QDialog>
#include <functional>

class CListBoxExt;
class QPushButton;

class CColumnUseDialog : public QDialog {
    Q_OBJECT
public:
    const CColumnUseLists& Lists() const { return m_lists; }
    // Esc and the close box end it with 2, as キャンセル does.
    void reject() override { done(2); }

protected:
    CColumnUseDialog(QWidget* parent, CColumnUseLists lists);
    // After the form is set up: the two lists, and the buttons found by their names.
    void Bind(CListBoxExt* left, CListBoxExt* right);

private:
    void Show(const CColumnUseLists::Selection& selection, bool left, bool right);
    static void Fill(CListBoxExt* list, const CColumnUseLists::List& columns, const QList<int>& selected);
    static QList<int> Selected(const CListBoxExt* list);
    void Run(QPushButton* button, const std::function<void()>& operation);
    void UpdateButtons();

    CColumnUseLists m_lists;
    CListBoxExt* m_pLeft = nullptr;
    CListBoxExt* m_pRight = nullptr;
    QList<QPushButton*> m_aButtons; // c1131 .. c1136
};
