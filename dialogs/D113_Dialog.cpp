/*
 * Sets up the shared column dialog in its typesetting mode, with the style's columns on the left
 * and the layout's on the right. Choose wraps one modal run and touches the caller's list only on
 * OK.
 */
#include "dialogs/D113_Dialog.h"

#include "dialogs/DialogRunner.h"
#include "ui_D113_Dialog.h"

CD113_Dialog::CD113_Dialog(QWidget* parent, const CColumnUseLists::List& styleColumns,
                           const CColumnUseLists::List& layoutColumns)
    : CColumnUseDialog(parent, CColumnUseLists(CColumnUseLists::kTypesetting, {}, styleColumns, layoutColumns)),
      m_ui(std::make_unique<Ui::D113_Dialog>())
{
    m_ui->setupUi(this);
    Bind(m_ui->c1130, m_ui->c1137);
    connect(m_ui->c1, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_ui->c2, &QPushButton::clicked, this, [this] { done(2); });
}

CD113_Dialog::~CD113_Dialog() = default;

int CD113_Dialog::Choose(QWidget* parent, const CColumnUseLists::List& styleColumns, CColumnUseLists::List& layoutColumns)
{
    CD113_Dialog dialog(parent, styleColumns, layoutColumns);
    // Every result except 1 is reported as 2.
    if (CDialogRunner::Exec(dialog) != 1)
        return 2;
    // Copied while the dialog still exists, because the getter returns a reference into its lists.
    layoutColumns = dialog.GetLayoutColumns();
    return 1;
}
