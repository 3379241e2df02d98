#pragma once
// "ZWT:組版用列指定": which of the style sheet's columns the sample typesetting uses and in which
// order; a column may be listed more than once. It works on a copy of the caller's typesetting
// list (definitions not owned); after OK GetLayoutColumns() is the new list.
#include "dialogs/ColumnUseDialog.h"

#include <memory>

namespace Ui {
class D113_Dialog;
}

class CD113_Dialog : public CColumnUseDialog {
    Q_OBJECT
public:
    CD113_Dialog(QWidget* parent, const CColumnUseLists::List& styleColumns, const CColumnUseLists::List& layoutColumns);
    ~CD113_Dialog() override;

    const CColumnUseLists::List& GetLayoutColumns() const { return Lists().Right(); }

    // Runs the dialog modally (through the dialog runner); 1 after OK, when `layoutColumns`
    // becomes the chosen list, 2 after Cancel, when it stays as it was.
    static int Choose(QWidget* parent, const CColumnUseLists::List& styleColumns, CColumnUseLists::List& layoutColumns);

private:
    std::unique_ptr<Ui::D113_Dialog> m_ui;
};
