#include "platform/XlsFormulaKinds.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
using Area = CXlsFormulaKinds::Area;
constexpr quint8 kNumber = CXlsFormulaKinds::kNumber;
constexpr quint8 kText = CXlsFormulaKinds::kText;
constexpr quint8 kAny = CXlsFormulaKinds::kAny;
constexpr quint8 kDeferred = CXlsFormulaKinds::kDeferred;
constexpr int kRows = 65536;
constexpr int kColumns = 256;

quint16 Le16(const char* p) { return qFromLittleEndian<quint16>(p); }

// A number constant's value when it is a whole one from 0 to 65535; -1 otherwise.
int Whole(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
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
// Functions a spreadsheet calculates again whenever it loads a workbook: those above, RAND, NOW
// and TODAY.
constexpr quint16 kVolatileFunctions[] = {78, 125, 148, 244, 358, 359, 379, 255, 63, 74, 221};
enum Function : quint16 {
    kIf = 1, kLookup = 28, kIndex = 29, kTranspose = 83, kChoose = 100, kHLookup = 101, kVLookup = 102, kDGet = 235,
};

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
        result.steady = !m_volatile;
        const Operand& last = m_stack.back();
        result.plain = last.reference && last.single;
        result.target = last.area;
        result.kinds = Value(last);
        return result;
    }

private:
    // The kinds an operand's value may have; a reference's are those of its cells.
    quint8 Value(const Operand& op)
    {
        if (!op.reference)
            return op.kinds;
        const quint8 kinds = m_cells.KindsIn(op.area);
        m_deferred = m_deferred || (kinds & kDeferred);
        return kinds;
    }

    void Push(quint8 kinds, int whole = -1) { m_stack.push_back(Operand{kinds, false, false, {}, whole}); }

    bool PushReference(int sheet, int row1, int column1, int row2, int column2, bool single)
    {
        if (sheet < 0) {
            m_cells.Named(Area{}); // another workbook's, or several sheets'
            Push(kAny);
            return true;
        }
        Operand op;
        op.reference = true;
        op.single = single;
        op.area = Area{sheet, std::min(row1, row2), std::min(column1, column2), std::max(row1, row2),
                       std::max(column1, column2)};
        m_cells.Named(op.area);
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
        const QByteArrayView tokens = m_cells.NameTokens(index);
        const char* p = tokens.data();
        const quint8 base = tokens.isEmpty() ? 0 : quint8((p[0] & 0x1F) | 0x20);
        if (base == 0x3A && tokens.size() == 7 && !(Le16(p + 5) & 0xC000))
            return PushReference(m_cells.ExternSheet(Le16(p + 1)), Le16(p + 3), Le16(p + 5) & 0xFF, Le16(p + 3),
                                 Le16(p + 5) & 0xFF, true);
        if (base == 0x3B && tokens.size() == 11 && !(Le16(p + 7) & 0xC000) && !(Le16(p + 9) & 0xC000))
            return PushReference(m_cells.ExternSheet(Le16(p + 1)), Le16(p + 3), Le16(p + 7) & 0xFF, Le16(p + 5),
                                 Le16(p + 9) & 0xFF, false);
        m_volatile = true; // a name may stand for any formula
        Push(kAny);
        return true;
    }

    bool Function(quint16 index, int count)
    {
        std::vector<Operand> args;
        if (!Pop(count, &args))
            return false;
        m_volatile = m_volatile || In(kVolatileFunctions, index);
        quint8 kinds = kNumber;
        const auto all = [&](size_t from) {
            quint8 k = 0;
            for (size_t i = from; i < args.size(); ++i)
                k |= Value(args[i]);
            return k;
        };
        switch (index) {
        case kIf:
            if (count < 2 || count > 3)
                return false;
            kinds = count == 2 ? quint8(Value(args[1]) | kNumber) : all(1); // a missing else is FALSE
            break;
        case kChoose: kinds = count >= 2 ? all(1) : kAny; break;
        case kLookup: kinds = count >= 2 ? Value(args[size_t(count) - 1]) : kAny; break;
        case kHLookup: case kVLookup: kinds = count >= 3 ? Value(Picked(args[1], args[2], index == kVLookup)) : kAny; break;
        case kIndex: case kTranspose: case kDGet: kinds = count >= 1 ? Value(args[0]) : kAny; break;
        default:
            if (In(kTextFunctions, index))
                kinds = kText;
            else if (In(kAnyFunctions, index) || index >= std::size(kFixedArguments) || kFixedArguments[index] == -2)
                kinds = kAny;
            break;
        }
        Push(kinds);
        return true;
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

    bool Operator(int count, quint8 kinds)
    {
        std::vector<Operand> args;
        if (!Pop(count, &args))
            return false;
        Push(kinds);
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
        Push(Value(a) | Value(b));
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
                ok = Operator(2, kNumber);
                break;
            case 0x08: size = 0; ok = Operator(2, kText); break;             // &
            case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: // comparisons
                size = 0;
                ok = Operator(2, kNumber);
                break;
            case 0x0F: case 0x10: size = 0; ok = Join(false); break; // intersection, union
            case 0x11: size = 0; ok = Join(true); break;             // range
            case 0x12: case 0x15: size = 0; break;                   // unary plus, parentheses
            case 0x13: case 0x14: size = 0; ok = Operator(1, kNumber); break; // unary minus, percent
            case 0x16: size = 0; Push(kNumber); break;              // a missing argument
            case 0x17:                                              // a text constant
                size = left >= 2 ? 2 + quint8(p[0]) * (p[1] & 1 ? 2 : 1) : -1;
                Push(kText);
                break;
            case 0x19: // an attribute: jumps, spaces, volatility; its SUM sums one operand
                size = left >= 3 ? 3 + (p[0] & 0x04 ? 2 * (qsizetype(Le16(p + 1)) + 1) : 0) : -1;
                if (size >= 0 && (p[0] & 0x10))
                    ok = Operator(1, kNumber);
                break;
            case 0x1C: size = 1; Push(0); break;      // an error constant
            case 0x1D: size = 1; Push(kNumber); break; // a boolean
            case 0x1E: size = 2; Push(kNumber, left >= 2 ? Le16(p) : -1); break; // an integer
            case 0x1F: // a number
                size = 8;
                Push(kNumber, left >= 8 ? Whole(p) : -1);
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
            case 0x39: size = 6; m_volatile = true; Push(kAny); break; // an external name or an add-in's name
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
    bool m_volatile = false; // a function calculated on every load, or what may hold one
};
} // namespace

CXlsFormulaKinds::Result CXlsFormulaKinds::Walk(QByteArrayView tokens, int sheet, int row, int column, bool relative,
                                                Cells& cells)
{
    return CWalk(sheet, row, column, relative, cells).Run(tokens);
}
