/*
 * Keeps the record number in a CRecordNavigator and mirrors it to the edit field and the test
 * settings. Typing goes through OnRecordNoChange, which stores the number; the five buttons go
 * through OnButton, which moves the number if asked and then runs the form view's test.
 */
#include "views/V222_Dialog.h"

#include "ui_V222_Dialog.h"

#include "dialogs/ColumnTestStep.h"
#include "model/M0404_TestAllField.h"
#include "views/V22_FormView.h"

#include <QRegularExpressionValidator>

CV222_Dialog::CV222_Dialog(CV22_FormView& view, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::V222_Dialog>()), m_view(view)
{
    m_ui->setupUi(this);
    m_navigator.Load(view.TestSettings().m_nRecordNum, CRecordNavigator::CountRecords(view.OrgDB()));
    // Accepts half-width and full-width digits; the pattern also matches an empty field.
    m_ui->c1304->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9０-９]*")), m_ui->c1304));
    m_ui->c1304->setText(m_navigator.NumberText()); // no textEdited: not a change of the user's
    connect(m_ui->c1304, &QLineEdit::textEdited, this, &CV222_Dialog::OnRecordNoChange);
    // A null move tests the number as it stands.
    connect(m_ui->c1039, &QPushButton::clicked, this, [this] { OnButton(nullptr, m_ui->c1039); });
    connect(m_ui->c1040, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::First, m_ui->c1040); });
    connect(m_ui->c1041, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::Previous, m_ui->c1041); });
    connect(m_ui->c1042, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::Next, m_ui->c1042); });
    connect(m_ui->c1009, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::Last, m_ui->c1009); });
    UpdateButtons();
}

CV222_Dialog::~CV222_Dialog() = default;

void CV222_Dialog::OnRecordNoChange(const QString& text)
{
    m_navigator.SetFromText(text);
    m_view.TestSettings().SetRecordNo(m_navigator.Number());
    UpdateButtons();
}

void CV222_Dialog::OnButton(void (CRecordNavigator::*move)(), QWidget* button)
{
    // An untestable number blocks the moves too, First and Last included, so the user has to type
    // a valid one.
    if (!m_navigator.CanTest() || !m_view.HasProcessedColumns())
        return;
    if (move != nullptr) {
        (m_navigator.*move)();
        // setText emits no textEdited, so OnRecordNoChange does not run here; the step below
        // stores the number.
        m_ui->c1304->setText(m_navigator.NumberText());
    }
    CColumnTestStep::Run(QStringLiteral("全列テスト"), QStringLiteral("オリジナルＤＢ"), button, [this] {
        m_view.TestSettings().SetRecordNo(m_navigator.Number());
        return m_view.ExecTestAllField();
    });
    UpdateButtons();
}

void CV222_Dialog::UpdateButtons()
{
    const bool columns = m_view.HasProcessedColumns();
    const bool on = columns && m_navigator.CanTest();
    for (QWidget* button : {static_cast<QWidget*>(m_ui->c1039), static_cast<QWidget*>(m_ui->c1040),
                            static_cast<QWidget*>(m_ui->c1041), static_cast<QWidget*>(m_ui->c1042),
                            static_cast<QWidget*>(m_ui->c1009)})
        button->setEnabled(on);
    // Stays enabled on an untestable number, or the user could not correct it.
    m_ui->c1304->setEnabled(columns);
}
