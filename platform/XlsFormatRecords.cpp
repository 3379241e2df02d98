#include "platform/XlsFormatRecords.h"

#include "platform/SheetCellText.h"

#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {
enum RecordType : quint16 {
    kFormula = 0x0006, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F, kContinue = 0x003C,
    kBoundSheet = 0x0085, kMulRk = 0x00BD, kRString = 0x00D6, kXf = 0x00E0, kLabelSst = 0x00FD,
    kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kString = 0x0207, kRk = 0x027E,
    kFormat = 0x041E, kBof = 0x0809, kRecalcId = 0x01C1, kShrFmla = 0x04BC, kArray = 0x0221,
    // The formula and BOF records of the versions before BIFF5 carry the version in their type.
    kFormula3 = 0x0206, kFormula4 = 0x0406, kBof2 = 0x0009, kBof3 = 0x0209, kBof4 = 0x0409,
};
constexpr quint16 kCalcOnLoad = 0x0002; // a formula's flags: calculate it when the file opens
constexpr quint16 kBiff8 = 0x0600;
constexpr int kMaxLegacyRows = 65536;
constexpr int kMaxLegacyColumns = 256;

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

// What the last operation of a parsed formula makes, as far as the result's kind goes.
enum class Makes { kText, kOther, kShared };

// The functions whose result is always a text (or an error): DOLLAR, FIXED, REPT, MID, TEXT,
// CHAR, LOWER, UPPER, PROPER, LEFT, RIGHT, TRIM, REPLACE, SUBSTITUTE, T, CLEAN, USDOLLAR, the
// byte-counting REPLACEB, LEFTB, RIGHTB and MIDB, ASC, JIS, ADDRESS, CONCATENATE, ROMAN,
// PHONETIC, BAHTTEXT.
bool IsTextFunction(quint16 index)
{
    static constexpr quint16 kText[] = {13, 14, 30, 31, 48, 111, 112, 113, 114, 115, 116, 118, 119, 120,
                                        130, 162, 204, 207, 208, 209, 210, 214, 215, 219, 336, 354, 360, 368};
    return std::find(std::begin(kText), std::end(kText), index) != std::end(kText);
}

// The last operation of the tokens [p, end): a concatenation, a text function or a text constant
// makes text; parentheses, spaces and the jumps of IF and CHOOSE are no operation. A formula that
// is one token pointing at a shared or array formula gives kShared and that formula's first cell
// in *anchor. A token the walk does not know ends it with kOther: the result is then taken as
// stored.
Makes LastOperation(const char* p, const char* end, quint32* anchor)
{
    Makes last = Makes::kOther;
    while (p < end) {
        const quint8 token = quint8(*p++);
        qsizetype size = -1;
        Makes makes = Makes::kOther;
        bool operation = true;
        if (token >= 0x20 && token < 0x80) {
            // Operand and function tokens come in three classes (reference, value, array).
            static constexpr qint8 kClassedSize[32] = {7, 2, 3, 4, 4, 8, 6, 6, 6, 2, 4, 8, 4, 8, -1, -1,
                                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, 6, 6, 10, 6, 10, -1, -1};
            const int base = token & 0x1F;
            size = kClassedSize[base];
            operation = base < 0x06 || base > 0x09; // the area-in-memory tokens only head an operand
            if (size >= 0 && size <= end - p && (base == 0x01 || base == 0x02))
                makes = IsTextFunction(Le16(p + (base == 0x02 ? 1 : 0)) & 0x7FFF) ? Makes::kText : Makes::kOther;
        } else if (token == 0x01 || token == 0x02) { // a shared or array formula; a data table
            size = 4;
            if (token == 0x01 && size <= end - p) {
                makes = Makes::kShared;
                *anchor = quint32(Le16(p)) << 8 | quint32(Le16(p + 2) & 0xFF);
            }
        } else if (token >= 0x03 && token <= 0x16) { // operators, parentheses, a missing argument
            size = 0;
            makes = token == 0x08 ? Makes::kText : Makes::kOther;
            operation = token != 0x15;
        } else if (token == 0x17) { // a text constant
            size = end - p >= 2 ? 2 + quint8(p[0]) * (p[1] & 1 ? 2 : 1) : -1;
            makes = Makes::kText;
        } else if (token == 0x19) { // an attribute; its SUM is the only one that operates
            size = end - p >= 3 ? 3 + (p[0] & 0x04 ? 2 * (qsizetype(Le16(p + 1)) + 1) : 0) : -1;
            operation = size >= 0 && (p[0] & 0x10);
        } else if (token >= 0x1C && token <= 0x1F) { // error, boolean, integer, number constants
            static constexpr qint8 kConstantSize[4] = {1, 1, 2, 8};
            size = kConstantSize[token - 0x1C];
        }
        if (size < 0 || size > end - p)
            return Makes::kOther;
        p += size;
        if (operation)
            last = makes;
    }
    return last;
}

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

// A string of `count` characters from `at` within the record [at, end): one byte per character
// or two, as the option flags say, continued in the CONTINUE records that follow (each opens
// with flags of its own). False when it runs past them.
bool ReadChars(const QByteArray& stream, qsizetype at, qsizetype end, int count, bool wide, QString* out)
{
    const char* d = stream.constData();
    while (count > 0) {
        const qsizetype fit = std::min<qsizetype>(count, (end - at) / (wide ? 2 : 1));
        if (wide)
            *out += QString::fromUtf16(reinterpret_cast<const char16_t*>(d + at), fit);
        else
            *out += QString::fromLatin1(d + at, fit);
        count -= int(fit);
        if (count == 0)
            return true;
        Record next;
        if (!RecordAt(stream, end, &next) || next.type != kContinue || next.length < 1)
            return false;
        wide = d[next.data] & 1;
        at = next.data + 1;
        end = next.Next();
    }
    return true;
}

// An XLUnicodeString (a 16-bit length, or an 8-bit one when `shortLength`) at `at` of the record.
bool ReadString(const QByteArray& stream, const Record& r, qsizetype at, bool shortLength, QString* out)
{
    const char* d = stream.constData();
    const qsizetype head = shortLength ? 2 : 3;
    if (at + head > r.Next())
        return false;
    const int count = shortLength ? quint8(d[at]) : Le16(d + at);
    const quint8 flags = quint8(d[at + head - 1]);
    qsizetype chars = at + head + (flags & 0x08 ? 2 : 0) + (flags & 0x04 ? 4 : 0); // rich-text runs, phonetics
    if (chars > r.Next())
        return false;
    out->clear();
    return ReadChars(stream, chars, r.Next(), count, flags & 1, out);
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
            break;
        }
        default: break;
        }
    }
}

int CXlsFormatRecords::ReadSheet(const QString& name)
{
    m_cells.clear();
    m_formulaTexts.clear();
    const qsizetype index = m_sheetNames.indexOf(name);
    if (index < 0)
        return Fail(QStringLiteral("the workbook stream has no sheet \"%1\"").arg(name));
    const int rc = ReadCells(qsizetype(m_sheetOffsets[size_t(index)]));
    // Cell records come row by row; a later record for the same cell replaces an earlier one.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
    std::vector<Cell> unique;
    unique.reserve(m_cells.size());
    for (const Cell& c : m_cells) {
        if (!unique.empty() && unique.back().key == c.key)
            unique.back() = c;
        else
            unique.push_back(c);
    }
    m_cells.swap(unique);
    return rc;
}

int CXlsFormatRecords::ReadCells(qsizetype from)
{
    int depth = 0; // charts and other objects of the sheet nest their own BOF .. EOF
    bool pendingText = false;
    quint32 pendingKey = 0;
    // Number results of formulas that point at a shared or array formula (the cell's index in
    // m_cells, that formula's first cell), and the first cells of those that make text.
    std::vector<std::pair<size_t, quint32>> sharedNumbers;
    QSet<quint32> sharedText;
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
            for (const auto& [index, anchor] : sharedNumbers) {
                if (sharedText.contains(anchor))
                    m_cells[index].kind = Cell::kFormulaTextAsNumber;
            }
            return 0;
        }
        if (depth != 1)
            continue;
        if (r.type == kString && pendingText) {
            QString text;
            if (!ReadString(m_stream, r, r.data, false, &text))
                return Fail(QStringLiteral("a formula's STRING record at byte %1 is damaged").arg(at));
            m_formulaTexts.insert(pendingKey, text);
            pendingText = false;
            continue;
        }
        if (r.length < 6)
            continue;
        const int row = Le16(d);
        const int column = Le16(d + 2);
        const auto add = [this](int row, int column, quint16 xf, Cell::Kind kind, double number) {
            if (row < kMaxLegacyRows && column < kMaxLegacyColumns)
                m_cells.push_back({quint32(row) << 8 | quint32(column), xf, kind, number});
        };
        switch (r.type) {
        case kShrFmla: case kArray: {
            // The range the formula fills, then the formula after the fields of its kind.
            const qsizetype at = r.type == kShrFmla ? 8 : 12;
            if (r.length >= at + 2) {
                quint32 unused = 0;
                const qsizetype end = std::min<qsizetype>(r.length, at + 2 + Le16(d + at));
                if (LastOperation(d + at + 2, d + end, &unused) == Makes::kText)
                    sharedText.insert(quint32(row) << 8 | quint32(quint8(d[4])));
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
        case kLabelSst: case kLabel: case kRString:
            add(row, column, Le16(d + 4), Cell::kText, 0);
            break;
        case kBoolErr:
            if (r.length >= 8)
                add(row, column, Le16(d + 4), d[7] ? Cell::kError : Cell::kBoolean, quint8(d[6]));
            break;
        case kFormula: {
            if (r.length < 20)
                break;
            const quint16 xf = Le16(d + 4);
            // An empty text is what script libraries store for every result they cannot
            // calculate; only a workbook a calculation engine marked holds a real one.
            const bool placeholder = Le16(d + 12) == 0xFFFF && quint8(d[6]) == 3 && !m_calculated;
            if ((Le16(d + 14) & kCalcOnLoad) || placeholder) {
                add(row, column, xf, Cell::kFormulaUntaken, 0);
                break;
            }
            if (Le16(d + 12) != 0xFFFF) {
                // A spreadsheet that keeps a text result as a number (0) writes what it shows
                // nowhere: such a result is not taken.
                quint32 anchor = 0;
                const Makes makes = r.length < 22 ? Makes::kOther
                                                  : LastOperation(d + 22, d + std::min<qsizetype>(r.length, 22 + Le16(d + 20)), &anchor);
                const size_t index = m_cells.size();
                add(row, column, xf, makes == Makes::kText ? Cell::kFormulaTextAsNumber : Cell::kNumber, LeDouble(d + 6));
                if (makes == Makes::kShared && m_cells.size() > index)
                    sharedNumbers.emplace_back(index, anchor);
                break;
            }
            // A result other than a number: its kind in the first byte, a string in the STRING
            // record that follows.
            switch (quint8(d[6])) {
            case 0: case 3: // a text, in the STRING record; an empty text, in none
                add(row, column, xf, Cell::kFormulaText, 0);
                pendingText = d[6] == 0;
                pendingKey = quint32(row) << 8 | quint32(column);
                if (!pendingText && row < kMaxLegacyRows && column < kMaxLegacyColumns)
                    m_formulaTexts.insert(pendingKey, QString());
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

int CXlsFormatRecords::FirstOlderFormula(int sheet, int* row, int* column)
{
    *row = -1;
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
        if (r.type == kBof || r.type == kBof2 || r.type == kBof3 || r.type == kBof4)
            ++depth;
        else if (r.type == kEof && --depth <= 0)
            return 0;
        else if (depth == 1 && (r.type == kFormula || r.type == kFormula3 || r.type == kFormula4) && r.length >= 4) {
            *row = Le16(d + r.data);
            *column = Le16(d + r.data + 2);
            return 0;
        }
    }
}

const CXlsFormatRecords::Cell* CXlsFormatRecords::Find(int row, int column) const
{
    const quint32 key = quint32(row) << 8 | quint32(column);
    const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), key,
                                     [](const Cell& c, quint32 k) { return c.key < k; });
    return it != m_cells.end() && it->key == key ? &*it : nullptr;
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
