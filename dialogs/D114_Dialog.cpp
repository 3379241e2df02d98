/*
 * Displays the totals of a sample creation and opens its log on request. Both constructors end in
 * the one that takes plain numbers, so the dialog copies what it needs and keeps no tie to the log
 * object.
 */
#include "dialogs/D114_Dialog.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/NumberFormat.h"
#include "core/UiServices.h"
#include "prepare/E11_CreateSampleLog.h"
#include "ui_D114_Dialog.h"

CD114_Dialog::CD114_Dialog(QWidget* parent, const CE11_CreateSampleLog& log)
    : CD114_Dialog(parent, log.GetInputRecordTotal(), log.GetInputSizeTotal(), log.GetOutputRecordCount(),
                   log.GetOutputSize(), log.GetLogPath())
{
}

CD114_Dialog::CD114_Dialog(QWidget* parent, qint64 inputRecords, qint64 inputBytes, qint64 outputRecords,
                           qint64 outputBytes, const QString& logPath)
    : QDialog(parent), m_ui(std::make_unique<Ui::D114_Dialog>()), m_strLogPath(logPath),
      m_opener([](const QString& path) {
          // The default opener passes on the utility's result, where 0 means the file was opened.
          return OpenWithAssociatedProgram(path, [] { CMessageAlert::ShowNoProgramForFile(); });
      })
{
    m_ui->setupUi(this);
    m_ui->c1201->setText(FormatThousands(inputRecords));
    m_ui->c1203->setText(FormatThousands(inputBytes));
    m_ui->c1202->setText(FormatThousands(outputRecords));
    m_ui->c1204->setText(FormatThousands(outputBytes));
    m_ui->c1205->SetPathName(m_strLogPath);
    connect(m_ui->c1206, &QPushButton::clicked, this, &CD114_Dialog::OnShowDetail);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD114_Dialog::reject);
}

CD114_Dialog::~CD114_Dialog() = default;

int CD114_Dialog::OnShowDetail()
{
    // Tested before the call because calling an empty std::function throws; a missing opener is
    // thus treated like a failed one. The return value is 0 when opened and 1 otherwise, and
    // neither closes the dialog.
    if (m_opener && m_opener(m_strLogPath) == 0)
        return 0;
    CMessageAlert::ShowNoProgramForFile(this);
    return 1;
}
