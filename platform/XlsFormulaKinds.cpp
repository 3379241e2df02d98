#include "platform/XlsFormulaKinds.h"

#include <QtEndian>
#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
using Area = CXlsFormulaKinds::Area;
using Value = CXlsFormulaKinds::Value;
constexpr quint8 kNumber = CXlsFormulaKinds::kNumber;
constexpr quint8 kText = CXlsFormulaKinds::kText;
constexpr quint8 kAny = CXlsFormulaKinds::kAny;
constexpr quint8 kDeferred = CXlsFormulaKinds::kDeferred;
constexpr int kRows = 65536;
constexpr int kColumns = 256;

quint16 Le16(const char* p) { return qFromLittleEndian<quint16>(p); }

double Number(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A number constant's value when it is a whole one from 0 to 65535; -1 otherwise.
int Whole(const char* p)
{
    const double v = Number(p);
    return v >= 0 && v <= 65535 && v == std::floor(v) ? int(v) : -1;
}

// The number of arguments of each built-in function that takes a fixed number (tFunc names no
// count): -1 for a function of variable arguments, -2 for an index the walk does not know.
constexpr qint8 kFixedArguments[] = {
    -1, -1, 1, 1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, 1, 1, 1, 1, 0,           // 0
    1, 1, 1, 1, 1, 1, 1, 2, -1, -1, 2, 3, 1, 1, 0, 0, -1, -1, 1, 2,                   // 20
    3, 3, 3, 3, 3, 3, -1, 3, 2, -1, -1, -1, -1, -2, -2, -2, -1, -1, -1, -1,           // 40
    -1, 3, -1, 0, -1, 3, 3, 1, 1, 1, -1, 1, 1, 1, 0, 1, 1, 1, -1, -2,                 // 60
    -2, -2, -1, 1, -2, -2, 1, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, 2, 1, 1,        // 80
    -1, -1, -1, -2, -2, 1, -2, -2, -2, -1, -2, 1, 1, 1, 1, -1, -1, 2, 1, 4,           // 100
    -1, 1, -2, -2, -1, -1, 1, 1, 1, 1, 1, 1, -2, -2, -2, -2, -2, -2, -2, -2,          // 120
    1, 1, 3, 4, -1, -2, -2, -2, -1, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2,       // 140
    -2, -2, 1, 1, 1, 2, -2, -1, -1, -1, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2,       // 160
    -2, -2, -2, -1, 1, -2, -2, -2, -2, 3, 1, -2, -2, -1, -1, 3, 3, -1, 1, 3,          // 180
    -2, -2, -2, -2, -1, -1, -1, 4, -1, -1, 3, 1, 2, 2, 1, 1, -1, -2, -2, -1,          // 200
    -1, 0, -1, -2, -2, -2, -2, -1, -1, 1, 1, 1, 1, 1, 1, 3, -2, -2, -2, -2,           // 220
    -2, -2, -2, -2, 1, -2, -2, -1, -2, -2, -2, -2, 2, -2, -2, -2, -2, -2, -2, -2,     // 240
    -2, 1, -2, -2, -2, -2, -2, -2, -2, -1, -1, 1, -1, 4, 2, 2, 2, 3, 3, 1,            // 260
    3, 3, 3, 1, 1, 2, 4, 3, 2, 4, 3, 3, 3, 4, 1, 3, 1, 3, 1, 2,                       // 280
    3, 3, 4, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 4, -1, -1, -1,                    // 300
    -1, -1, -1, -1, -1, 2, 2, 2, 2, -1, -1, 2, 2, -2, -2, -2, -1, 2, -2, -2,          // 320
    -2, -2, 1, 1, -1, -1, 2, 1, -2, -2, 4, 3, -2, -2, -1, -2, -2, -2, -1, -1,         // 340
    1, -1, -1, -1, -1, -1, -1, -1, 1, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -1,     // 360
};

// Functions whose result is always a text (or an error): DOLLAR, FIXED, REPT, MID, TEXT, CHAR,
// LOWER, UPPER, PROPER, LEFT, RIGHT, TRIM, REPLACE, SUBSTITUTE, T, CLEAN, USDOLLAR, the
// byte-counting REPLACEB, LEFTB, RIGHTB and MIDB, ASC, JIS, ADDRESS, CONCATENATE, ROMAN, PHONETIC,
// BAHTTEXT.
constexpr quint16 kTextFunctions[] = {13, 14, 30, 31, 48, 111, 112, 113, 114, 115, 116, 118, 119, 120,
                                      130, 162, 204, 207, 208, 209, 210, 214, 215, 219, 336, 354, 360, 368};
// Functions whose result cannot be told from their arguments: OFFSET, CELL, INDIRECT, INFO,
// GETPIVOTDATA, HYPERLINK, RTD, and an add-in's (255, named by the token before).
constexpr quint16 kAnyFunctions[] = {78, 125, 148, 244, 358, 359, 379, 255};
enum Function : quint16 {
    kIf = 1, kIsError = 3, kSum = 4, kLookup = 28, kIndex = 29, kValue = 33, kTrue = 34, kFalse = 35, kAnd = 36,
    kOr = 37, kNot = 38, kMatch = 64, kTranspose = 83, kChoose = 100, kHLookup = 101, kVLookup = 102, kIsText = 127,
    kIsNumber = 128, kIsBlank = 129, kDGet = 235, kAddIn = 255,
};
// The error codes the walk makes itself.
constexpr int kDivisionByZero = 0x07;

// A known number or boolean as a whole number from 1 to `most`; 0 otherwise.
int Position(const Value& v, int most)
{
    const bool number = v.type == Value::kNumber || v.type == Value::kBoolean;
    return number && v.number >= 1 && v.number <= most && v.number == std::floor(v.number) ? int(v.number) : 0;
}

// Whether a known condition holds: 1, 0, or -1 where it is not known (a text is an error).
int Truth(const Value& v)
{
    if (v.type == Value::kNumber || v.type == Value::kBoolean)
        return v.number != 0;
    return v.type == Value::kEmpty ? 0 : -1;
}

Value Boolean(bool b)
{
    Value v;
    v.type = Value::kBoolean;
    v.number = b;
    return v;
}

Value NumberValue(double number)
{
    Value v;
    v.type = Value::kNumber;
    v.number = number;
    return v;
}

// A number in arithmetic: a boolean or an empty cell counts as one.
bool Numeric(const Value& v)
{
    return v.type == Value::kNumber || v.type == Value::kBoolean || v.type == Value::kEmpty;
}

// What a comparison token (0x09 <, 0x0A <=, 0x0B =, 0x0C >=, 0x0D >, 0x0E <>) makes of an order
// (-1, 0, 1).
Value Ordered(quint8 token, int order)
{
    switch (token) {
    case 0x09: return Boolean(order < 0);
    case 0x0A: return Boolean(order <= 0);
    case 0x0B: return Boolean(order == 0);
    case 0x0C: return Boolean(order >= 0);
    case 0x0D: return Boolean(order > 0);
    default: return Boolean(order != 0);
    }
}

// A comparison of two known values: an error as that error; numbers (an empty cell as 0) by
// size, nearly equal ones not known; a number before any text; an empty cell as "" beside a text;
// texts only where exactly equal or unequal under any folding. A boolean beside a number, which
// one spreadsheet orders after every number and another as 0 or 1, only where both agree: unequal
// to a number other than its own 0 or 1, after a number below that; beside a text, unequal to it
// (they order the two differently). Anything else is not known.
Value Compare(quint8 token, const Value& a, const Value& b)
{
    if (a.type == Value::kError)
        return a;
    if (b.type == Value::kError)
        return b;
    if (a.type == Value::kNone || b.type == Value::kNone)
        return {};
    if ((a.type == Value::kBoolean || b.type == Value::kBoolean) && a.type != b.type && a.type != Value::kEmpty
        && b.type != Value::kEmpty) {
        const bool booleanFirst = a.type == Value::kBoolean;
        const Value& boolean = booleanFirst ? a : b;
        const Value& other = booleanFirst ? b : a; // a number or a text
        const bool number = other.type == Value::kNumber;
        if (number && other.number < boolean.number)
            return Ordered(token, booleanFirst ? 1 : -1);
        if ((token == 0x0B || token == 0x0E) && (!number || other.number != boolean.number))
            return Boolean(token == 0x0E);
        return {};
    }
    if (Numeric(a) && Numeric(b)) {
        const double x = a.number, y = b.number;
        if (x != y && std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y)))
            return {};
        return Ordered(token, x < y ? -1 : x > y ? 1 : 0);
    }
    if (a.type == Value::kNumber || b.type == Value::kNumber)
        return Ordered(token, a.type == Value::kNumber ? -1 : 1);
    if (token != 0x0B && token != 0x0E)
        return {};
    const QString x = a.type == Value::kText ? a.text : QString();
    const QString y = b.type == Value::kText ? b.text : QString();
    const bool equal = x == y;
    if (!equal && CXlsFormulaKinds::LookupFold(x) == CXlsFormulaKinds::LookupFold(y))
        return {};
    return Boolean(equal == (token == 0x0B));
}

// + - * / (token 0x03 to 0x06) of two known values: an error as that error, a division by 0 as
// #DIV/0!. A text (which a spreadsheet may take as a number or not), a power, a result that is
// not finite, and a sum that cancels to nearly 0 (which a spreadsheet may round to 0) are not
// known.
Value Arithmetic(quint8 token, const Value& a, const Value& b)
{
    if (a.type == Value::kError)
        return a;
    if (b.type == Value::kError)
        return b;
    if (!Numeric(a) || !Numeric(b) || token == 0x07)
        return {};
    const double x = a.number, y = b.number;
    double r = 0;
    switch (token) {
    case 0x03: r = x + y; break;
    case 0x04: r = x - y; break;
    case 0x05: r = x * y; break;
    default:
        if (y == 0) {
            Value error;
            error.type = Value::kError;
            error.number = kDivisionByZero;
            return error;
        }
        r = x / y;
        break;
    }
    if (!std::isfinite(r) || (token <= 0x04 && r != 0 && std::fabs(r) <= 0x1p-40 * std::max(std::fabs(x), std::fabs(y))))
        return {};
    return NumberValue(r);
}

// VALUE of a known value: a number as it is, a text of up to fifteen digits (with a minus sign)
// as that whole number; any other text reads by the locale and is not known.
Value NumberOf(const Value& v)
{
    if (v.type == Value::kNumber || v.type == Value::kError)
        return v;
    if (v.type != Value::kText)
        return {};
    const QStringView digits = QStringView(v.text).mid(v.text.startsWith(u'-') ? 1 : 0);
    if (digits.isEmpty() || digits.size() > 15
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    return NumberValue(v.text.toDouble());
}

template <size_t N>
bool In(const quint16 (&list)[N], quint16 index)
{
    return std::find(std::begin(list), std::end(list), index) != std::end(list);
}

struct Operand {
    quint8 kinds = kAny;
    bool reference = false; // `area` is what it names
    bool single = false;    // a reference to one cell, straight from its token
    Area area;
    int whole = -1;         // a constant whole number from 0 to 65535, else -1
    Value value;            // what a value that is no reference is, where known
    bool ifError = false;   // the name that calls IFERROR as an add-in's function
};

class CWalk {
public:
    CWalk(int sheet, int row, int column, bool relative, CXlsFormulaKinds::Cells& cells)
        : m_sheet(sheet), m_row(row), m_column(column), m_relative(relative), m_cells(cells)
    {
    }

    CXlsFormulaKinds::Result Run(QByteArrayView tokens)
    {
        CXlsFormulaKinds::Result result;
        const bool whole = Tokens(tokens);
        if (m_deferred)
            result.kinds = kDeferred;
        if (!whole || m_stack.size() != 1)
            return result; // anything, or deferred
        const Operand& last = m_stack.back();
        result.plain = last.reference && last.single;
        result.target = last.area;
        result.kinds = Kinds(last);
        result.value = Known(last);
        if (m_deferred) {
            result.kinds = kDeferred;
            result.value = Value();
        }
        return result;
    }

private:
    // The kinds an operand's value may have; a reference's are those of its cells.
    quint8 Kinds(const Operand& op) { return op.reference ? Ask(op.area) : op.kinds; }

    quint8 Ask(const Area& area)
    {
        const quint8 kinds = m_cells.KindsIn(area);
        m_deferred = m_deferred || (kinds & kDeferred);
        return kinds;
    }

    // The value an operand shows, where known: a reference's only where it names one cell.
    Value Known(const Operand& op)
    {
        if (!op.reference)
            return op.value;
        const Area& a = op.area;
        return a.row1 == a.row2 && a.column1 == a.column2 ? CellValue(a.sheet, a.row1, a.column1) : Value();
    }

    Value CellValue(int sheet, int row, int column)
    {
        if (m_deferred)
            return {}; // asking again would walk the whole deferred chain once more
        Ask(Area{sheet, row, column, row, column});
        return m_deferred ? Value() : m_cells.ValueAt(sheet, row, column);
    }

    void Push(quint8 kinds, int whole = -1, Value value = Value())
    {
        m_stack.push_back(Operand{kinds, false, false, {}, whole, std::move(value)});
    }

    bool PushReference(int sheet, int row1, int column1, int row2, int column2, bool single)
    {
        if (sheet < 0) { // another workbook's, or several sheets'
            Push(kAny);
            return true;
        }
        Operand op;
        op.reference = true;
        op.single = single;
        op.area = Area{sheet, std::min(row1, row2), std::min(column1, column2), std::max(row1, row2),
                       std::max(column1, column2)};
        m_stack.push_back(op);
        return true;
    }

    // A row and a column field (the column's top bits: relative row, relative column) as a cell.
    // Where the token is `relative`, the relative parts are offsets from the formula's cell;
    // elsewhere they name the cell whole.
    void Locate(quint16 rowField, quint16 columnField, bool relative, int* row, int* column) const
    {
        *row = rowField;
        *column = columnField & 0xFF;
        if (relative && (columnField & 0x8000))
            *row = (m_row + qint16(rowField)) & (kRows - 1);
        if (relative && (columnField & 0x4000))
            *column = (m_column + qint8(quint8(columnField & 0xFF))) & (kColumns - 1);
    }

    bool Cell(int sheet, const char* p, bool relative)
    {
        int row, column;
        Locate(Le16(p), Le16(p + 2), relative, &row, &column);
        return PushReference(sheet, row, column, row, column, true);
    }

    bool Range(int sheet, const char* p, bool relative)
    {
        int row1, column1, row2, column2;
        Locate(Le16(p), Le16(p + 4), relative, &row1, &column1);
        Locate(Le16(p + 2), Le16(p + 6), relative, &row2, &column2);
        return PushReference(sheet, row1, column1, row2, column2, false);
    }

    bool Pop(int count, std::vector<Operand>* args)
    {
        if (count < 0 || size_t(count) > m_stack.size())
            return false;
        args->assign(m_stack.end() - count, m_stack.end());
        m_stack.resize(m_stack.size() - size_t(count));
        return true;
    }

    // A defined name: a reference to one cell or one range of this workbook, written whole
    // (without relative parts), is that reference; any other name is anything.
    bool Name(quint16 index)
    {
        if (m_cells.NameText(index).compare(QLatin1String("_xlfn.IFERROR"), Qt::CaseInsensitive) == 0) {
            Push(kAny);
            m_stack.back().ifError = true;
            return true;
        }
        const QByteArrayView tokens = m_cells.NameTokens(index);
        const char* p = tokens.data();
        const quint8 base = tokens.isEmpty() ? 0 : quint8((p[0] & 0x1F) | 0x20);
        if (base == 0x3A && tokens.size() == 7 && !(Le16(p + 5) & 0xC000))
            return PushReference(m_cells.ExternSheet(Le16(p + 1)), Le16(p + 3), Le16(p + 5) & 0xFF, Le16(p + 3),
                                 Le16(p + 5) & 0xFF, true);
        if (base == 0x3B && tokens.size() == 11 && !(Le16(p + 7) & 0xC000) && !(Le16(p + 9) & 0xC000))
            return PushReference(m_cells.ExternSheet(Le16(p + 1)), Le16(p + 3), Le16(p + 7) & 0xFF, Le16(p + 5),
                                 Le16(p + 9) & 0xFF, false);
        Push(kAny); // a name may stand for any formula
        return true;
    }

    bool Function(quint16 index, int count)
    {
        std::vector<Operand> args;
        if (!Pop(count, &args))
            return false;
        quint8 kinds = kNumber;
        Value value;
        const auto all = [&](size_t from) {
            quint8 k = 0;
            for (size_t i = from; i < args.size(); ++i)
                k |= Kinds(args[i]);
            return k;
        };
        switch (index) {
        case kIf: {
            if (count < 2 || count > 3)
                return false;
            kinds = count == 2 ? quint8(Kinds(args[1]) | kNumber) : all(1); // a missing else is FALSE
            const int truth = Truth(Known(args[0]));
            if (truth == 1) {
                value = Known(args[1]);
                kinds = Kinds(args[1]);
            } else if (truth == 0) {
                value = count == 3 ? Known(args[2]) : Boolean(false);
                kinds = count == 3 ? Kinds(args[2]) : kNumber;
            }
            break;
        }
        case kChoose:
            kinds = count >= 2 ? all(1) : kAny;
            if (const int pick = count >= 2 ? Position(Known(args[0]), count - 1) : 0) {
                value = Known(args[size_t(pick)]);
                kinds = Kinds(args[size_t(pick)]);
            }
            break;
        case kTrue: case kFalse: value = Boolean(index == kTrue); break;
        case kAnd: case kOr: value = Logical(args, index == kAnd); break;
        case kSum: value = Sum(args); break;
        case kNot: case kValue: case kIsError: case kIsText: case kIsNumber: case kIsBlank:
            if (count == 1)
                value = index == kNot ? Not(Known(args[0])) : index == kValue ? NumberOf(Known(args[0])) : Is(index, args[0]);
            break;
        case kLookup: kinds = count >= 2 ? Kinds(args[size_t(count) - 1]) : kAny; break;
        case kHLookup: case kVLookup:
            kinds = count >= 3 ? Kinds(Picked(args[1], args[2], index == kVLookup)) : kAny;
            if (count == 4)
                value = Lookup(args, index == kVLookup);
            break;
        case kMatch:
            if (count == 3)
                value = Match(args);
            break;
        case kIndex: case kTranspose: case kDGet:
            kinds = count >= 1 ? Kinds(args[0]) : kAny;
            if (index == kIndex && (count == 2 || count == 3))
                value = Index(args);
            break;
        case kAddIn:
            kinds = kAny;
            if (count == 3 && args[0].ifError) {
                kinds = all(1);
                const Value tried = Known(args[1]);
                value = tried.type == Value::kError ? Known(args[2]) : tried.type != Value::kNone ? tried : Value();
                if (tried.type != Value::kNone)
                    kinds = Kinds(args[tried.type == Value::kError ? 2 : 1]);
            }
            break;
        default:
            if (In(kTextFunctions, index))
                kinds = kText;
            else if (In(kAnyFunctions, index) || index >= std::size(kFixedArguments) || kFixedArguments[index] == -2)
                kinds = kAny;
            break;
        }
        Push(kinds, -1, m_deferred ? Value() : std::move(value));
        return true;
    }

    // Hands `take` each value an operand holds, and whether it comes from a reference: the cells
    // of a reference that are not empty, else its own value; false where one is not known.
    bool EachValue(const Operand& op, const std::function<bool(const Value&, bool)>& take)
    {
        if (!op.reference)
            return op.value.type != Value::kNone && take(op.value, false);
        Ask(op.area);
        return !m_deferred && m_cells.EachValueIn(op.area, [&take](const Value& v) { return take(v, true); });
    }

    // SUM: the numbers of its arguments; the texts and empty cells of a reference are left out,
    // an error is the sum. A boolean in a reference, which spreadsheets count differently, and
    // a text given as such are not known.
    Value Sum(const std::vector<Operand>& args)
    {
        double sum = 0, carry = 0; // compensated, as spreadsheets add
        Value error;
        bool known = true;
        for (const Operand& op : args) {
            known = EachValue(op, [&](const Value& v, bool referenced) {
                if (v.type == Value::kError)
                    error = v;
                else if (v.type == Value::kNumber || (v.type == Value::kBoolean && !referenced)) {
                    const double t = sum + v.number;
                    carry += std::fabs(sum) >= std::fabs(v.number) ? (sum - t) + v.number : (v.number - t) + sum;
                    sum = t;
                } else if (!referenced || (v.type != Value::kText && v.type != Value::kEmpty)) {
                    return false;
                }
                return error.type == Value::kNone;
            }) && known;
            if (error.type == Value::kError)
                return error;
        }
        return known && std::isfinite(sum + carry) ? NumberValue(sum + carry) : Value();
    }

    // AND (`all`) or OR of its arguments: numbers and booleans by whether they are 0; the texts
    // and empty cells of a reference are left out; an error is the result. Without a value, or
    // with a text given as such, not known.
    Value Logical(const std::vector<Operand>& args, bool all)
    {
        int counted = 0;
        bool result = all;
        Value error;
        bool known = true;
        for (const Operand& op : args) {
            known = EachValue(op, [&](const Value& v, bool referenced) {
                if (v.type == Value::kError) {
                    error = v;
                    return false;
                }
                if (v.type == Value::kNumber || v.type == Value::kBoolean) {
                    ++counted;
                    result = all ? result && v.number != 0 : result || v.number != 0;
                    return true;
                }
                return referenced && (v.type == Value::kText || v.type == Value::kEmpty);
            }) && known;
            if (error.type == Value::kError)
                return error;
        }
        return known && counted > 0 ? Boolean(result) : Value();
    }

    static Value Not(const Value& v)
    {
        if (v.type == Value::kError)
            return v;
        return Numeric(v) ? Boolean(v.number == 0) : Value();
    }

    // ISERROR, ISTEXT, ISNUMBER or ISBLANK of a known value; only a reference's cell is blank.
    // A boolean, which one spreadsheet holds as a number, is not known to ISNUMBER.
    Value Is(quint16 index, const Operand& op)
    {
        const Value v = Known(op);
        if (v.type == Value::kNone || (v.type == Value::kEmpty && !op.reference))
            return {};
        switch (index) {
        case kIsError: return Boolean(v.type == Value::kError);
        case kIsText: return Boolean(v.type == Value::kText);
        case kIsNumber: return v.type == Value::kBoolean ? Value() : Boolean(v.type == Value::kNumber);
        default: return Boolean(v.type == Value::kEmpty);
        }
    }

    // Where the first cell of the first column (or row) of a range lies that a lookup takes for
    // a known key, 0-based; -1 where none does or that is not known. The key is a number or a
    // text that holds none of the characters a spreadsheet may take as a pattern.
    int Find(const Value& key, const Area& range, bool column)
    {
        const bool text = key.type == Value::kText && !key.text.isEmpty()
                          && !key.text.contains(u'*') && !key.text.contains(u'?') && !key.text.contains(u'~');
        if (!text && key.type != Value::kNumber)
            return -1;
        Area line = range;
        (column ? line.column2 : line.row2) = column ? line.column1 : line.row1;
        if (!m_deferred)
            Ask(line);
        return m_deferred ? -1 : m_cells.MatchIn(line, key);
    }

    // VLOOKUP or HLOOKUP with an exact match (a fourth argument of 0 or FALSE) and a known index.
    Value Lookup(const std::vector<Operand>& args, bool column)
    {
        const Value exact = Known(args[3]);
        const Area& a = args[1].area;
        if (!args[1].reference || Truth(exact) != 0 || exact.type == Value::kEmpty)
            return {};
        const int pick = Position(Known(args[2]), column ? a.column2 - a.column1 + 1 : a.row2 - a.row1 + 1);
        const int at = pick ? Find(Known(args[0]), a, column) : -1;
        if (at < 0)
            return {};
        return column ? CellValue(a.sheet, a.row1 + at, a.column1 + pick - 1)
                      : CellValue(a.sheet, a.row1 + pick - 1, a.column1 + at);
    }

    // MATCH with an exact match (0) over one row or one column: the position found.
    Value Match(const std::vector<Operand>& args)
    {
        const Value exact = Known(args[2]);
        const Area& a = args[1].area;
        if (!args[1].reference || exact.type != Value::kNumber || exact.number != 0 || (a.row1 != a.row2 && a.column1 != a.column2))
            return {};
        const int at = Find(Known(args[0]), a, a.column1 == a.column2);
        if (at < 0)
            return {};
        Value v;
        v.type = Value::kNumber;
        v.number = at + 1;
        return v;
    }

    // INDEX at a known row and column (one of a single row or column may be left out).
    Value Index(const std::vector<Operand>& args)
    {
        const Area& a = args[0].area;
        if (!args[0].reference)
            return {};
        const int rows = a.row2 - a.row1 + 1, columns = a.column2 - a.column1 + 1;
        int row = 0, column = 0;
        if (args.size() == 3) {
            row = Position(Known(args[1]), rows);
            column = Position(Known(args[2]), columns);
        } else if (columns == 1) {
            row = Position(Known(args[1]), rows);
            column = 1;
        } else if (rows == 1) {
            row = 1;
            column = Position(Known(args[1]), columns);
        }
        return row && column ? CellValue(a.sheet, a.row1 + row - 1, a.column1 + column - 1) : Value();
    }

    // The column (VLOOKUP) or row (HLOOKUP) of a range that a constant index picks; the whole
    // range where the index is not a constant within it (the lookup then shows an error).
    static Operand Picked(const Operand& range, const Operand& index, bool column)
    {
        Operand op = range;
        if (!range.reference || index.whole < 1)
            return op;
        Area& a = op.area;
        if (column && index.whole <= a.column2 - a.column1 + 1)
            a.column1 = a.column2 = a.column1 + index.whole - 1;
        else if (!column && index.whole <= a.row2 - a.row1 + 1)
            a.row1 = a.row2 = a.row1 + index.whole - 1;
        return op;
    }

    static Value Constant(Value::Type type, double number)
    {
        Value v;
        v.type = type;
        v.number = number;
        return v;
    }

    // A text constant's characters: a count, flags (1: two bytes each), then the characters.
    static Value TextConstant(const char* p)
    {
        Value v;
        v.type = Value::kText;
        const int count = quint8(p[0]);
        if (p[1] & 1)
            v.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(p + 2), count);
        else
            v.text = QString::fromLatin1(p + 2, count);
        return v;
    }

    bool Comparison(quint8 token)
    {
        std::vector<Operand> args;
        if (!Pop(2, &args))
            return false;
        const Value a = Known(args[0]);
        const Value b = Known(args[1]);
        Push(kNumber, -1, m_deferred ? Value() : Compare(token, a, b));
        return true;
    }

    bool Operator(int count, quint8 kinds)
    {
        std::vector<Operand> args;
        if (!Pop(count, &args))
            return false;
        Push(kinds);
        return true;
    }

    // + - * / of two operands, a unary minus (`binary` false) of one.
    bool Calculate(quint8 token, bool binary)
    {
        std::vector<Operand> args;
        if (!Pop(binary ? 2 : 1, &args))
            return false;
        const Value a = Known(args[0]);
        Value v;
        if (binary)
            v = Arithmetic(token, a, Known(args[1]));
        else if (a.type == Value::kError || Numeric(a))
            v = a.type == Value::kError ? a : NumberValue(-a.number);
        Push(kNumber, -1, m_deferred ? Value() : v);
        return true;
    }

    // The SUM of one operand that an attribute token makes.
    bool SumAttribute()
    {
        std::vector<Operand> args;
        if (!Pop(1, &args))
            return false;
        const Value v = Sum(args);
        Push(kNumber, -1, m_deferred ? Value() : v);
        return true;
    }

    // The range operator: one range around two of the same sheet; anything else it joins is
    // what both may be.
    bool Join(bool range)
    {
        std::vector<Operand> args;
        if (!Pop(2, &args))
            return false;
        const Operand& a = args[0];
        const Operand& b = args[1];
        if (range && a.reference && b.reference && a.area.sheet == b.area.sheet)
            return PushReference(a.area.sheet, std::min(a.area.row1, b.area.row1), std::min(a.area.column1, b.area.column1),
                                 std::max(a.area.row2, b.area.row2), std::max(a.area.column2, b.area.column2), false);
        Push(Kinds(a) | Kinds(b));
        return true;
    }

    bool Tokens(QByteArrayView tokens)
    {
        const char* p = tokens.data();
        const char* end = p + tokens.size();
        while (p < end) {
            if (m_deferred)
                return false;
            const quint8 token = quint8(*p++);
            const qsizetype left = end - p;
            // Operand and function tokens come in three classes (reference, value, array).
            const quint8 base = token >= 0x20 && token < 0x80 ? quint8((token & 0x1F) | 0x20) : token;
            qsizetype size = -1;
            bool ok = true;
            switch (base) {
            case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: // + - * / ^
                size = 0;
                ok = Calculate(base, true);
                break;
            case 0x08: size = 0; ok = Operator(2, kText); break;             // &
            case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: // comparisons
                size = 0;
                ok = Comparison(base);
                break;
            case 0x0F: case 0x10: size = 0; ok = Join(false); break; // intersection, union
            case 0x11: size = 0; ok = Join(true); break;             // range
            case 0x12: case 0x15: size = 0; break;                   // unary plus, parentheses
            case 0x13: size = 0; ok = Calculate(base, false); break; // unary minus
            case 0x14: size = 0; ok = Operator(1, kNumber); break;    // percent
            case 0x16: size = 0; Push(kNumber); break;              // a missing argument
            case 0x17:                                              // a text constant
                size = left >= 2 ? 2 + quint8(p[0]) * (p[1] & 1 ? 2 : 1) : -1;
                Push(kText, -1, size >= 0 && size <= left ? TextConstant(p) : Value());
                break;
            case 0x19: // an attribute: jumps, spaces, volatility; its SUM sums one operand
                size = left >= 3 ? 3 + (p[0] & 0x04 ? 2 * (qsizetype(Le16(p + 1)) + 1) : 0) : -1;
                if (size >= 0 && (p[0] & 0x10))
                    ok = SumAttribute();
                break;
            case 0x1C: size = 1; Push(0, -1, Constant(Value::kError, left >= 1 ? quint8(p[0]) : 0)); break;
            case 0x1D: size = 1; Push(kNumber, -1, Constant(Value::kBoolean, left >= 1 && p[0] ? 1 : 0)); break;
            case 0x1E: // an integer
                size = 2;
                Push(kNumber, left >= 2 ? Le16(p) : -1, left >= 2 ? Constant(Value::kNumber, Le16(p)) : Value());
                break;
            case 0x1F: // a number
                size = 8;
                Push(kNumber, left >= 8 ? Whole(p) : -1, left >= 8 ? Constant(Value::kNumber, Number(p)) : Value());
                break;
            case 0x20: size = 7; Push(kAny); break;   // an array constant
            case 0x21:                                // a function of fixed arguments
                size = 2;
                if (left >= 2) {
                    const quint16 index = Le16(p) & 0x7FFF;
                    const int count = index < std::size(kFixedArguments) ? kFixedArguments[index] : -2;
                    ok = count >= 0 && Function(index, count);
                }
                break;
            case 0x22: // a function of variable arguments; a command's (top bit) is anything
                size = 3;
                if (left >= 3) {
                    const quint16 index = Le16(p + 1);
                    ok = Function(index & 0x8000 ? 255 : index, quint8(p[0]) & 0x7F);
                }
                break;
            case 0x23: size = 4; ok = left < 4 || Name(Le16(p)); break;
            case 0x24: size = 4; ok = left < 4 || Cell(m_sheet, p, false); break;
            case 0x25: size = 8; ok = left < 8 || Range(m_sheet, p, false); break;
            case 0x26: case 0x27: case 0x28: size = 6; break; // the tokens that follow name the area
            case 0x29: case 0x2E: case 0x2F: size = 2; break;
            case 0x2A: case 0x2B: size = base == 0x2A ? 4 : 8; Push(0); break; // deleted references
            case 0x2C: size = 4; ok = left < 4 || Cell(m_sheet, p, true); break; // relative to the cell
            case 0x2D: size = 8; ok = left < 8 || Range(m_sheet, p, true); break;
            case 0x39: size = 6; Push(kAny); break; // an external name or an add-in's name
            case 0x3A: size = 6; ok = left < 6 || Cell(m_cells.ExternSheet(Le16(p)), p + 2, m_relative); break;
            case 0x3B: size = 10; ok = left < 10 || Range(m_cells.ExternSheet(Le16(p)), p + 2, m_relative); break;
            case 0x3C: case 0x3D: size = base == 0x3C ? 6 : 10; Push(0); break;
            default: return false;
            }
            if (size < 0 || size > left || !ok)
                return false;
            p += size;
        }
        return !m_deferred;
    }

    int m_sheet;
    int m_row;
    int m_column;
    bool m_relative;
    CXlsFormulaKinds::Cells& m_cells;
    std::vector<Operand> m_stack;
    bool m_deferred = false;
};
} // namespace

CXlsFormulaKinds::Result CXlsFormulaKinds::Walk(QByteArrayView tokens, int sheet, int row, int column, bool relative,
                                                Cells& cells)
{
    return CWalk(sheet, row, column, relative, cells).Run(tokens);
}

QString CXlsFormulaKinds::LookupFold(const QString& text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower(); // codes and names in ASCII: the common case, and nothing but case folds
    // Full case folding, which may make a character several (the toolkit's folds one for one).
    const QString compatible = text.normalized(QString::NormalizationForm_KC);
    QString folded(compatible.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), int32_t(folded.size()),
                                         reinterpret_cast<const UChar*>(compatible.constData()),
                                         int32_t(compatible.size()), U_FOLD_CASE_DEFAULT, &status);
    folded = U_SUCCESS(status) ? folded.left(length).normalized(QString::NormalizationForm_KC)
                               : compatible.toCaseFolded();
    for (QChar& c : folded) {
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) // hiragana as katakana
            c = QChar(char16_t(c.unicode() + 0x60));
    }
    return folded;
}
