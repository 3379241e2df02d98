#include "core/Decryption.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "platform/FileWriter.h"
#include "platform/Rc4.h"
#include "platform/TextEncoding.h"
#include "platform/WorkFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

#include <utility>

namespace {
const char kPassPhrase[] = "vexa"; // the same bytes in every ANSI code page

// The marker in the ANSI code page (CP932). False when a character of it has no CP932 form, or one
// only without its selectors or marks: guessing bytes for it would make the marker match files it
// was never meant to.
bool ToAnsi(const QString& text, QByteArray* bytes)
{
    CTextEncoding::ShiftJISLosses losses;
    *bytes = CTextEncoding::EncodeShiftJIS(text, &losses);
    return losses.isEmpty();
}

bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

CDecryption::CDecryption(const QString& inputPath, const QString& outputPath, const QString& marker)
    : m_strInputPath(inputPath), m_strOutputPath(outputPath), m_strMarker(marker)
{
}

QString CDecryption::WorkCopyPath(const QString& folder, const QString& fileName)
{
    return CWorkFolder::Path(folder) + u'/' + fileName;
}

QByteArray CDecryption::Key()
{
    return QCryptographicHash::hash(QByteArray(kPassPhrase), QCryptographicHash::Sha1).left(16);
}

int CDecryption::DecryptFile()
{
    ZWT_TRACE("CDecryption::DecryptFile");
    m_data.clear();
    m_bEncrypted = false;
    m_strReadError.clear();
    m_strWriteError.clear();

    QByteArray marker;
    if (!ToAnsi(m_strMarker, &marker)) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CDecryption::DecryptFile() [ERROR] marker without an ANSI form: ") + m_strMarker);
        return 1;
    }
    QByteArray bytes;
    if (!CTextEncoding::ReadFileBytes(m_strInputPath, bytes, &m_strReadError)) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CDecryption::DecryptFile() [ERROR] %1: %2").arg(m_strInputPath, m_strReadError));
        return 1;
    }

    m_bEncrypted = bytes.startsWith(marker); // an empty marker matches every file
    if (m_bEncrypted) {
        bytes.remove(0, marker.size());
        CRc4(Key()).Apply(bytes);
    }
    m_data = std::move(bytes);

    if (!m_strOutputPath.isEmpty() && WriteOutput() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CDecryption::WriteOutput()
{
    // Writing over the input would replace the user's own file with its decrypted form.
    if (SameFile(m_strInputPath, m_strOutputPath)) {
        ZWT_LOG(1, QStringLiteral("CDecryption::DecryptFile() [ERROR] the work copy is the input file: ") + m_strOutputPath);
        return 1;
    }
    // A private work folder that could not be made is the cause, not the missing copy in it.
    const QString folder = QFileInfo(m_strOutputPath).path();
    if (const QString why = CWorkFolder::Failure(folder); !why.isEmpty()) {
        m_strWriteError = QStringLiteral("%1: %2").arg(folder, why);
        ZWT_LOG(1, QStringLiteral("CDecryption::DecryptFile() [ERROR] %1").arg(m_strWriteError));
        return 1;
    }
    if (CFileWriter::WriteWhole(m_strOutputPath, m_data, &m_strWriteError) != 0) {
        ZWT_LOG(1, QStringLiteral("CDecryption::DecryptFile() [ERROR] %1: %2").arg(m_strOutputPath, m_strWriteError));
        return 1;
    }
    return 0;
}

void CDecryption::ShowFailure(const QString& shownPath) const
{
    if (!m_strReadError.isEmpty())
        CMessageAlert::ShowCannotRead(shownPath, m_strReadError);
    else if (!m_strWriteError.isEmpty())
        CMessageAlert::ShowFileError(m_strOutputPath, m_strWriteError);
    else
        CMessageAlert(nullptr, 251, 250, MessageType::kError, shownPath);
}
