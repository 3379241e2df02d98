/*
 * Turns a click on one of three buttons into a test on the matching sample record. Each click goes
 * through OnSample(), which hands the storing of the choice and the owner's test to
 * CColumnTestStep::Run() as one step.
 */
#include "dialogs/D2101_Dialog.h"

#include "ui_D2101_Dialog.h"

#include "dialogs/ColumnTestStep.h"
#include "dialogs/TestOneFieldOwner.h"
#include "model/M0403_TestOneField.h"

CD2101_Dialog::CD2101_Dialog(CTestOneFieldOwner& owner, CM0403_TestOneField& settings, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D2101_Dialog>()), m_owner(owner), m_settings(settings),
      m_nSampleRecord(settings.m_nSampleRecord)
{
    m_ui->setupUi(this);
    connect(m_ui->c1301, &QPushButton::clicked, this,
            [this] { OnSample(CM0403_TestOneField::kAve, QStringLiteral("平均レコード"), m_ui->c1301); });
    connect(m_ui->c1302, &QPushButton::clicked, this,
            [this] { OnSample(CM0403_TestOneField::kMax, QStringLiteral("最大レコード"), m_ui->c1302); });
    connect(m_ui->c1303, &QPushButton::clicked, this,
            [this] { OnSample(CM0403_TestOneField::kMin, QStringLiteral("最小レコード"), m_ui->c1303); });
}

CD2101_Dialog::~CD2101_Dialog() = default;

void CD2101_Dialog::OnSample(short code, const QString& label, QWidget* button)
{
    CColumnTestStep::Run(QStringLiteral("単列テスト"), label, button, [this, code] {
        // The pane's own copy must be set before the test runs, because CD210_Dialog reads it back
        // through GetSampleRecord() to choose the sample values.
        m_nSampleRecord = code;
        m_settings.SetSampleRecord(code);
        m_settings.SetFromDialog(m_owner.GetTestDB(), m_owner.GetTestFieldName());
        return m_owner.ExecTestOneField();
    });
}
