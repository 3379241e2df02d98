/*
 * Edits a copy of five settings, each widget writing its own field as soon as the user changes it.
 * Only the Excel substitute sends Changed, since it is the only value here on which the OK button
 * of the options dialog depends.
 */
#include "dialogs/D7224_Page.h"

#include "ui_D7224_Page.h"

CD7224_Page::CD7224_Page(const Values& values, bool excelEditable, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D7224_Page>()), m_values(values)
{
    m_ui->setupUi(this);
    m_ui->c1275->setText(m_values.excelReturn);
    m_ui->c1275->setEnabled(excelEditable);
    m_ui->c1020->addItems({QStringLiteral("中間"), QStringLiteral("平均"), QStringLiteral("最頻")});
    // The order of the items above is the stored value: index 0, 1 or 2 goes into ave unchanged.
    m_ui->c1020->setCurrentIndex(m_values.ave);
    m_ui->c1020->AdjustDroppedWidth();
    // The box is the reverse of the stored value: checked means 0, unchecked means 1.
    m_ui->c1276->setChecked(m_values.inFieldNull == 0);
    QRadioButton* radios[] = {m_ui->c1022, m_ui->c1023, m_ui->c1343};
    // A value outside 0 to 2 selects no button here and stays in the copy until the user clicks
    // one.
    if (m_values.fieldPalette >= 0 && m_values.fieldPalette <= 2)
        radios[m_values.fieldPalette]->setChecked(true);
    m_ui->c1345->setChecked(m_values.confirmation == 1);

    connect(m_ui->c1275, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_values.excelReturn = text;
        emit Changed();
    });
    connect(m_ui->c1020, &QComboBox::activated, this, [this](int index) { m_values.ave = static_cast<short>(index); });
    connect(m_ui->c1276, &QCheckBox::clicked, this, [this](bool on) { m_values.inFieldNull = on ? 0 : 1; });
    for (short i = 0; i < 3; ++i)
        connect(radios[i], &QRadioButton::clicked, this, [this, i] { m_values.fieldPalette = i; });
    connect(m_ui->c1345, &QCheckBox::clicked, this, [this](bool on) { m_values.confirmation = on ? 1 : 0; });
}

CD7224_Page::~CD7224_Page() = default;
