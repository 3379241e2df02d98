/*
 * Stands in for the user where no window can be shown: boxes, folder choosers and progress windows
 * are answered from scripted values or fixed defaults. It also holds two defaults of the base
 * class CUiServices. Files shown elsewhere come from a scripted list and the instance registry,
 * both compared as canonical paths.
 */
#include "core/HeadlessServices.h"

#include "core/HeadlessProgress.h"
#include "platform/InstanceRegistry.h"

#include <QFileInfo>
#include <cstdio>

int CUiServices::AutomaticAnswer(unsigned type)
{
    // The low four bits select the buttons, and the other flags are masked off: 0x24 gives 0x04,
    // so the answer is No.
    switch (type & 0x0F) {
    case 0x04: // Yes/No
        return MessageAnswer::kNo;
    case 0x01: // OK/Cancel
    case 0x03: // Yes/No/Cancel
    case 0x05: // Retry/Cancel
        return MessageAnswer::kCancel;
    default:
        return MessageAnswer::kOk;
    }
}

int CHeadlessServices::ShowMessageBox(const QString& text, const QString& caption, unsigned type)
{
    m_texts.append(text);
    m_captions.append(caption);
    if (!m_quiet)
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    // Runs before the answers are looked at, so the hook can still script the answer to this very
    // box.
    if (m_actAtBox)
        m_actAtBox();
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return AutomaticAnswer(type);
}

std::unique_ptr<CProgressWindow> CUiServices::CreateProgress(const QString& title, const QString& text, int lower,
                                                             int upper, int step)
{
    return std::make_unique<CHeadlessProgress>(title, text, lower, upper, step);
}

std::unique_ptr<CProgressWindow> CHeadlessServices::CreateProgress(const QString& title, const QString& text,
                                                                   int lower, int upper, int step)
{
    auto progress = std::make_unique<CHeadlessProgress>(title, text, lower, upper, step);
    progress->CancelAtPump(m_cancelAt);
    progress->ActAtPump(m_actAtPump);
    ++m_progressCount;
    return progress;
}

QString CHeadlessServices::SelectFolder(const QString& title, const QString& startFolder)
{
    (void)title;
    m_lastStartFolder = startFolder;
    return m_folders.isEmpty() ? QString() : m_folders.takeFirst();
}

QStringList CHeadlessServices::FilesShownByOtherInstances()
{
    QStringList canonical;
    // A file that does not exist has an empty canonical path, so empty entries can end up in this
    // list.
    for (const QString& path : m_shownElsewhere)
        canonical.append(QFileInfo(path).canonicalFilePath());
    if (!m_instanceFolder.isEmpty())
        for (const CInstanceRegistry::Instance& other : CInstanceRegistry(m_instanceFolder).LiveInstances())
            if (!other.canonicalPath.isEmpty())
                canonical.append(other.canonicalPath);
    return canonical;
}

bool CHeadlessServices::IsShownByAnotherInstance(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The empty test comes first, or a missing file would match an empty entry and count as shown.
    return !canonical.isEmpty() && FilesShownByOtherInstances().contains(canonical);
}
