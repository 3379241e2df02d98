/*
 * Connects the テスト button to the owner's test, run as a step of CColumnTestStep; the pane keeps no
 * input itself, so the owner must fetch the typed text.
 */
#include "dialogs/D2103_Dialog.h"

#include "ui_D2103_Dialog.h"

#include "dialogs/ColumnTestStep.h"
#include "dialogs/TestOneFieldOwner.h"

CD2103_Dialog::CD2103_Dialog(CTestOneFieldOwner& owner, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D2103_Dialog>()), m_owner(owner)
{
    m_ui->setupUi(this);
    connect(m_ui->c1039, &QPushButton::clicked, this, [this] {
        CColumnTestStep::Run(QStringLiteral("単列テスト"), QStringLiteral("KB入力"), nullptr,
                             [this] { return m_owner.ExecTestOneField(); });
    });
}

CD2103_Dialog::~CD2103_Dialog() = default;
