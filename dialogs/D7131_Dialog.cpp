/*
 * Shows the path of a log taken from the settings and opens that file on request through a
 * replaceable opener function. The path is read from the settings again at each request, and
 * without settings it is empty.
 */
#include "dialogs/D7131_Dialog.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "dialogs/TextRoom.h"
#include "ui_D7131_Dialog.h"

#include <QFileInfo>

CD7131_Dialog::CD7131_Dialog(QWidget* parent, const CZWTINI* ini)
    : QDialog(parent), m_ui(std::make_unique<Ui::D7131_Dialog>()), m_pIni(ini)
{
    m_ui->setupUi(this);
    TextRoom::ShowWholePath(*m_ui->c1205, LogPath());
    TextRoom::WidenWindowForTitle(*this);
    m_opener = [](const QString& path) {
        // A missing file, a folder or an empty path counts as not opened, and the desktop is not
        // asked.
        if (!QFileInfo(path).isFile())
            return 1;
        return OpenWithDesktop(path, [] { CMessageAlert::ShowNoProgramForFile(); });
    };
    connect(m_ui->c1206, &QPushButton::clicked, this, &CD7131_Dialog::OnShowDetail);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD7131_Dialog::reject);
}

CD7131_Dialog::~CD7131_Dialog() = default;

QString CD7131_Dialog::LogPath() const { return m_pIni ? m_pIni->GetText(CZWTINI::kBackUpFName) : QString(); }

int CD7131_Dialog::OnShowDetail()
{
    // An empty opener is treated like one that failed.
    if (m_opener && m_opener(LogPath()) == 0)
        return 0;
    CMessageAlert::ShowNoProgramForFile(this);
    return 1;
}
