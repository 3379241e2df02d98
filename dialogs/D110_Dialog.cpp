/*
 * Shows which file is missing and lets the user look for a replacement, which counts only if its
 * file name equals the missing one. The constructor fills in the fields and starts with no
 * replacement; OnBrowse then passes each outcome to SetNewFName, which keeps the path, its display
 * and the Yes button in agreement. The buttons end the dialog with the result codes of
 * CMissingFileService.
 */
#include "dialogs/D110_Dialog.h"

#include "core/MessageAlert.h"
#include "core/MissingFileService.h"
#include "core/UiServices.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FileDialogEx.h"
#include "dialogs/TextRoom.h"
#include "ui_D110_Dialog.h"

#include <QFileDialog>
#include <QFileInfo>

CD110_Dialog::CD110_Dialog(QWidget* parent, const QString& ksxPath, const QString& missingPath, short kind, int number)
    : QDialog(parent), m_ui(std::make_unique<Ui::D110_Dialog>()), m_strMissingPath(missingPath)
{
    m_ui->setupUi(this);
    m_ui->c1035->SetPathName(ksxPath);
    m_ui->c1038->setText(CMissingFileService::KindLabel(kind));
    for (int k = 1; k <= 7; ++k) // room for the longest kind, whichever is shown
        TextRoom::WidenBoxFor(*m_ui->c1038, CMissingFileService::KindLabel(k));
    // A number of 0 or less means there is none to show, and the field keeps the form's own text.
    if (number > 0)
        m_ui->c1036->setText(QString::number(number));
    m_ui->c1306->SetPathName(missingPath);
    SetNewFName(QString());
    connect(m_ui->c1242, &QPushButton::clicked, this, &CD110_Dialog::OnBrowse);
    connect(m_ui->c6, &QPushButton::clicked, this, [this] { done(CMissingFileService::kYes); });
    connect(m_ui->c7, &QPushButton::clicked, this, [this] { done(CMissingFileService::kNo); });
    connect(m_ui->c2, &QPushButton::clicked, this, &CD110_Dialog::reject);
}

CD110_Dialog::~CD110_Dialog() = default;

void CD110_Dialog::OnBrowse()
{
    // Stored paths may use "\"; the name is what follows the last separator of either kind.
    QString missing = m_strMissingPath;
    missing.replace(u'\\', u'/');
    // For a missing path "C:\job\a.rep" the name is "a.rep" and the extension "rep". The filter
    // then reads "*.rep" to the user but lists only files matching "a.rep".
    const QString name = QFileInfo(missing).fileName();
    const QString extension = QFileInfo(missing).suffix();
    QFileDialog files(this, QStringLiteral("開く"));
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setDefaultSuffix(extension);
    // Listed by the missing file's own name, so a name without an extension is found too.
    files.setNameFilters(CFileDialogEx::NameFilters(QStringLiteral("新ファイル (*.%1)|%2||").arg(extension, name)));
    files.setOption(QFileDialog::HideNameFilterDetails, false);
    files.selectFile(name);
    CFileDialogEx::GiveRoom(files);
    // Cancelling returns without a change, so a replacement picked earlier stays valid.
    if (CDialogRunner::Exec(files) != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    const QString chosen = files.selectedFiles().first();
    // Compares the bare names, so the folder may differ. A mismatch also discards an earlier
    // replacement and thereby disables the Yes button.
    if (QFileInfo(chosen).fileName() != name) {
        CMessageAlert(this, 237, 236, MessageType::kError);
        SetNewFName(QString());
        return;
    }
    SetNewFName(chosen);
}

// An empty path means no replacement and disables the Yes button; the constructor uses this for
// the initial state.
void CD110_Dialog::SetNewFName(const QString& path)
{
    m_strNewFName = path;
    m_ui->c1037->SetPathName(path);
    m_ui->c6->setEnabled(!path.isEmpty());
}
