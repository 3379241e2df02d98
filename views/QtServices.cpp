#include "views/QtServices.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FileDialogEx.h"
#include "dialogs/TextRoom.h"
#include "views/MainFrm.h"
#include "views/ProgressDlg.h"
#include "views/TreeProcessView.h"
#include "views/WindowActivation.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>
#include <utility>

CQtServices::~CQtServices() { DestroyMainFrame(); }

namespace {
constexpr int kMsgShownByAWindowThatDoesNotAnswer = 1100, kCapOpen = 1101;

// The buttons of each box type, in order, with the answer each gives.
struct SBoxButton {
    QMessageBox::StandardButton button;
    int answer;
};

QList<SBoxButton> BoxButtons(unsigned type)
{
    switch (type & 0x0F) {
    case 0x01: return {{QMessageBox::Ok, MessageAnswer::kOk}, {QMessageBox::Cancel, MessageAnswer::kCancel}};
    case 0x03:
        return {{QMessageBox::Yes, MessageAnswer::kYes}, {QMessageBox::No, MessageAnswer::kNo},
                {QMessageBox::Cancel, MessageAnswer::kCancel}};
    case 0x04: return {{QMessageBox::Yes, MessageAnswer::kYes}, {QMessageBox::No, MessageAnswer::kNo}};
    case 0x05: return {{QMessageBox::Retry, MessageAnswer::kRetry}, {QMessageBox::Cancel, MessageAnswer::kCancel}};
    default: return {{QMessageBox::Ok, MessageAnswer::kOk}};
    }
}
} // namespace

QMessageBox* CQtServices::CreateMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(caption);
    box->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (type & 0xF0) {
    case 0x10: box->setIcon(QMessageBox::Critical); break;
    case 0x20: box->setIcon(QMessageBox::Question); break;
    case 0x30: box->setIcon(QMessageBox::Warning); break;
    case 0x40: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons all;
    for (const SBoxButton& b : BoxButtons(type))
        all |= b.button;
    box->setStandardButtons(all);
    // Qt's translation gives はい(&Y), いいえ(&N), キャンセル and OK, as the messages name them;
    // it leaves Retry in English.
    if (QAbstractButton* retry = box->button(QMessageBox::Retry))
        retry->setText(QStringLiteral("再試行(&R)"));
    // The box sizes itself to its text and buttons; a short text under a long caption would leave
    // the window manager too narrow a title bar. A row as wide as the caption keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int margins = box->contentsMargins().left() + box->contentsMargins().right() +
                            grid->contentsMargins().left() + grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(std::max(0, TextRoom::TitleWidth(*box) - margins), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

int CQtServices::ShowMessageBox(const QString& text, const QString& caption, unsigned type)
{
    const std::unique_ptr<QMessageBox> box(CreateMessageBox(m_frame, text, caption, type));
    const auto pressed = static_cast<QMessageBox::StandardButton>(CDialogRunner::Exec(*box));
    const QList<SBoxButton> buttons = BoxButtons(type);
    for (const SBoxButton& b : buttons) {
        if (b.button == pressed)
            return b.answer;
    }
    // Closed without a button: the last button's answer (Cancel where offered, else No or OK).
    return buttons.last().answer;
}

std::unique_ptr<CProgressWindow> CQtServices::CreateProgress(const QString& title, const QString& text, int lower,
                                                             int upper, int step)
{
    return std::make_unique<CProgressDlg>(m_frame, title, text, lower, upper, step);
}

bool CQtServices::CreateMainFrame()
{
    for (const QString& line : std::exchange(m_startLines, {}))
        ZWT_LOG(1, line);
    if (!m_registry) {
        m_registry = std::make_unique<CInstanceRegistry>();
        if (m_registry->Listen() != 0)
            ZWT_LOG(1, QStringLiteral("CQtServices::CreateMainFrame() other instances cannot find this one: %1")
                           .arg(m_registry->ErrorString()));
        else
            m_registry->RemoveFilesAtSignal(); // a process ended from outside leaves no entry behind
    }
    if (!m_frame) {
        m_frame = new CMainFrame;
        m_frame->SetInstanceRegistry(m_registry.get());
    }
    m_frame->show();
    return true;
}

std::optional<CInstanceRegistry::Instance> CQtServices::OtherInstanceShowing(const QString& path) const
{
    CInstanceRegistry probe(m_registry ? QFileInfo(m_registry->SocketPath()).path() : CInstanceRegistry::DefaultFolder());
    return (m_registry ? *m_registry : probe).InstanceShowing(QStringLiteral("ZWT - ") + path, path);
}

QList<CInstanceRegistry::Instance> CQtServices::OtherInstances() const
{
    if (m_registry)
        return m_registry->LiveInstances();
    return CInstanceRegistry(CInstanceRegistry::DefaultFolder()).LiveInstances();
}

QStringList CQtServices::FilesShownByOtherInstances()
{
    QStringList files;
    for (const CInstanceRegistry::Instance& other : OtherInstances())
        if (!other.canonicalPath.isEmpty())
            files.append(other.canonicalPath);
    return files;
}

bool CQtServices::BringInstanceForward(const QString& path)
{
    const std::optional<CInstanceRegistry::Instance> shown = OtherInstanceShowing(path);
    if (!shown)
        return false;
    // A window that does not answer (stopped, or hanging) still shows the file: no second window
    // opens it. The person is told which process it is; an unserved request waits for it.
    if (const int asked = CInstanceRegistry::AskToComeForward(shown->socketPath);
        asked != CInstanceRegistry::kCameForward) {
        ZWT_LOG(1, QStringLiteral("CQtServices::BringInstanceForward() the window of process %1 shows %2 and %3")
                       .arg(shown->pid)
                       .arg(path, asked == CInstanceRegistry::kNoAnswer ? QStringLiteral("does not answer")
                                                                        : QStringLiteral("takes no request")));
        CMessageAlert(m_frame.data(), kMsgShownByAWindowThatDoesNotAnswer, kCapOpen, MessageType::kWarning, path,
                      QString::number(shown->pid));
    }
    // This start ends here without a window of its own: the launcher stops waiting for one.
    if (!m_frame)
        CWindowActivation::EndStartupNotification(std::exchange(m_startupId, {}));
    return true;
}

bool CQtServices::IsShownByAnotherInstance(const QString& path) { return OtherInstanceShowing(path).has_value(); }

void CQtServices::DestroyMainFrame() { delete m_frame.data(); }

void CQtServices::ResetViews()
{
    if (m_frame)
        m_frame->ResetViews();
}

void CQtServices::ReleaseDocument(const CKSX* document)
{
    if (m_frame)
        m_frame->ReleaseDocument(document);
}

void CQtServices::RefreshColumnPalette()
{
    if (m_frame)
        m_frame->RefreshPalettePage(0); // the input columns
}

void CQtServices::InsertFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* parent, CM0500_StyleItem* reference,
                                 bool after)
{
    if (!m_frame)
        return;
    CTreeProcessView* tree = m_frame->GetTreeView();
    if (after)
        tree->InsertFlowItemAfter(node, parent, reference);
    else
        tree->InsertFlowItemBefore(node, parent, reference);
}

void CQtServices::SetFrameTitle(const QString& path)
{
    if (m_frame)
        m_frame->SetFrameTitle(path);
}

int CQtServices::GetMaxUntitledNumber() const
{
    int highest = CMainFrame::GetMaxUntitledNumber();
    if (m_registry) {
        for (const CInstanceRegistry::Instance& other : m_registry->LiveInstances())
            highest = std::max(highest, CMainFrame::UntitledNumber(other.title));
    }
    return highest;
}

void CQtServices::ShowAboutBox(const QString& version)
{
    CAboutDlg dlg(version, m_frame);
    dlg.exec();
}

QString CQtServices::SelectFolder(const QString& title, const QString& startFolder)
{
    QFileDialog dlg(m_frame, title, startFolder);
    dlg.setObjectName(QStringLiteral("folderChooser"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    CFileDialogEx::GiveRoom(dlg);
    // The folder the dialog accepts, taken as it accepts, not read back from the closed dialog.
    QString chosen;
    QObject::connect(&dlg, &QFileDialog::fileSelected, &dlg, [&chosen](const QString& folder) { chosen = folder; });
    if (CDialogRunner::Exec(dlg) != QDialog::Accepted)
        return {};
    return chosen;
}
