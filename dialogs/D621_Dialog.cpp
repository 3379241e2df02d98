/*
 * Shows the three record totals of a run with the path of its check sheet, and passes the run's
 * files on to the file-display script when asked. The settings and the document are kept as plain
 * pointers, so they must live as long as the dialog, and either may be null. The totals and the
 * shown path are set once in the constructor, while the script's values are gathered afresh at
 * each request.
 */
#include "dialogs/D621_Dialog.h"

#include "core/NumberFormat.h"
#include "core/ShowFilesLauncher.h"
#include "core/ZWTINI.h"
#include "dialogs/TextRoom.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "model/KSX.h"
#include "ui_D621_Dialog.h"

// Copies the three counts at once and keeps no reference to the writer.
CD621_Dialog::CD621_Dialog(QWidget* parent, const CE65_CreateOutDateCheckFile& writer, const CZWTINI* ini,
                           const CKSX* document)
    : CD621_Dialog(parent, writer.m_nInputRecordCount, writer.m_nExtractRecordCount, writer.m_nOutputRecordCount, ini,
                   document)
{
}

CD621_Dialog::CD621_Dialog(QWidget* parent, int inputTotal, int extractedTotal, int outputTotal, const CZWTINI* ini,
                           const CKSX* document)
    : QDialog(parent), m_ui(std::make_unique<Ui::D621_Dialog>()), m_pIni(ini), m_pDocument(document)
{
    m_ui->setupUi(this);
    m_ui->c1201->setText(FormatThousands(inputTotal));
    m_ui->c1208->setText(FormatThousands(extractedTotal));
    m_ui->c1202->setText(FormatThousands(outputTotal));
    if (m_pIni)
        TextRoom::ShowWholePath(*m_ui->c1205, m_pIni->GetText(CZWTINI::kCheckUpFName));
    TextRoom::WidenWindowForTitle(*this);
    connect(m_ui->c1206, &QPushButton::clicked, this, &CD621_Dialog::OnShowDetail);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD621_Dialog::reject);
}

CD621_Dialog::~CD621_Dialog() = default;

// Returns five values in a fixed order. One that is missing stays in the list as an empty string,
// so the values after it keep their positions.
QStringList CD621_Dialog::DetailValues() const
{
    QStringList values{m_pIni ? m_pIni->GetText(CZWTINI::kCheckUpFName) : QString()};
    for (int kind = 0; kind < 3; ++kind) {
        QString path;
        if (m_pDocument && m_pDocument->m_pExecution) {
            for (const auto& entry : m_pDocument->m_pExecution->m_aIntermediate) {
                // Entries are matched by kind, not by position, and the last match wins. With
                // kinds 0 and 2 written and kind 1 off, the list is check sheet, path, empty,
                // path, log.
                if (entry->m_nKind == kind && entry->m_nOutput == 1)
                    path = entry->m_strFName;
            }
        }
        values.append(path);
    }
    values.append(m_pIni ? CShowFilesLauncher::MonthLogPath(*m_pIni) : QString());
    return values;
}

int CD621_Dialog::OnShowDetail()
{
    // Without settings there is no script to name, so nothing is started and the caller gets 1.
    if (!m_pIni)
        return 1;
    return CShowFilesLauncher::Show(*m_pIni, m_pIni->GetText(CZWTINI::kExeShowFilesDetailRecOption), DetailValues(),
                                    this);
}
