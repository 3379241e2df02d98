#include "core/ReadExcelFile.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "platform/FileReason.h"
#include "platform/SheetWorkbook.h"
#include "platform/Utf16TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the work file is read straight into UTF-16 memory");

namespace {
// The largest work file, in UTF-16 characters: ReadFile holds it whole in memory, and a sheet
// of sparse far-away cells must not fill the disk with padding.
constexpr qint64 kMaxWorkChars = qint64(1) << 30;

bool NeedsQuotes(const QString& cell)
{
    for (QChar c : cell)
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'"')
            return true;
    return false;
}

// The sheet's text into the work file, UTF-16LE after FF FE, in pieces of about a megabyte.
class CWorkText {
public:
    explicit CWorkText(CWorkFile& file) : m_file(file), m_buffer(CUtf16TextFile::Bom()) {}
    void Write(QStringView text)
    {
        if (text.isEmpty())
            return; // an empty cell's view may have no data at all
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + text.size() * 2);
        std::memcpy(m_buffer.data() + old, text.utf16(), size_t(text.size()) * 2);
        if (m_buffer.size() >= kFlushBytes)
            Flush();
    }
    // 0, or the system's error number of the first write that failed.
    int Flush()
    {
        if (m_error == 0)
            m_error = m_file.Write(m_buffer);
        m_buffer.clear();
        return m_error;
    }

private:
    static constexpr qsizetype kFlushBytes = 1 << 20;
    CWorkFile& m_file;
    QByteArray m_buffer;
    int m_error = 0;
};

// Returns the number of characters written.
qint64 WriteRow(CWorkText& out, const QStringList& cells)
{
    qint64 written = 2 + cells.size();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out.Write(u"\t");
        const QString& cell = cells[i];
        if (NeedsQuotes(cell)) {
            QString quoted = cell;
            quoted.replace(u'"', QStringLiteral("\"\""));
            out.Write(u"\"");
            out.Write(quoted);
            out.Write(u"\"");
            written += quoted.size() + 2;
        } else {
            out.Write(cell);
            written += cell.size();
        }
    }
    out.Write(u"\r\n");
    return written;
}

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Names each number format whose cells came out in General, once per run however many sheets
// and readers meet it.
void LogUnrendered(const QStringList& codes)
{
    static QMutex mutex;
    static QSet<QString> logged;
    for (const QString& code : codes) {
        {
            const QMutexLocker lock(&mutex);
            if (logged.contains(code))
                continue;
            logged.insert(code);
        }
        ZWT_LOG(1, QStringLiteral("number format \"%1\" cannot be shown; its cells are shown in General").arg(code));
    }
}

// A workbook or sheet that cannot be read; a missing sheet is the caller's to report.
void ShowUnreadable(const QString& bookPath, const QString& sheetName)
{
    CMessageAlert(nullptr, 4512, 4511, MessageType::kError, bookPath, sheetName);
}

// A sound workbook that the program's reader of its format cannot read: saved as .xlsx, it reads.
void ShowUnsupported(const QString& bookPath, const QString& sheetName)
{
    CMessageAlert(nullptr, 4516, 4511, MessageType::kError, bookPath, sheetName);
}
} // namespace

CReadExcelFile::CReadExcelFile(const QString& bookPath, const QString& sheetName, const QString& workPath)
    : m_strBookPath(bookPath), m_strSheetName(sheetName), m_strWorkPath(workPath)
{
}

CReadExcelFile::~CReadExcelFile()
{
    m_pFile.reset();
    m_work.Remove();
}

QString CReadExcelFile::MakeWorkFilePath(const QString& configuredPath)
{
    const QFileInfo info(configuredPath);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString suffix = info.suffix();
    const QString name = info.completeBaseName() + u'_' + pid + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return info.path() + u'/' + name;
}

int CReadExcelFile::ExportExcelSheet()
{
    ZWT_TRACE("CReadExcelFile::ExportExcelSheet");
    m_bSheetMissing = false;
    m_bExported = true;
    m_pFile.reset();
    m_work.Remove();
    QString error;
    bool unsupported = false;
    const std::unique_ptr<CSheetWorkbook> book = CSheetWorkbook::Open(m_strBookPath, &error, &unsupported);
    if (!book) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("workbook %1 cannot be read: %2").arg(m_strBookPath, error));
        (unsupported ? ShowUnsupported : ShowUnreadable)(m_strBookPath, m_strSheetName);
        return 1;
    }
    const int index = int(book->SheetNames().indexOf(m_strSheetName));
    if (index < 0) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("workbook %1 has no sheet \"%2\"").arg(m_strBookPath, m_strSheetName));
        m_bSheetMissing = true;
        return 1;
    }
    if (const int made = m_work.Create(m_strWorkPath); made != 0) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("work file %1 cannot be made: %2").arg(m_strWorkPath, CFileReason::Text(made)));
        // The book is fine: the work folder is what the user has to mend.
        CMessageAlert::ShowCannotWrite(m_strWorkPath, CFileReason::Text(made));
        return 1;
    }
    m_strWorkPath = m_work.Path();
    CWorkText out(m_work);
    int nextRow = 0;
    qint64 written = 0;
    const int rc = book->ReadSheet(index, [&](int row, const QStringList& cells) {
        written += 2 * qint64(row - nextRow);
        for (; nextRow < row; ++nextRow)
            out.Write(u"\r\n");
        written += WriteRow(out, cells);
        nextRow = row + 1;
        return written <= kMaxWorkChars;
    });
    LogUnrendered(book->UnrenderedFormats());
    // A cell the program cannot read as the spreadsheet shows it is named with its own message.
    const auto failNamingCell = [&](int message, const QString& cell) {
        m_work.Remove();
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("sheet \"%1\" of %2 cannot be read: %3")
                       .arg(m_strSheetName, m_strBookPath, book->ErrorText()));
        CMessageAlert(nullptr, message, 4513, MessageType::kError, m_strBookPath, m_strSheetName, cell);
        return 1;
    };
    if (rc != 0 && !book->UnstoredFormulaCell().isEmpty())
        return failNamingCell(4514, book->UnstoredFormulaCell());
    if (rc != 0 && !book->UnshownFormatCell().isEmpty())
        return failNamingCell(4515, book->UnshownFormatCell());
    if (rc != 0 || written > kMaxWorkChars) {
        m_work.Remove();
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("sheet \"%1\" of %2 cannot be read: %3")
                       .arg(m_strSheetName, m_strBookPath,
                            rc != 0 ? book->ErrorText() : QStringLiteral("the sheet's text is too large")));
        (rc != 0 && book->Unsupported() ? ShowUnsupported : ShowUnreadable)(m_strBookPath, m_strSheetName);
        return 1;
    }
    if (const int failed = out.Flush(); failed != 0) {
        m_work.Remove();
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("work file %1 cannot be written: %2").arg(m_strWorkPath, CFileReason::Text(failed)));
        ShowUnreadable(m_strBookPath, m_strSheetName);
        return 1;
    }
    return 0;
}

int CReadExcelFile::OpenFile()
{
    ZWT_TRACE("CReadExcelFile::OpenFile");
    // After an export only the file it made is read, as made, whatever its name has become since:
    // nothing else at that name ever passes for the sheet.
    m_pFile = std::make_unique<QFile>(m_strWorkPath);
    bool opened = false;
    if (!m_bExported)
        opened = m_pFile->open(QIODevice::ReadOnly);
    else if (m_work.IsMade())
        opened = m_pFile->open(m_work.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && m_pFile->seek(0);
    if (!opened) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("work file %1 cannot be opened: %2").arg(m_strWorkPath, CFileReason::Of(*m_pFile)));
        return 1;
    }
    if (m_pFile->read(2) != CUtf16TextFile::Bom()) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("work file %1 is not UTF-16LE text").arg(m_strWorkPath));
        m_pFile->close();
        return 1;
    }
    m_bOpen = true;
    return 0;
}

int CReadExcelFile::ReadFile()
{
    ZWT_TRACE("CReadExcelFile::ReadFile");
    if (!m_bOpen) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const qint64 chars = (m_pFile->size() - 2) / 2;
    if (chars > kMaxWorkChars) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("work file %1 is too large").arg(m_strWorkPath));
        return 1;
    }
    m_strText = QString(qsizetype(chars), Qt::Uninitialized);
    const qint64 bytes = chars * 2;
    if (m_pFile->read(reinterpret_cast<char*>(m_strText.data()), bytes) != bytes) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("work file %1 cannot be read: %2").arg(m_strWorkPath, CFileReason::Of(*m_pFile)));
        m_strText.clear();
        return 1;
    }
    const qsizetype nul = m_strText.indexOf(QChar(0));
    if (nul >= 0)
        m_strText.truncate(nul);
    m_nPos = 0;
    m_bEndOfText = false;
    return 0;
}

void CReadExcelFile::EndRecordAt(qsizetype i)
{
    const qsizetype len = m_strText.size();
    if (i < len && m_strText[i] == u'\r') {
        ++i;
        if (i < len && m_strText[i] == u'\n')
            ++i;
    } else if (i < len && m_strText[i] == u'\n') {
        ++i;
    }
    m_nPos = i;
    if (m_nPos >= len)
        m_bEndOfText = true;
}

int CReadExcelFile::ReadRecord()
{
    m_aryFields.clear();
    const QChar* t = m_strText.constData();
    const qsizetype len = m_strText.size();
    qsizetype i = m_nPos;
    if (i >= len) {
        m_bEndOfText = true;
        return 0;
    }
    if (IsLineBreak(t[i])) { // an empty line: a record without fields
        EndRecordAt(i);
        return 0;
    }
    QStringList fields;
    for (;;) {
        qsizetype j = i;
        if (j < len && t[j] == u'"') {
            QString value;
            qsizetype start = ++j;
            for (;;) {
                if (j >= len)
                    return 1; // quote still open at the end
                if (t[j] == u'"') {
                    value.append(t + start, j - start);
                    if (j + 1 < len && t[j + 1] == u'"') {
                        value += u'"';
                        j += 2;
                        start = j;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            if (j < len && t[j] != u'\t' && !IsLineBreak(t[j]))
                return 1; // text after the closing quote
            fields << value;
        } else {
            while (j < len && t[j] != u'\t' && !IsLineBreak(t[j])) {
                if (t[j] == u'"')
                    return 1; // a quote inside an unquoted field
                ++j;
            }
            fields << QString(t + i, j - i);
        }
        if (j < len && t[j] == u'\t') {
            i = j + 1;
            continue;
        }
        m_aryFields = std::move(fields);
        EndRecordAt(j);
        return 0;
    }
}

QString CReadExcelFile::GetField(int index) const
{
    if (index < 0 || index >= m_aryFields.size())
        throw std::invalid_argument("CReadExcelFile::GetField: index out of range");
    return m_aryFields[index];
}
