#include "dialogs/D112_Dialog.h"

#include "ui_D112_Dialog.h"

CD112_Dialog::CD112_Dialog(QWidget* parent, const CColumnUseLists::List& all, const CColumnUseLists::List& available,
                           const CColumnUseLists::List& used)
    : CColumnUseDialog(parent, CColumnUseLists(CColumnUseLists::kUse, all, available, used)),
      m_ui(std::make_unique<Ui::D112_Dialog>())
{
    m_ui->setupUi(this);
    Bind(m_ui->c1129, m_ui->c1130);
    connect(m_ui->c1, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_ui->c2, &QPushButton::clicked, this, [this] { done(2); });
}

CD112_Dialog::~CD112_Dialog() = default;
