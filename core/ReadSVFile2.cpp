/*
 * Splits a delimited text file into records whose fields are offsets into the decoded text, not
 * copies. OpenFile decodes the input into m_text; ReadFile needs that done, checks the text,
 * counts its line breaks and goes back to the start; ReadRecord then replaces the fields with
 * those of the next record. A delimiter set of just a comma follows quoting rules, so a field may
 * hold commas and line breaks. With another set, quotes are ordinary characters and a record ends
 * at the first line break.
 */
#include "core/ReadSVFile2.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/FileReason.h"
#include "platform/TextEncoding.h"

#include <QDir>
#include <stdexcept>
#include <utility>

namespace {
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

// Message ids of the reader.
constexpr int kMsgNotCsv = 376, kCapNotCsv = 375;

const char16_t* Units(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// A NUL character would cut the text there and drop what follows, so a file holding one is
// refused, with the line it is on (line breaks: CR LF, CR or LF). 0, or 1 after the message.
int RefuseNul(const QString& text, const QString& shownPath)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul < 0)
        return 0;
    const qsizetype line = CTextEncoding::LineOf(text, nul);
    ZWT_LOG(1, QStringLiteral("%1: a NUL character on line %2 (character %3)").arg(shownPath).arg(line).arg(nul));
    CMessageAlert::ShowNulCharacter(shownPath, line);
    return 1;
}

QString ConfiguredWorkPath()
{
    if (CZWTApp* app = CZWTApp::Instance())
        return app->GetINI()->MakeAbsolutePath(app->GetINI()->GetCodeConvertFName());
    return QDir::tempPath() + QStringLiteral("/zwt_convert.txt");
}
} // namespace

CReadSVFile2::CReadSVFile2(const QString& path, short encoding, const QString& delimiter)
    : m_strPath(path), m_nEncoding(encoding)
{
    // A backslash followed by "t", as a setting would spell it, becomes a real tab.
    QString d = delimiter;
    d.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    // Repeated delimiters are dropped, so ",," ends up as "," and still takes the comma path in
    // ReadRecord.
    for (QChar c : std::as_const(d))
        if (!m_delimiterSet.contains(c))
            m_delimiterSet += c;
    m_strDelimiter = m_delimiterSet;
}

CReadSVFile2::~CReadSVFile2() { RemoveWorkFile(); }

void CReadSVFile2::RemoveWorkFile() { m_work.Remove(); }

int CReadSVFile2::OpenFile()
{
    ZWT_TRACE("CReadSVFile2::OpenFile");
    if (Convert2UnicodeFile() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_bOpen = true;
    return 0;
}

int CReadSVFile2::Convert2UnicodeFile()
{
    ZWT_TRACE("CReadSVFile2::Convert2UnicodeFile");
    // The input is mapped rather than copied where the system allows it.
    QFile input(m_strPath);
    QByteArray copy;
    QByteArrayView bytes;
    if (input.open(QIODevice::ReadOnly) && input.size() > 0) {
        if (const uchar* map = input.map(0, input.size()))
            bytes = QByteArrayView(reinterpret_cast<const char*>(map), input.size());
    }
    // Reached by an empty file as well as by one that could not be opened or mapped. The second
    // attempt supplies the reason shown to the user.
    if (bytes.isEmpty()) {
        QString why;
        if (!CTextEncoding::ReadFileBytes(m_strPath, copy, &why)) {
            ZWT_TRACE_ERROR();
            ZWT_LOG(1, QStringLiteral("input file cannot be read: %1 (%2)").arg(m_strPath, why));
            CMessageAlert::ShowCannotRead(GetShownPath(), why);
            return 1;
        }
        bytes = copy;
    }
    // The detected code replaces kAuto in the member, so the messages below name the encoding
    // really used and a later OpenFile does not detect again.
    if (m_nEncoding == CTextEncoding::kAuto)
        m_nEncoding = short(CTextEncoding::DetectBuffer(bytes));
    if (!CTextEncoding::IsKnownCode(m_nEncoding)) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("unknown encoding %1 for %2").arg(m_nEncoding).arg(m_strPath));
        return 1;
    }

    // The decoded text stays in memory; the work file only proves that the work folder takes a
    // file, and goes again once the text is read.
    m_strWorkPath = MakeProcessWorkFilePath(ConfiguredWorkPath());
    if (const int error = m_work.Create(m_strWorkPath); error != 0) {
        ZWT_TRACE_ERROR();
        CMessageAlert::ShowCannotWrite(m_strWorkPath, CFileReason::Text(error));
        return 1;
    }
    m_strWorkPath = m_work.Path();
    // The bytes are a view into the mapping or into the copy, so both must stay until Decode has
    // filled m_text.
    const CTextEncoding::Result r = CTextEncoding::Decode(bytes, m_nEncoding, m_text);
    input.close();
    copy = QByteArray();
    if (!r.ok()) {
        RemoveWorkFile();
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("%1 (%2): %3")
                       .arg(GetShownPath(), CTextEncoding::CodeName(m_nEncoding), CTextEncoding::ErrorText(r)));
        CMessageAlert::ShowBadText(GetShownPath(), m_nEncoding, r);
        return 1;
    }
    return 0;
}

int CReadSVFile2::ReadFile()
{
    ZWT_TRACE("CReadSVFile2::ReadFile");
    if (!m_bOpen) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Each OpenFile allows one ReadFile; another needs the file opened again.
    m_bOpen = false;
    RemoveWorkFile();

    if (RefuseNul(m_text, GetShownPath()) != 0) {
        m_text.clear();
        ZWT_TRACE_ERROR();
        return 1;
    }

    const char16_t* p = Units(m_text);
    const qsizetype n = m_text.size();
    int lines = 0;
    // Counts breaks, not lines: CR LF is one, a last line without a break adds nothing, and breaks
    // inside quotes count too. "a", CR, LF, "b" gives 1.
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == kCR) {
            ++lines;
            if (i + 1 < n && p[i + 1] == kLF)
                ++i;
        } else if (p[i] == kLF) {
            ++lines;
        }
    }
    m_nLineCount = lines;
    m_nPos = 0;
    m_bEndOfText = false;
    return 0;
}

int CReadSVFile2::ReadRecord()
{
    // Field entries point into m_scratch as well as m_text, so both are emptied together.
    m_fields.clear();
    m_scratch.clear();
    m_nRecordStart = m_nPos;
    if (m_strDelimiter == QStringLiteral(","))
        return ReadCommaRecord();
    ReadDelimitedRecord();
    return 0;
}

void CReadSVFile2::ReadDelimitedRecord()
{
    const char16_t* p = Units(m_text);
    const qsizetype n = m_text.size();
    const qsizetype begin = m_nPos;
    qsizetype k = begin;
    while (k < n && p[k] != kCR && p[k] != kLF)
        ++k;
    const qsizetype end = k;
    if (k < n) {
        m_nPos = k + 1;
        if (k + 1 >= n)
            m_bEndOfText = true;
    } else {
        m_nPos = n;
        // The end is flagged along with the last record, not one call later, so a caller has to
        // use the record before it stops on the flag.
        m_bEndOfText = true;
    }
    // An empty line is a record without fields, not one with a single empty field.
    if (end == begin)
        return;

    const char16_t* delims = Units(m_delimiterSet);
    const qsizetype nd = m_delimiterSet.size();
    qsizetype fieldStart = begin;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = p[i];
        bool isDelimiter = false;
        for (qsizetype d = 0; d < nd; ++d)
            if (c == delims[d]) {
                isDelimiter = true;
                break;
            }
        if (isDelimiter) {
            m_fields.push_back({fieldStart, i - fieldStart, false});
            fieldStart = i + 1;
        }
    }
    // What follows the last delimiter is a field even when empty: "a" and a tab give "a" and "".
    m_fields.push_back({fieldStart, end - fieldStart, false});
}

// Finds the end of the record that starts at the position: `end` is where its text stops,
// `next` where the next record starts. 1 for text that is not proper comma-separated values.
int CReadSVFile2::FindCommaRecord(qsizetype& end, qsizetype& next) const
{
    const char16_t* p = Units(m_text);
    const qsizetype n = m_text.size();
    const qsizetype begin = m_nPos;
    bool inQuotes = false;
    qsizetype i = begin;
    while (i < n) {
        const char16_t c = p[i];
        if (!inQuotes) {
            if (c == kQuote) {
                // A quote may open a field only at the start of the record or right after a comma,
                // so ab"c is refused; so is an opening quote that is the text's last character.
                const bool atStart = i == begin;
                const bool afterComma = i > begin && p[i - 1] == kComma;
                if (!(atStart || afterComma) || i == n - 1)
                    return 1;
                inQuotes = true;
                ++i;
            } else if (c == kCR || c == kLF) {
                end = i;
                // CR LF is passed as one break. For "a,b", CR, LF from position 0, end is 3 and
                // next is 5.
                next = (c == kCR && i + 1 < n && p[i + 1] == kLF) ? i + 2 : i + 1;
                return 0;
            } else {
                ++i;
            }
            continue;
        }
        // Inside quotes, commas and line breaks are plain text; only a quote needs a decision,
        // made by the character after it.
        if (c != kQuote) {
            ++i;
            continue;
        }
        if (i + 1 >= n) { // the closing quote ends the text
            end = next = n;
            return 0;
        }
        const char16_t d = p[i + 1];
        if (d == kQuote) {
            // A doubled quote stands for one quote character, so both are passed and the field
            // stays open.
            i += 2;
        } else if (d == kComma) {
            inQuotes = false;
            // Stops on the comma itself, so that a quote right after it is seen as opening the
            // next field.
            ++i;
        } else if (d == kCR || d == kLF) {
            end = i + 1;
            next = (d == kCR && i + 2 < n && p[i + 2] == kLF) ? i + 3 : i + 2;
            return 0;
        } else {
            return 1;
        }
    }
    if (inQuotes)
        return 1;
    end = next = n;
    return 0;
}

// Relies on FindCommaRecord having accepted this range: a closing quote is followed by a comma or
// the end, and no quote is left open.
void CReadSVFile2::SplitCommaRecord(qsizetype begin, qsizetype end)
{
    const char16_t* p = Units(m_text);
    qsizetype i = begin;
    while (i < end) {
        if (p[i] == kQuote) {
            const qsizetype start = i + 1;
            qsizetype j = start;
            bool pairs = false;
            while (j < end) {
                if (p[j] == kQuote) {
                    if (j + 1 < end && p[j + 1] == kQuote) {
                        pairs = true;
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A quoted field without doubled quotes can point straight into m_text, just inside
            // its quotes. Only one with pairs is rebuilt in m_scratch.
            if (!pairs) {
                m_fields.push_back({start, j - start, false});
            } else {
                // An offset is kept rather than a pointer, since m_scratch may move as later
                // fields are added.
                const qsizetype offset = m_scratch.size();
                for (qsizetype k = start; k < j; ++k) {
                    m_scratch += QChar(p[k]);
                    // Skips the second quote of a pair: "a""b" is stored as a"b, length 3.
                    if (p[k] == kQuote)
                        ++k;
                }
                m_fields.push_back({offset, m_scratch.size() - offset, true});
            }
            i = j + 1; // past the closing quote
        } else {
            qsizetype j = i;
            while (j < end && p[j] != kComma)
                ++j;
            m_fields.push_back({i, j - i, false});
            i = j;
        }
        if (i < end && p[i] == kComma) {
            ++i;
            // A comma at the very end leaves an empty field that the loop would not reach: "a,"
            // gives two fields.
            if (i == end)
                m_fields.push_back({0, 0, false});
        }
    }
}

int CReadSVFile2::ReadCommaRecord()
{
    qsizetype end = 0, next = 0;
    // On an error the position stays at the bad record, so another ReadRecord fails and reports
    // the same again; the caller has to stop.
    if (FindCommaRecord(end, next) != 0) {
        ReportFormatError();
        return 1;
    }
    const qsizetype begin = m_nPos;
    m_nPos = next;
    if (m_nPos >= m_text.size())
        m_bEndOfText = true;
    SplitCommaRecord(begin, end);
    return 0;
}

void CReadSVFile2::ReportFormatError() const
{
    // The position logged is where the refused record starts, not where the offending quote is.
    ZWT_LOG(1, QStringLiteral("%1: not proper comma-separated text after character %2").arg(m_strPath).arg(m_nPos));
    CMessageAlert(nullptr, kMsgNotCsv, kCapNotCsv, MessageType::kError, GetShownPath());
}

// The view points into the reader's own text and holds until the next ReadRecord; GetField makes a
// copy that outlasts it.
QStringView CReadSVFile2::GetFieldView(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        throw std::out_of_range("CReadSVFile2::GetField: index out of range");
    const Field& f = m_fields[size_t(index)];
    return QStringView(f.scratch ? m_scratch : m_text).mid(f.offset, f.length);
}

QString CReadSVFile2::GetField(int index) const { return GetFieldView(index).toString(); }

// Searches the whole decoded text, not the current record, and counts delimiters inside quotes
// too.
bool CReadSVFile2::HasDelimiter() const
{
    for (QChar c : m_delimiterSet)
        if (m_text.contains(c))
            return true;
    return false;
}
