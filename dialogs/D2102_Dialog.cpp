/*
 * Lets the user pick a record by number or by moving, and runs the owner's test on it. m_navigator
 * holds the number and the total; the edit field, the test settings and the enabled state of the
 * buttons are brought into line with it after typing or a click.
 */
#include "dialogs/D2102_Dialog.h"

#include "ui_D2102_Dialog.h"

#include "dialogs/ColumnTestStep.h"
#include "dialogs/TestOneFieldOwner.h"
#include "model/M0403_TestOneField.h"

#include <QRegularExpressionValidator>

CD2102_Dialog::CD2102_Dialog(CTestOneFieldOwner& owner, CM0403_TestOneField& settings, const CM0101_OrgDB& orgDB,
                             QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D2102_Dialog>()), m_owner(owner), m_settings(settings)
{
    m_ui->setupUi(this);
    m_navigator.Load(settings.m_nRecordNum, CRecordNavigator::CountRecords(orgDB));
    // Half-width and full-width digits and an empty field pass; the range is not checked here but
    // by CanTest().
    m_ui->c1304->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9０-９]*")), m_ui->c1304));
    m_ui->c1304->setText(m_navigator.NumberText()); // no textEdited: not a change of the user's
    connect(m_ui->c1304, &QLineEdit::textEdited, this, &CD2102_Dialog::OnRecordNoChange);
    connect(m_ui->c1039, &QPushButton::clicked, this, [this] { OnButton(nullptr, m_ui->c1039); });
    connect(m_ui->c1040, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::First, m_ui->c1040); });
    connect(m_ui->c1041, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::Previous, m_ui->c1041); });
    connect(m_ui->c1042, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::Next, m_ui->c1042); });
    connect(m_ui->c1009, &QPushButton::clicked, this, [this] { OnButton(&CRecordNavigator::Last, m_ui->c1009); });
    UpdateButtons();
}

CD2102_Dialog::~CD2102_Dialog() = default;

void CD2102_Dialog::OnRecordNoChange(const QString& text)
{
    // The navigator takes the text first, since the settings and the buttons are both fed from it.
    // With 120 records, typing 130 is still handed to the settings but disables the buttons.
    m_navigator.SetFromText(text);
    m_settings.SetRecordNo(m_navigator.Number());
    m_settings.SetFromDialog(m_owner.GetTestDB(), m_owner.GetTestFieldName());
    UpdateButtons();
}

void CD2102_Dialog::OnButton(void (CRecordNavigator::*move)(), QWidget* button)
{
    if (!m_navigator.CanTest())
        return; // a number typed past the checks never reaches the test
    // The move and the new text come before the test, so the owner already sees the new number
    // through GetRecordNo(). A null move tests the number as it stands.
    if (move != nullptr) {
        (m_navigator.*move)();
        m_ui->c1304->setText(m_navigator.NumberText());
    }
    CColumnTestStep::Run(QStringLiteral("単列テスト"), QStringLiteral("オリジナルＤＢ"), button, [this] {
        m_settings.SetRecordNo(m_navigator.Number());
        m_settings.SetFromDialog(m_owner.GetTestDB(), m_owner.GetTestFieldName());
        return m_owner.ExecTestOneField();
    });
    UpdateButtons();
}

void CD2102_Dialog::UpdateButtons()
{
    const bool on = m_navigator.CanTest();
    for (QWidget* button : {static_cast<QWidget*>(m_ui->c1039), static_cast<QWidget*>(m_ui->c1040),
                            static_cast<QWidget*>(m_ui->c1041), static_cast<QWidget*>(m_ui->c1042),
                            static_cast<QWidget*>(m_ui->c1009)})
        button->setEnabled(on);
    // The field stays usable when the buttons are off, as typing is then the way back to a valid
    // number.
    m_ui->c1304->setEnabled(true);
}
