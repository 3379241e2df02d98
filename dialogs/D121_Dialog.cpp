/*
 * Lists the records of an automatic creation run beside the style names made for them, and reports
 * what the user wants next. Every way out passes through End, which stores the choice in
 * m_nResult.
 */
#include "dialogs/D121_Dialog.h"

#include "prepare/E12_AutoCreateKSX.h"
#include "ui_D121_Dialog.h"

CD121_Dialog::CD121_Dialog(QWidget* parent, const CE12_AutoCreateKSX& run)
    : CD121_Dialog(parent, run.GetRecordLabels(), run.GetNewStyleNames())
{
}

CD121_Dialog::CD121_Dialog(QWidget* parent, const QStringList& labels, const QStringList& names)
    : QDialog(parent), m_ui(std::make_unique<Ui::D121_Dialog>())
{
    m_ui->setupUi(this);
    m_ui->c1201->setText(QString::number(labels.size()));
    m_ui->c1209->setText(QString::number(names.size()));
    m_ui->c1208->clear();
    // The labels decide the number of rows: with two labels and one name, the second row is still
    // listed, numbered 2.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // A record without a name in the run's list shows an empty name.
        const QString name = i < names.size() ? names[i] : QString();
        // All three texts are inserted in one pass, so a "%2" inside a label is left as it is.
        m_ui->c1208->addItem(QStringLiteral("%1.『%2』　→　新規：『%3』").arg(QString::number(i + 1), labels[i], name));
    }
    m_ui->c1208->AdjustHorizontalExtent();
    m_ui->c1207->setEnabled(!labels.isEmpty());
    connect(m_ui->c1207, &QPushButton::clicked, this, [this] { End(kShowStatements); });
    connect(m_ui->c1039, &QPushButton::clicked, this, [this] { End(kTestRun); });
    connect(m_ui->c2, &QPushButton::clicked, this, &CD121_Dialog::reject);
}

CD121_Dialog::~CD121_Dialog() = default;

void CD121_Dialog::reject() { End(kClose); }

// The dialog code is 2 for all three endings, so only m_nResult tells them apart; it is set before
// done ends the modal run.
void CD121_Dialog::End(int result)
{
    m_nResult = result;
    done(2);
}
