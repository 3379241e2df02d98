/*
 * Edits one CStringSelectionValues in place: each check box and field has a handler that writes
 * its part of m_values, and UpdateControls enables the fields whose part is switched on.
 * SetFromElement goes the other way, replacing m_values and showing it with the field signals
 * blocked. IsInvalid judges the stored values, not the widgets, and CanLeave reports its verdict.
 */
#include "dialogs/D212_Page.h"

#include "ui_D212_Page.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "dialogs/NumberEdit.h"

#include <QSignalBlocker>

CD212_Page::CD212_Page(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::D212_Page>())
{
    m_ui->setupUi(this);
    // These pointers lead into m_values and are kept by the handlers. They stay valid because
    // SetFromElement assigns to the member and never replaces the object.
    const std::pair<QCheckBox*, short*> flags[] = {
        {m_ui->c1225, &m_values.from.flag}, {m_ui->c1226, &m_values.to.flag}, {m_ui->c1234, &m_values.xtract.flag}};
    for (auto [box, flag] : flags)
        connect(box, &QCheckBox::clicked, this, [this, flag = flag](bool on) {
            *flag = on ? 1 : 0;
            UpdateControls();
        });
    const std::pair<CNumberEdit*, int*> numbers[] = {{m_ui->c1227, &m_values.from.num},
                                                     {m_ui->c1229, &m_values.to.num},
                                                     {m_ui->c1015, &m_values.xtract.from},
                                                     {m_ui->c1019, &m_values.xtract.to}};
    for (auto [field, number] : numbers)
        connect(field, &QLineEdit::textChanged, this, [number = number](const QString& text) { *number = LeadingNumber(text); });
    connect(m_ui->c1228, &QLineEdit::textChanged, this, [this](const QString& text) { m_values.from.mark = text; });
    connect(m_ui->c1230, &QLineEdit::textChanged, this, [this](const QString& text) { m_values.to.mark = text; });
    UpdateControls();
}

CD212_Page::~CD212_Page() = default;

// Takes an optional sign and the digits after it: "12abc" gives 12, "-5" gives -5. A lone sign,
// text without leading digits and a number too large for int make toInt fail and give 0.
int CD212_Page::LeadingNumber(const QString& text)
{
    // Full-width digits count as typed, so Enter never finds an empty number.
    const QString ascii = CNumberEdit::ToAsciiDigits(text).trimmed();
    qsizetype end = ascii.startsWith(u'-') || ascii.startsWith(u'+') ? 1 : 0;
    while (end < ascii.size() && ascii[end] >= u'0' && ascii[end] <= u'9')
        ++end;
    bool ok = false;
    const int value = ascii.left(end).toInt(&ok);
    return ok ? value : 0;
}

void CD212_Page::SetFromElement(const CStringSelectionValues& values)
{
    m_values = values;
    Fill();
}

void CD212_Page::Fill()
{
    const CStringSelectionValues& values = m_values;
    // Without the blockers, showing a value would change it: a stored -3 appears as an empty
    // field, and textChanged would then write 0 over it. The check boxes need none, since
    // setChecked does not emit clicked.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_ui->c1227), QSignalBlocker(m_ui->c1229), QSignalBlocker(m_ui->c1015),
                                       QSignalBlocker(m_ui->c1019), QSignalBlocker(m_ui->c1228), QSignalBlocker(m_ui->c1230)};
    m_ui->c1225->setChecked(values.from.flag == 1);
    m_ui->c1226->setChecked(values.to.flag == 1);
    m_ui->c1234->setChecked(values.xtract.flag == 1);
    const auto show = [](QLineEdit* field, int number) { field->setText(number > 0 ? QString::number(number) : QString()); };
    show(m_ui->c1227, values.from.num);
    show(m_ui->c1229, values.to.num);
    show(m_ui->c1015, values.xtract.from);
    show(m_ui->c1019, values.xtract.to);
    m_ui->c1228->setText(values.from.mark);
    m_ui->c1230->setText(values.to.mark);
    // Called directly because no clicked signal has run it for the new flags.
    UpdateControls();
}

void CD212_Page::UpdateControls()
{
    m_ui->c1227->setEnabled(m_values.from.flag == 1);
    m_ui->c1228->setEnabled(m_values.from.flag == 1);
    m_ui->c1229->setEnabled(m_values.to.flag == 1);
    m_ui->c1230->setEnabled(m_values.to.flag == 1);
    m_ui->c1015->setEnabled(m_values.xtract.flag == 1);
    m_ui->c1019->setEnabled(m_values.xtract.flag == 1);
}

// Each part is tested only while its flag is 1. The two xtract numbers are not compared with each
// other, so from 5 and to 2 passes, while from 3 and to 0 does not.
bool CD212_Page::IsInvalid(const CStringSelectionValues& v)
{
    return (v.from.flag == 1 && (v.from.num <= 0 || v.from.mark.isEmpty())) ||
           (v.to.flag == 1 && (v.to.num <= 0 || v.to.mark.isEmpty())) ||
           (v.xtract.flag == 1 && (v.xtract.from <= 0 || v.xtract.to <= 0));
}

bool CD212_Page::CanLeave()
{
    if (!IsInvalid())
        return true;
    CMessageAlert(nullptr, 241, 240, MessageType::kError);
    return false;
}
