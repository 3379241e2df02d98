#include "platform/XlsFormatRecords.h"

#include "platform/SheetCellText.h"

#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace {
enum RecordType : quint16 {
    kFormula = 0x0006, kEof = 0x000A, kExternSheet = 0x0017, kName = 0x0018, kDateMode = 0x0022,
    kFilePass = 0x002F, kContinue = 0x003C, kCodePage = 0x0042, kBoundSheet = 0x0085, kMulRk = 0x00BD,
    kRString = 0x00D6, kXf = 0x00E0, kSst = 0x00FC, kLabelSst = 0x00FD, kSupBook = 0x01AE,
    kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kString = 0x0207, kRk = 0x027E,
    kFormat = 0x041E, kBof = 0x0809, kRecalcId = 0x01C1, kShrFmla = 0x04BC, kArray = 0x0221,
    // The formula and BOF records of the versions before BIFF5 carry the version in their type.
    kFormula3 = 0x0206, kFormula4 = 0x0406, kBof2 = 0x0009, kBof3 = 0x0209, kBof4 = 0x0409,
};
constexpr quint16 kCalcOnLoad = 0x0002; // a formula's flags: calculate it when the file opens
constexpr quint16 kBiff8 = 0x0600;
constexpr int kMaxLegacyRows = 65536;
constexpr int kMaxLegacyColumns = 256;
// How deep one walk follows the cells a formula depends on before it resolves the deepest first,
// and how many cells the ranges of one sheet's formulas may visit before a range shows anything.
constexpr int kMaxDepth = 100;
constexpr qint64 kRangeBudget = qint64(1) << 24;

using Cell = CXlsFormatRecords::Cell;

quint16 Le16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 Le32(const char* p) { return qFromLittleEndian<quint32>(p); }

double LeDouble(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// An RK number: a 30-bit integer or the top 30 bits of a double, possibly in hundredths.
double RkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

quint32 Key(int row, int column) { return quint32(row) << 8 | quint32(column); }

// One record of the stream: its type and where its data lies.
struct Record {
    quint16 type = 0;
    qsizetype data = 0;
    qsizetype length = 0;
    qsizetype Next() const { return data + length; }
};

bool RecordAt(const QByteArray& stream, qsizetype at, Record* r)
{
    if (at < 0 || at + 4 > stream.size())
        return false;
    r->type = Le16(stream.constData() + at);
    r->length = Le16(stream.constData() + at + 2);
    r->data = at + 4;
    return r->Next() <= stream.size();
}

// Reads a record and the CONTINUE records that follow it as one run of bytes, except that
// characters continued in a new record begin with option flags of their own.
class CContinued {
public:
    CContinued(const QByteArray& stream, const Record& r) : m_stream(stream), m_at(r.data), m_end(r.Next()) {}
    CContinued(const QByteArray& stream, qsizetype at, qsizetype end) : m_stream(stream), m_at(at), m_end(end) {}
    bool AtEnd()
    {
        return m_at == m_end && !NextRecord();
    }
    bool Bytes(qsizetype count, char* out)
    {
        while (count > 0) {
            if (m_at == m_end && !NextRecord())
                return false;
            const qsizetype fit = std::min(count, m_end - m_at);
            if (out) {
                std::memcpy(out, m_stream.constData() + m_at, size_t(fit));
                out += fit;
            }
            m_at += fit;
            count -= fit;
        }
        return true;
    }
    bool U8(quint8* v) { return Bytes(1, reinterpret_cast<char*>(v)); }
    bool U16(quint16* v)
    {
        char b[2];
        return Bytes(2, b) && (*v = Le16(b), true);
    }
    bool U32(quint32* v)
    {
        char b[4];
        return Bytes(4, b) && (*v = Le32(b), true);
    }
    // `count` characters of one byte (Latin-1) or two each, as the flags say.
    bool Chars(int count, bool wide, QString* out)
    {
        const char* d = m_stream.constData();
        while (count > 0) {
            if (m_at == m_end) {
                quint8 flags = 0;
                if (!NextRecord() || !U8(&flags))
                    return false;
                wide = flags & 1;
            }
            const qsizetype fit = std::min<qsizetype>(count, (m_end - m_at) / (wide ? 2 : 1));
            if (fit == 0)
                return false; // half a character at a record's end
            if (wide)
                *out += QString::fromUtf16(reinterpret_cast<const char16_t*>(d + m_at), fit);
            else
                *out += QString::fromLatin1(d + m_at, fit);
            m_at += fit * (wide ? 2 : 1);
            count -= int(fit);
        }
        return true;
    }
    // An XLUnicodeRichExtendedString: its formatting runs and phonetic data are left out.
    bool RichString(QString* out)
    {
        quint16 count = 0, runs = 0;
        quint8 flags = 0;
        quint32 extended = 0;
        if (!U16(&count) || !U8(&flags) || ((flags & 0x08) && !U16(&runs)) || ((flags & 0x04) && !U32(&extended)))
            return false;
        out->clear();
        return Chars(count, flags & 1, out) && Bytes(4 * qsizetype(runs), nullptr) && Bytes(extended, nullptr);
    }

private:
    bool NextRecord()
    {
        Record next;
        if (!RecordAt(m_stream, m_end, &next) || next.type != kContinue)
            return false;
        m_at = next.data;
        m_end = next.Next();
        return true;
    }

    const QByteArray& m_stream;
    qsizetype m_at;
    qsizetype m_end;
};

// An XLUnicodeString (a 16-bit length, or an 8-bit one when `shortLength`) at `at` of the record,
// continued in CONTINUE records.
bool ReadString(const QByteArray& stream, const Record& r, qsizetype at, bool shortLength, QString* out)
{
    const char* d = stream.constData();
    const qsizetype head = shortLength ? 2 : 3;
    if (at + head > r.Next())
        return false;
    const int count = shortLength ? quint8(d[at]) : Le16(d + at);
    const quint8 flags = quint8(d[at + head - 1]);
    const qsizetype chars = at + head + (flags & 0x08 ? 2 : 0) + (flags & 0x04 ? 4 : 0); // runs, phonetics
    if (chars > r.Next())
        return false;
    out->clear();
    CContinued in(stream, chars, r.Next());
    return in.Chars(count, flags & 1, out);
}

// Bytes in a Windows code page (an older workbook's CODEPAGE), as UTF-16; a byte sequence the
// code page does not have becomes U+FFFD. False for a code page the system cannot convert.
bool CodePageText(QByteArrayView bytes, int codePage, QString* out)
{
    QByteArray name = "CP" + QByteArray::number(codePage);
    if (codePage == 367)
        name = "ASCII";
    else if (codePage == 10000 || codePage == 32768)
        name = "MACINTOSH";
    else if (codePage == 32769)
        name = "CP1252";
    const iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray utf16(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* to = utf16.data();
    size_t outLeft = size_t(utf16.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        const char16_t replacement = 0xFFFD;
        std::memcpy(to, &replacement, 2);
        to += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    *out = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), (to - utf16.constData()) / 2);
    return true;
}

quint8 KindsOfValue(const Cell& cell)
{
    switch (cell.kind) {
    case Cell::kNumber: case Cell::kBoolean: return CXlsFormulaKinds::kNumber;
    case Cell::kText: return CXlsFormulaKinds::kText;
    case Cell::kError: return 0;
    case Cell::kUnknown: break;
    }
    return CXlsFormulaKinds::kAny;
}
} // namespace

int CXlsFormatRecords::LoadWorkbook(const QByteArray& stream)
{
    *this = CXlsFormatRecords();
    m_stream = stream;
    Record r;
    if (RecordAt(m_stream, 0, &r) && (r.type == kBof2 || r.type == kBof3 || r.type == kBof4))
        return m_older = true, 2;
    if (!RecordAt(m_stream, 0, &r) || r.type != kBof || r.length < 4)
        return Fail(QStringLiteral("the workbook stream does not begin with a BOF record"));
    if (Le16(m_stream.constData() + r.data) != kBiff8)
        return m_older = true, 2;
    // The history flags name the platforms of the program that saved the workbook; a program
    // that leaves them empty may have saved a text result as 0.
    m_zeroMayBeText = r.length < 12 || Le32(m_stream.constData() + r.data + 8) == 0;
    for (qsizetype at = r.Next();; at = r.Next()) {
        if (!RecordAt(m_stream, at, &r))
            return Fail(QStringLiteral("the workbook's global records end without EOF at byte %1").arg(at));
        const char* d = m_stream.constData() + r.data;
        switch (r.type) {
        case kEof: return 0;
        case kFilePass: return 2;
        case kDateMode:
            m_date1904 = r.length >= 2 && Le16(d) == 1;
            break;
        case kRecalcId:
            m_calculated = r.length >= 8 && Le32(d + 4) != 0;
            break;
        case kFormat: {
            QString code;
            if (r.length < 2 || !ReadString(m_stream, r, r.data + 2, false, &code))
                return Fail(QStringLiteral("a FORMAT record at byte %1 is damaged").arg(at));
            m_formats.insert(Le16(d), code);
            break;
        }
        case kXf:
            if (r.length < 4)
                return Fail(QStringLiteral("an XF record at byte %1 is damaged").arg(at));
            m_xfFormats.push_back(Le16(d + 2));
            break;
        case kBoundSheet: {
            QString name;
            if (r.length < 6 || !ReadString(m_stream, r, r.data + 6, true, &name))
                return Fail(QStringLiteral("a BOUNDSHEET record at byte %1 is damaged").arg(at));
            m_sheetNames << name;
            m_sheetOffsets.push_back(Le32(d));
            m_sheetOffsetsAt.push_back(r.data);
            break;
        }
        case kSst:
            if (ReadSst(at) != 0)
                return 1;
            m_sstAt = m_sstAt == -1 ? at : -2; // a second one is not rewritten
            break;
        case kSupBook: // the one that names this workbook holds its sheet count and 0x0401
            m_internalBooks.push_back(r.length == 4 && Le16(d + 2) == 0x0401);
            break;
        case kExternSheet:
            for (qsizetype k = 0; r.length >= 2 && k < Le16(d) && 2 + 6 * k + 6 <= r.length; ++k) {
                const char* x = d + 2 + 6 * k;
                m_externSheets.push_back({Le16(x), qint16(Le16(x + 2)), qint16(Le16(x + 4))});
            }
            break;
        case kName: {
            // Options, shortcut, name length, token length, ..., then the name and its tokens.
            const qsizetype name = r.length >= 15 ? 15 + quint8(d[3]) * (d[14] & 1 ? 2 : 1) : r.length + 1;
            const quint16 length = r.length >= 6 ? Le16(d + 4) : 0;
            QString text;
            if (r.length >= 15 && name <= r.length) {
                CContinued in(m_stream, r.data + 15, r.data + name);
                in.Chars(quint8(d[3]), d[14] & 1, &text);
            }
            m_names.push_back({r.data + name, quint16(name + length <= r.length ? length : 0), text});
            break;
        }
        default: break;
        }
    }
}

// The shared string table: its count of strings, then the strings, continued in CONTINUE
// records. It may hold fewer strings than it counts; a string cut short is damage.
int CXlsFormatRecords::ReadSst(qsizetype at)
{
    Record r;
    RecordAt(m_stream, at, &r);
    CContinued in(m_stream, r);
    quint32 total = 0, unique = 0;
    if (!in.U32(&total) || !in.U32(&unique))
        return Fail(QStringLiteral("the shared string table at byte %1 is damaged").arg(at));
    QString text;
    for (quint32 i = 0; i < unique && !in.AtEnd(); ++i) {
        if (!in.RichString(&text))
            return Fail(QStringLiteral("string %1 of the shared string table at byte %2 is damaged").arg(i).arg(at));
        m_strings << text;
    }
    m_sstCount = quint32(m_strings.size());
    m_sstTotal = total;
    return 0;
}

QByteArray CXlsFormatRecords::StreamWithoutTexts() const
{
    if (m_sstAt < 0)
        return m_stream;
    Record r;
    qsizetype end = m_sstAt;
    while (RecordAt(m_stream, end, &r) && (end == m_sstAt || r.type == kContinue))
        end = r.Next();
    // The table's counts, then its strings of one Latin-1 character each (a count of 1, the
    // flags 0, "?"), as many as fit whole in each record.
    constexpr qsizetype kMaxData = 8224;
    const QByteArray string("\x01\x00\x00?", 4);
    QByteArray table;
    qsizetype left = m_sstCount;
    for (bool first = true; first || left > 0; first = false) {
        const qsizetype head = first ? 8 : 0;
        const qsizetype count = std::min(left, (kMaxData - head) / string.size());
        char header[4];
        qToLittleEndian<quint16>(first ? kSst : kContinue, header);
        qToLittleEndian<quint16>(quint16(head + count * string.size()), header + 2);
        table.append(header, 4);
        if (first) {
            char counts[8];
            qToLittleEndian<quint32>(m_sstTotal, counts);
            qToLittleEndian<quint32>(m_sstCount, counts + 4);
            table.append(counts, 8);
        }
        table.append(string.repeated(count));
        left -= count;
    }
    QByteArray stream;
    stream.reserve(m_stream.size() - (end - m_sstAt) + table.size());
    stream.append(m_stream.constData(), m_sstAt).append(table).append(m_stream.constData() + end, m_stream.size() - end);
    const qsizetype moved = table.size() - (end - m_sstAt);
    for (qsizetype at : m_sheetOffsetsAt) {
        at += at >= end ? moved : 0;
        const quint32 offset = Le32(stream.constData() + at);
        if (offset >= quint32(end))
            qToLittleEndian<quint32>(quint32(offset + moved), stream.data() + at);
    }
    return stream;
}

quint32 CXlsFormatRecords::AddString(const QString& text)
{
    m_strings << text;
    return quint32(m_strings.size() - 1);
}

int CXlsFormatRecords::ReadSheet(const QString& name)
{
    const qsizetype index = m_sheetNames.indexOf(name);
    if (index < 0)
        return Fail(QStringLiteral("the workbook stream has no sheet \"%1\"").arg(name));
    m_current = int(index);
    m_budget = kRangeBudget;
    m_valueBudget = kRangeBudget;
    Sheet* sheet = LoadSheet(m_current);
    if (!sheet)
        return Fail(m_sheets[m_current].error);
    for (Cell& cell : sheet->cells) {
        if (cell.formula == 0 || sheet->formulas[cell.formula - 1].state == Formula::kDone)
            continue;
        // Resolve the cell; when the cells it depends on run too deep, resolve the deepest of
        // them first, and come back. A cell met again while it waits is a reference to itself.
        std::vector<std::pair<int, Cell*>> waiting{{m_current, &cell}};
        while (!waiting.empty()) {
            const auto [at, next] = waiting.back();
            Formula& f = m_sheets[at].formulas[next->formula - 1];
            f.state = f.state == Formula::kDone ? f.state : Formula::kOpen;
            if (Resolve(at, next)) {
                waiting.pop_back();
            } else {
                f.state = Formula::kWaiting;
                waiting.push_back(m_deferred);
            }
        }
    }
    return 0;
}

CXlsFormatRecords::Sheet* CXlsFormatRecords::LoadSheet(int index)
{
    if (index < 0 || index >= m_sheetNames.size())
        return nullptr;
    const auto found = m_sheets.find(index);
    if (found != m_sheets.end())
        return found->second.status == 0 ? &found->second : nullptr;
    Sheet& sheet = m_sheets[index];
    const QString error = m_error;
    sheet.status = ReadCells(qsizetype(m_sheetOffsets[size_t(index)]), &sheet);
    sheet.error = m_error;
    m_error = error; // a sheet read for a reference fails only that reference
    // Cell records come row by row; a later record for the same cell replaces an earlier one.
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
    std::vector<Cell> unique;
    unique.reserve(sheet.cells.size());
    for (const Cell& c : sheet.cells) {
        if (!unique.empty() && unique.back().key == c.key)
            unique.back() = c;
        else
            unique.push_back(c);
    }
    sheet.cells.swap(unique);
    return sheet.status == 0 ? &sheet : nullptr;
}

int CXlsFormatRecords::ReadCells(qsizetype from, Sheet* sheet)
{
    int depth = 0; // charts and other objects of the sheet nest their own BOF .. EOF
    qsizetype pending = -1; // the formula cell whose text result the next STRING record holds
    const quint32 empty = AddString(QString()); // the text of a formula that stores an empty one
    Record r;
    for (qsizetype at = from;; at = r.Next()) {
        if (!RecordAt(m_stream, at, &r))
            return Fail(QStringLiteral("the sheet's records end without EOF at byte %1").arg(at));
        if (at == from && r.type != kBof)
            return Fail(QStringLiteral("the sheet does not begin with a BOF record at byte %1").arg(at));
        const char* d = m_stream.constData() + r.data;
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            if (--depth > 0)
                continue;
            return 0;
        }
        if (depth != 1)
            continue;
        if (r.type == kString && pending >= 0) {
            QString text;
            if (!ReadString(m_stream, r, r.data, false, &text))
                return Fail(QStringLiteral("a formula's STRING record at byte %1 is damaged").arg(at));
            sheet->cells[size_t(pending)].kind = Cell::kText;
            sheet->cells[size_t(pending)].text = AddString(text);
            pending = -1;
            continue;
        }
        if (r.length < 6)
            continue;
        const int row = Le16(d);
        const int column = Le16(d + 2);
        const auto add = [sheet](int row, int column, quint16 xf, Cell::Kind kind, double number, quint32 text = 0) {
            if (row >= kMaxLegacyRows || column >= kMaxLegacyColumns)
                return false;
            Cell cell;
            cell.key = Key(row, column);
            cell.xf = xf;
            cell.kind = kind;
            cell.number = number;
            cell.text = text;
            sheet->cells.push_back(cell);
            return true;
        };
        switch (r.type) {
        case kShrFmla: case kArray: {
            // The range the formula fills, then the formula after the fields of its kind.
            const qsizetype tokens = r.type == kShrFmla ? 8 : 12;
            if (r.length >= tokens + 2) {
                const quint16 length = quint16(std::min<qsizetype>(r.length - tokens - 2, Le16(d + tokens)));
                auto& list = r.type == kShrFmla ? sheet->shared : sheet->arrays;
                list.insert(Key(row, quint8(d[4])), {r.data + tokens + 2, length});
            }
            break;
        }
        case kNumber:
            if (r.length >= 14)
                add(row, column, Le16(d + 4), Cell::kNumber, LeDouble(d + 6));
            break;
        case kRk:
            if (r.length >= 10)
                add(row, column, Le16(d + 4), Cell::kNumber, RkValue(Le32(d + 6)));
            break;
        case kMulRk:
            for (qsizetype k = 0; 4 + 6 * k + 6 <= r.length - 2; ++k)
                add(row, column + int(k), Le16(d + 4 + 6 * k), Cell::kNumber, RkValue(Le32(d + 6 + 6 * k)));
            break;
        case kLabelSst:
            if (r.length >= 10) {
                const quint32 index = Le32(d + 6);
                if (index >= m_sstCount)
                    return Fail(QStringLiteral("a LABELSST record at byte %1 names string %2 of a table of %3")
                                    .arg(at).arg(index).arg(m_sstCount));
                add(row, column, Le16(d + 4), Cell::kText, 0, index);
            }
            break;
        case kLabel: case kRString: { // a rich text's formatting runs follow its string
            QString text;
            if (!ReadString(m_stream, r, r.data + 6, false, &text))
                return Fail(QStringLiteral("a text cell's record at byte %1 is damaged").arg(at));
            add(row, column, Le16(d + 4), Cell::kText, 0, AddString(text));
            break;
        }
        case kBoolErr:
            if (r.length >= 8)
                add(row, column, Le16(d + 4), d[7] ? Cell::kError : Cell::kBoolean, quint8(d[6]));
            break;
        case kFormula: {
            pending = -1;
            if (r.length < 20)
                break;
            const quint16 xf = Le16(d + 4);
            // An empty text is what script libraries store for every result they cannot
            // calculate; only a workbook a calculation engine marked holds a real one.
            const bool emptyText = Le16(d + 12) == 0xFFFF && quint8(d[6]) == 3;
            const bool placeholder = emptyText && !m_calculated;
            const bool unknown = (Le16(d + 14) & kCalcOnLoad) || placeholder;
            if (unknown || emptyText || Le16(d + 12) != 0xFFFF) {
                // A stored number or empty text, or a result not to be taken: what the formula
                // shows is found once the sheet is read (a plain reference shows its cell even
                // then). LibreOffice stores an empty text for a number it calculated over a cell
                // formatted as text.
                const Cell::Kind kind = unknown ? Cell::kUnknown : emptyText ? Cell::kText : Cell::kNumber;
                if (!add(row, column, xf, kind, kind == Cell::kNumber ? LeDouble(d + 6) : 0, emptyText ? empty : 0))
                    break;
                if (unknown)
                    sheet->cells.back().why = Cell::kPlaceholder;
                Formula f;
                f.tokens = r.data + 22;
                f.length = quint16(r.length < 22 ? 0 : std::min<qsizetype>(r.length - 22, Le16(d + 20)));
                if (f.length == 5 && d[22] == 0x01) { // a cell of a shared or array formula
                    f.anchor = Key(Le16(d + 23), quint8(d[25]));
                    f.pointer = true;
                }
                sheet->formulas.push_back(f);
                sheet->cells.back().formula = quint32(sheet->formulas.size());
                break;
            }
            // A result other than a number: its kind in the first byte, a text in the STRING
            // record that follows (its cell has no value until it comes).
            switch (quint8(d[6])) {
            case 0:
                if (add(row, column, xf, Cell::kUnknown, 0))
                    pending = qsizetype(sheet->cells.size()) - 1;
                break;
            case 1: add(row, column, xf, Cell::kBoolean, quint8(d[8])); break;
            case 2: add(row, column, xf, Cell::kError, quint8(d[8])); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
}

CXlsFormatRecords::Cell* CXlsFormatRecords::FindIn(Sheet& sheet, quint32 key)
{
    const auto it = std::lower_bound(sheet.cells.begin(), sheet.cells.end(), key,
                                     [](const Cell& c, quint32 k) { return c.key < k; });
    return it != sheet.cells.end() && it->key == key ? &*it : nullptr;
}

bool CXlsFormatRecords::Resolve(int sheetIndex, Cell* cell)
{
    Sheet& sheet = m_sheets[sheetIndex];
    Formula& f = sheet.formulas[cell->formula - 1];
    if (f.state == Formula::kDone)
        return true;
    if (m_depth >= kMaxDepth) {
        m_deferred = {sheetIndex, cell};
        return false;
    }
    const int row = int(cell->key >> 8);
    const int column = int(cell->key & 0xFF);
    QByteArrayView tokens(m_stream.constData() + f.tokens, f.length);
    bool relative = false;
    if (f.pointer) {
        // The first cell's record points at the formula it shares with the others.
        const auto shared = sheet.shared.constFind(f.anchor);
        const auto array = sheet.arrays.constFind(f.anchor);
        relative = shared != sheet.shared.constEnd();
        if (relative)
            tokens = QByteArrayView(m_stream.constData() + shared->first, shared->second);
        else if (array != sheet.arrays.constEnd())
            tokens = QByteArrayView(m_stream.constData() + array->first, array->second);
        else
            tokens = {};
    }
    f.state = Formula::kActive;
    ++m_depth;
    const CXlsFormulaKinds::Result shape = CXlsFormulaKinds::Walk(tokens, sheetIndex, row, column, relative, *this);
    --m_depth;
    if (shape.kinds & CXlsFormulaKinds::kDeferred) {
        f.state = Formula::kOpen;
        return false;
    }
    f.state = Formula::kDone;
    const double stored = cell->number;
    const auto unknown = [cell](Cell::Why why) {
        cell->kind = Cell::kUnknown;
        cell->why = why;
    };
    if (cell->kind == Cell::kText) // a stored empty text: what the formula shows where it cannot give one
        return ResolveEmptyText(shape, cell), true;
    if (shape.plain) {
        // The value of the cell it points at; a number as stored, in this cell's format. Where
        // the stored result is not to be taken, the value is the cell's whatever it is.
        Sheet* other = LoadSheet(shape.target.sheet);
        const Cell* target = other ? FindIn(*other, Key(shape.target.row1, shape.target.column1)) : nullptr;
        const bool known = other && (!target || !target->formula
                                     || other->formulas[target->formula - 1].state == Formula::kDone);
        if (cell->kind == Cell::kUnknown) {
            if (known && (!target || target->kind != Cell::kUnknown)) {
                cell->kind = target ? target->kind : Cell::kNumber; // an empty cell shows 0
                cell->text = target ? target->text : 0;
                cell->number = target ? target->number : 0;
            }
        } else if (target && known && target->kind == Cell::kText) {
            cell->kind = Cell::kText;
            cell->text = target->text;
        } else if (target && known && target->kind == Cell::kError) {
            cell->kind = Cell::kError;
            cell->number = target->number;
        } else if ((!known || (target && target->kind == Cell::kUnknown)) && m_zeroMayBeText && stored == 0) {
            unknown(Cell::kMayShowText);
        }
        return true;
    }
    if (cell->kind == Cell::kUnknown)
        return true; // its result is not to be taken
    // A 0 that may stand for a text is the formula's own result where what it picks, worked out
    // from the cells it reads, is that 0; a text there shows that the 0 is not its result.
    const CXlsFormulaKinds::Value& value = shape.value;
    const bool mayBeText = (shape.kinds & (CXlsFormulaKinds::kText | CXlsFormulaKinds::kAny)) && m_zeroMayBeText && stored == 0;
    if (shape.kinds == CXlsFormulaKinds::kText || (mayBeText && value.type == CXlsFormulaKinds::Value::kText))
        unknown(Cell::kTextAsNumber);
    else if (mayBeText && (value.type != CXlsFormulaKinds::Value::kNumber || value.number != 0))
        unknown(Cell::kMayShowText);
    return true;
}

// A formula that stores an empty text shows it where it may give a text. Where it can give only a
// number, a boolean or an error (a SUM, arithmetic), it shows the value the walk works out from
// its cells, a plain reference what its cell shows; otherwise what it shows is not known.
void CXlsFormatRecords::ResolveEmptyText(const CXlsFormulaKinds::Result& shape, Cell* cell)
{
    using Value = CXlsFormulaKinds::Value;
    if (!shape.plain && (shape.kinds & (CXlsFormulaKinds::kText | CXlsFormulaKinds::kAny)))
        return;
    const CXlsFormulaKinds::Area& target = shape.target;
    const Value value = shape.plain ? ValueAt(target.sheet, target.row1, target.column1) : shape.value;
    switch (value.type) {
    case Value::kEmpty: cell->kind = Cell::kNumber; cell->number = 0; break;
    case Value::kNumber: cell->kind = Cell::kNumber; cell->number = value.number; break;
    case Value::kBoolean: cell->kind = Cell::kBoolean; cell->number = value.number; break;
    case Value::kError: cell->kind = Cell::kError; cell->number = value.number; break;
    case Value::kText: cell->text = AddString(value.text); break;
    case Value::kNone:
        cell->kind = Cell::kUnknown;
        cell->why = Cell::kEmptyText;
        break;
    }
}

// What a cell shows, as the walk counts it: an empty cell and a boolean as a number, a formula's
// cell once it is resolved; a cell whose formula is being resolved refers to itself.
quint8 CXlsFormatRecords::KindsOf(int sheetIndex, Cell* cell)
{
    if (!cell)
        return CXlsFormulaKinds::kNumber;
    if (cell->formula) {
        const Formula::State state = m_sheets[sheetIndex].formulas[cell->formula - 1].state;
        if (state == Formula::kActive || state == Formula::kWaiting)
            return CXlsFormulaKinds::kAny;
        if (!Resolve(sheetIndex, cell))
            return CXlsFormulaKinds::kDeferred;
    }
    return KindsOfValue(*cell);
}

quint8 CXlsFormatRecords::KindsIn(const CXlsFormulaKinds::Area& area)
{
    Sheet* sheet = LoadSheet(area.sheet);
    if (!sheet || area.row1 < 0 || area.column1 < 0 || area.row2 >= kMaxLegacyRows || area.column2 >= kMaxLegacyColumns)
        return CXlsFormulaKinds::kAny;
    if (area.row1 == area.row2 && area.column1 == area.column2)
        return KindsOf(area.sheet, FindIn(*sheet, Key(area.row1, area.column1)));
    const quint64 key = quint64(area.sheet) << 48 | quint64(area.row1) << 32 | quint64(area.row2) << 16
                        | quint64(area.column1) << 8 | quint64(area.column2);
    const auto known = m_rangeKinds.constFind(key);
    if (known != m_rangeKinds.constEnd())
        return *known;
    quint8 kinds = 0;
    qint64 found = 0;
    for (int row = area.row1; row <= area.row2; ++row) {
        if (--m_budget < 0)
            return CXlsFormulaKinds::kAny;
        auto it = std::lower_bound(sheet->cells.begin(), sheet->cells.end(), Key(row, area.column1),
                                   [](const Cell& c, quint32 k) { return c.key < k; });
        for (; it != sheet->cells.end() && it->key <= Key(row, area.column2); ++it) {
            if (--m_budget < 0)
                return CXlsFormulaKinds::kAny;
            const quint8 cell = KindsOf(area.sheet, &*it);
            if (cell & CXlsFormulaKinds::kDeferred)
                return CXlsFormulaKinds::kDeferred;
            kinds |= cell;
            ++found;
        }
    }
    if (found < qint64(area.row2 - area.row1 + 1) * (area.column2 - area.column1 + 1))
        kinds |= CXlsFormulaKinds::kNumber; // an empty cell
    m_rangeKinds.insert(key, kinds);
    return kinds;
}

int CXlsFormatRecords::ExternSheet(int index) const
{
    if (index < 0 || size_t(index) >= m_externSheets.size())
        return -1;
    const auto& [book, first, last] = m_externSheets[size_t(index)];
    const bool internal = book >= 0 && size_t(book) < m_internalBooks.size() && m_internalBooks[size_t(book)];
    return internal && first == last && first >= 0 && first < m_sheetNames.size() ? first : -1;
}

QByteArrayView CXlsFormatRecords::NameTokens(int index) const
{
    if (index < 1 || size_t(index) > m_names.size())
        return {};
    const Name& name = m_names[size_t(index) - 1];
    return QByteArrayView(m_stream.constData() + name.tokens, name.length);
}

QString CXlsFormatRecords::NameText(int index) const
{
    return index < 1 || size_t(index) > m_names.size() ? QString() : m_names[size_t(index) - 1].text;
}

CXlsFormulaKinds::Value CXlsFormatRecords::ValueAt(int sheetIndex, int row, int column)
{
    using Value = CXlsFormulaKinds::Value;
    Value v;
    Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet)
        return v;
    const Cell* cell = FindIn(*sheet, Key(row, column));
    if (!cell) {
        v.type = Value::kEmpty;
        return v;
    }
    if (cell->formula && sheet->formulas[cell->formula - 1].state != Formula::kDone)
        return v;
    switch (cell->kind) {
    case Cell::kNumber: v.type = Value::kNumber; break;
    case Cell::kText: v.type = Value::kText; v.text = Text(*cell); break;
    case Cell::kBoolean: v.type = Value::kBoolean; break;
    case Cell::kError: v.type = Value::kError; break;
    case Cell::kUnknown: return v;
    }
    v.number = cell->number;
    return v;
}

bool CXlsFormatRecords::EachValueIn(const CXlsFormulaKinds::Area& area,
                                    const std::function<bool(const CXlsFormulaKinds::Value&)>& take)
{
    Sheet* sheet = LoadSheet(area.sheet);
    if (!sheet || area.row1 < 0 || area.column1 < 0 || area.row2 >= kMaxLegacyRows || area.column2 >= kMaxLegacyColumns)
        return false;
    for (auto it = std::lower_bound(sheet->cells.begin(), sheet->cells.end(), Key(area.row1, area.column1),
                                    [](const Cell& c, quint32 k) { return c.key < k; });
         it != sheet->cells.end() && it->key <= Key(area.row2, area.column2); ++it) {
        if (--m_valueBudget < 0)
            return false;
        const int column = int(it->key & 0xFF);
        if (column >= area.column1 && column <= area.column2 && !take(ValueAt(area.sheet, int(it->key >> 8), column)))
            return false;
    }
    return true;
}

namespace {
// What a number cell shows wherever a lookup may match a text key against it. `text`: where every
// spreadsheet shows the same, under General a whole number of up to eleven digits or a number
// whose General text is its exact decimal form (1.5, -0.25; not 1/3, which programs cut at
// different lengths), and a whole number of up to eleven digits in a format of digit
// placeholders and thousands separators alone. `numeric`, where the text is not known: it holds
// nothing but digits, signs, points, separators and an exponent (General, or a format of digit
// placeholders, separators and a point alone), so a key with another character never equals it.
struct Shown {
    QString text;
    bool numeric = false;
};

Shown NumberShown(double number, const QString& code)
{
    const bool general = code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    const bool digits = (code.contains(u'0') || code.contains(u'#'))
                        && std::all_of(code.begin(), code.end(),
                                       [](QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; });
    if (!general && !digits)
        return {};
    const bool integer = number == std::floor(number);
    if (integer && std::fabs(number) < 1e11 && (general || !code.contains(u'.')))
        return {SheetCellText::Format(number, code, false), true};
    if (general && !integer) {
        const QString text = SheetCellText::General(number);
        if (text == QString::number(number, 'f', QLocale::FloatingPointShortest))
            return {text, true};
    }
    return {QString(), true};
}

// Whether a text key may equal what Shown::numeric says a number shows.
bool MayShowNumber(const QString& key)
{
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'+' || c == u'-' || c == u'E' || c == u'e';
    });
}
} // namespace

// The cells of the line as a lookup takes them, built once for each line. A spreadsheet takes
// the first cell that equals the key; one may match a text key against a number's shown text
// ("1001" the number 1001, "001" 1 in `000`) or a boolean's and another not, and they fold
// texts differently: such a cell comes first in its slot as one that matches for no certain.
int CXlsFormatRecords::MatchIn(const CXlsFormulaKinds::Area& line, const CXlsFormulaKinds::Value& key)
{
    using Value = CXlsFormulaKinds::Value;
    Sheet* sheet = LoadSheet(line.sheet);
    if (!sheet || (line.row1 != line.row2 && line.column1 != line.column2))
        return -1;
    const quint64 id = quint64(line.sheet) << 48 | quint64(line.row1) << 32 | quint64(line.row2) << 16
                       | quint64(line.column1) << 8 | quint64(line.column2);
    const auto bucket = [](double number) { return QString::number(number, 'g', 12); };
    auto found = m_lines.find(id);
    if (found == m_lines.end()) {
        Line built;
        const auto first = [](auto& hash, const QString& slot, auto cell) {
            if (!hash.contains(slot))
                hash.insert(slot, cell);
        };
        for (auto it = std::lower_bound(sheet->cells.begin(), sheet->cells.end(), Key(line.row1, line.column1),
                                        [](const Cell& c, quint32 k) { return c.key < k; });
             it != sheet->cells.end() && it->key <= Key(line.row2, line.column2); ++it) {
            const int row = int(it->key >> 8), column = int(it->key & 0xFF);
            if (column < line.column1 || column > line.column2)
                continue;
            const Value v = ValueAt(line.sheet, row, column);
            const int at = line.row1 == line.row2 ? column - line.column1 : row - line.row1;
            if (v.type == Value::kNone) { // may be anything: no later cell is certain
                built.anyText = std::min(built.anyText, at);
                built.anyNumber = std::min(built.anyNumber, at);
                break;
            }
            QString shown;
            if (v.type == Value::kText) {
                first(built.texts, CXlsFormulaKinds::LookupFold(v.text), std::pair(at, v.text));
                continue;
            }
            if (v.type == Value::kError) {
                shown = ErrorValueText(int(v.number));
            } else if (v.type == Value::kNumber) {
                first(built.numbers, bucket(v.number), std::pair(at, v.number)); // nearly equal numbers share one
                const Shown number = NumberShown(v.number, FormatCode(it->xf));
                shown = number.text;
                if (shown.isEmpty() && number.numeric) {
                    built.anyNumeric = std::min(built.anyNumeric, at);
                    continue;
                }
            } else {
                first(built.numbers, bucket(v.number), std::pair(-1, v.number)); // a boolean: a number to one of them
            }
            if (shown.isEmpty())
                built.anyText = std::min(built.anyText, at);
            else
                first(built.texts, CXlsFormulaKinds::LookupFold(shown), std::pair(-1, shown));
        }
        found = m_lines.emplace(id, std::move(built)).first;
    }
    const Line& cells = found->second;
    if (key.type == Value::kText) {
        const auto slot = cells.texts.constFind(CXlsFormulaKinds::LookupFold(key.text));
        const int before = MayShowNumber(key.text) ? std::min(cells.anyText, cells.anyNumeric) : cells.anyText;
        return slot != cells.texts.constEnd() && slot->first >= 0 && slot->first < before && slot->second == key.text
                   ? slot->first
                   : -1;
    }
    const auto slot = cells.numbers.constFind(bucket(key.number));
    return slot != cells.numbers.constEnd() && slot->first >= 0 && slot->first < cells.anyNumber && slot->second == key.number
               ? slot->first
               : -1;
}

int CXlsFormatRecords::ReadOlderSheet(int sheet, int* row, int* column)
{
    *row = -1;
    m_sheets.clear();
    m_current = sheet;
    Sheet& cells = m_sheets[sheet];
    const char* d = m_stream.constData();
    // Before BIFF5 a workbook holds one sheet and no BOUNDSHEET records.
    std::vector<qsizetype> sheets;
    Record r;
    if (!RecordAt(m_stream, 0, &r))
        return Fail(QStringLiteral("the workbook stream does not begin with a BOF record"));
    if (r.type == kBof) {
        for (qsizetype at = r.Next();; at = r.Next()) {
            if (!RecordAt(m_stream, at, &r))
                return Fail(QStringLiteral("the workbook's global records end without EOF at byte %1").arg(at));
            if (r.type == kEof)
                break;
            // BOUNDSHEET of BIFF5: the substream's place, its visibility, its kind (0 a worksheet)
            if (r.type == kBoundSheet && r.length >= 6 && d[r.data + 5] == 0)
                sheets.push_back(qsizetype(Le32(d + r.data)));
            if (r.type == kCodePage && r.length >= 2)
                m_codePage = Le16(d + r.data);
        }
    } else {
        sheets.push_back(0);
    }
    if (sheet < 0 || size_t(sheet) >= sheets.size())
        return 0;
    int depth = 0;
    for (qsizetype at = sheets[size_t(sheet)];; at = r.Next()) {
        if (!RecordAt(m_stream, at, &r))
            return Fail(QStringLiteral("the sheet's records end without EOF at byte %1").arg(at));
        const char* p = d + r.data;
        if (r.type == kBof || r.type == kBof2 || r.type == kBof3 || r.type == kBof4) {
            ++depth;
        } else if (r.type == kEof && --depth <= 0) {
            break;
        } else if (depth == 1 && (r.type == kFormula || r.type == kFormula3 || r.type == kFormula4) && r.length >= 4) {
            if (*row < 0) {
                *row = Le16(p);
                *column = Le16(p + 2);
            }
        } else if (depth == 1 && r.type == kRString && r.length >= 8) {
            // BIFF5 rich text: the cell, its style, the string's byte count and its bytes in the
            // workbook's code page; the formatting runs follow.
            const qsizetype bytes = Le16(p + 6);
            QString text;
            if (8 + bytes > r.length)
                return Fail(QStringLiteral("a rich-text record at byte %1 is damaged").arg(at));
            if (!CodePageText(QByteArrayView(p + 8, bytes), m_codePage, &text))
                return Fail(QStringLiteral("the workbook's code page %1 cannot be read").arg(m_codePage));
            if (Le16(p + 2) < kMaxLegacyColumns) { // any 16-bit row is a sheet row
                Cell cell;
                cell.key = Key(Le16(p), Le16(p + 2));
                cell.xf = Le16(p + 4);
                cell.kind = Cell::kText;
                cell.text = AddString(text);
                cells.cells.push_back(cell);
            }
        }
    }
    std::stable_sort(cells.cells.begin(), cells.cells.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
    return 0;
}

const CXlsFormatRecords::Cell* CXlsFormatRecords::Find(int row, int column) const
{
    const auto sheet = m_sheets.find(m_current);
    if (sheet == m_sheets.end())
        return nullptr;
    const std::vector<Cell>& cells = sheet->second.cells;
    const quint32 key = Key(row, column);
    const auto it = std::lower_bound(cells.begin(), cells.end(), key, [](const Cell& c, quint32 k) { return c.key < k; });
    return it != cells.end() && it->key == key ? &*it : nullptr;
}

QString CXlsFormatRecords::WhyText(const Cell& cell)
{
    switch (cell.why) {
    case Cell::kNotStored: break;
    case Cell::kPlaceholder:
        return QStringLiteral("has a placeholder result or is calculated when the workbook opens: "
                              "its stored result is not taken");
    case Cell::kTextAsNumber:
        return QStringLiteral("makes text but stores the number %1 as its result: its stored result is not taken")
            .arg(SheetCellText::General(cell.number));
    case Cell::kMayShowText:
        return QStringLiteral("may show a text but stores 0 in a workbook whose program saves a text result as 0: "
                              "what it shows is not known");
    case Cell::kEmptyText:
        return QStringLiteral("stores an empty text as its result, which it cannot show: what it shows is not known");
    }
    return QStringLiteral("has no stored result");
}

QString CXlsFormatRecords::FormatCode(int xf) const
{
    if (xf < 0 || size_t(xf) >= m_xfFormats.size())
        return QStringLiteral("General");
    const int id = m_xfFormats[size_t(xf)];
    const auto it = m_formats.constFind(id);
    return it != m_formats.constEnd() ? *it : SheetCellText::BuiltInFormat(id);
}

QString CXlsFormatRecords::ErrorValueText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}
