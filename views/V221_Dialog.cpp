/*
 * Three buttons share one handler: each passes its sample code, a label and itself to OnSample,
 * which runs the test through CColumnTestStep. The code starts from the test settings, and the
 * form view reads it back through GetSampleRecord.
 */
#include "views/V221_Dialog.h"

#include "ui_V221_Dialog.h"

#include "dialogs/ColumnTestStep.h"
#include "model/M0404_TestAllField.h"
#include "views/V22_FormView.h"

CV221_Dialog::CV221_Dialog(CV22_FormView& view, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::V221_Dialog>()), m_view(view),
      m_nSampleRecord(view.TestSettings().m_nSampleRecord)
{
    m_ui->setupUi(this);
    connect(m_ui->c1301, &QPushButton::clicked, this,
            [this] { OnSample(CM0404_TestAllField::kAve, QStringLiteral("平均レコード"), m_ui->c1301); });
    connect(m_ui->c1302, &QPushButton::clicked, this,
            [this] { OnSample(CM0404_TestAllField::kMax, QStringLiteral("最大レコード"), m_ui->c1302); });
    connect(m_ui->c1303, &QPushButton::clicked, this,
            [this] { OnSample(CM0404_TestAllField::kMin, QStringLiteral("最小レコード"), m_ui->c1303); });
}

CV221_Dialog::~CV221_Dialog() = default;

void CV221_Dialog::OnSample(short code, const QString& label, QWidget* button)
{
    CColumnTestStep::Run(QStringLiteral("全列テスト"), label, button, [this, code] {
        // Set before the test starts, because ExecTestAllField takes the code from this pane.
        m_nSampleRecord = code;
        m_view.TestSettings().SetSampleRecord(code);
        return m_view.ExecTestAllField();
    });
}
