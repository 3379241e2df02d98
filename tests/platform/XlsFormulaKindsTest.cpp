#include "platform/XlsFormulaKinds.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {
// A workbook whose column B holds texts and every other cell numbers; EXTERNSHEET entry 0 is
// sheet 7, and defined name 1 is Sheet7!$D$3.
class CFakeCells : public CXlsFormulaKinds::Cells {
public:
    bool defer = false;
    quint8 KindsIn(const CXlsFormulaKinds::Area& area) override
    {
        if (defer)
            return CXlsFormulaKinds::kDeferred;
        const bool b = area.column1 <= 1 && area.column2 >= 1;
        const bool other = area.column1 != 1 || area.column2 != 1;
        return quint8((b ? CXlsFormulaKinds::kText : 0) | (other ? CXlsFormulaKinds::kNumber : 0));
    }
    int ExternSheet(int index) const override { return index == 0 ? 7 : -1; }
    QByteArrayView NameTokens(int index) const override
    {
        static const QByteArray name = QByteArray::fromHex("3a00000200030000");
        return index == 1 ? QByteArrayView(name).first(7) : QByteArrayView();
    }
};

// Sheet 3 of a workbook: A1:A3 "a", "b", "c"; B1:B3 0, 5, 7; C1 "b"; D1 a formula whose value is
// not known; A4 "B" and A5 "ｂ" (full width) only for ranges that reach them. Defined name 1 is
// "_xlfn.IFERROR", the name that calls IFERROR.
class CGridCells : public CXlsFormulaKinds::Cells {
public:
    using Value = CXlsFormulaKinds::Value;
    quint8 KindsIn(const CXlsFormulaKinds::Area&) override { return CXlsFormulaKinds::kNumber | CXlsFormulaKinds::kText; }
    int ExternSheet(int) const override { return -1; }
    QByteArrayView NameTokens(int) const override { return {}; }
    QString NameText(int index) const override { return index == 1 ? QStringLiteral("_xlfn.IFERROR") : QString(); }
    Value ValueAt(int sheet, int row, int column) override
    {
        Value v;
        v.type = Value::kEmpty;
        const char* texts[] = {"a", "b", "c", "B", "ｂ"};
        if (sheet != 3) {
            v.type = Value::kNone;
        } else if (column == 0 && row < 5) {
            v.type = Value::kText;
            v.text = QString::fromUtf8(texts[row]);
        } else if (column == 1 && row < 3) {
            v.type = Value::kNumber;
            v.number = row == 0 ? 0 : row == 1 ? 5 : 7;
        } else if (column == 2 && row == 0) {
            v.type = Value::kText;
            v.text = QStringLiteral("b");
        } else if (column == 3 && row == 0) {
            v.type = Value::kNone;
        }
        return v;
    }
    bool EachValueIn(const CXlsFormulaKinds::Area& area, const std::function<bool(const Value&)>& take) override
    {
        for (int row = area.row1; row <= area.row2; ++row) {
            for (int column = area.column1; column <= area.column2; ++column) {
                const Value v = ValueAt(area.sheet, row, column);
                if (v.type != Value::kEmpty && !take(v))
                    return false;
            }
        }
        return true;
    }
    // The only cell equal under folding, where it is also exactly equal.
    int MatchIn(const CXlsFormulaKinds::Area& line, const Value& key) override
    {
        int found = -1, count = 0;
        for (int row = line.row1; row <= line.row2; ++row) {
            for (int column = line.column1; column <= line.column2; ++column) {
                const Value v = ValueAt(line.sheet, row, column);
                if (v.type == Value::kNone)
                    return -1;
                const bool same = v.type == key.type && (v.type == Value::kText
                                                             ? CXlsFormulaKinds::LookupFold(v.text) == CXlsFormulaKinds::LookupFold(key.text)
                                                             : v.number == key.number);
                if (same && ++count == 1)
                    found = v.text == key.text ? (row - line.row1) + (column - line.column1) : -1;
            }
        }
        return count == 1 ? found : -1;
    }
};
} // namespace

// What a formula shows, worked out from its constants and the cells it reads where that is
// certain: IF, IFERROR and CHOOSE pick their branch, an exact VLOOKUP, HLOOKUP, MATCH and INDEX
// find their cell, arithmetic, SUM, AND and comparisons work out their values (a number is no
// text, an empty cell is ""). A sorted lookup, a key a spreadsheet may take as a pattern, a key
// that may equal several cells (case, width), a cell whose value is not known, a comparison of
// texts that differ only in case, what spreadsheets work out differently (a boolean as a number)
// and a sum that cancels to nearly 0 leave it unknown.
TEST(XlsFormulaKinds, WhatAFormulaShowsWhereItsCellsTell)
{
    const struct {
        const char* formula;
        const char* hex;
        const char* shown; // "t:text", "n:number", "b:boolean", "-" for not known
    } cases[] = {
        {"=IF(B2>1,A1,B1)", "4401000140" "1e0100" "0d" "4400000040" "4400000140" "42030100", "t:a"},
        {"=IF(B1>1,A1,B1)", "4400000140" "1e0100" "0d" "4400000040" "4400000140" "42030100", "n:0"},
        {"=IF(B1>1,A1)", "4400000140" "1e0100" "0d" "4400000040" "42020100", "b:0"},
        {"=IF(TRUE,A2)", "1d01" "4401000040" "42020100", "t:b"},
        {"=IF(A1=\"A\",1,0)", "4400000040" "17010041" "0b" "1e0100" "1e0000" "42030100", "-"},
        {"=IF(D1,1,0)", "4400000340" "1e0100" "1e0000" "42030100", "-"},
        {"=CHOOSE(2,A1,B1)", "1e0200" "4400000040" "4400000140" "42036400", "n:0"},
        {"=CHOOSE(3,A1,B1)", "1e0300" "4400000040" "4400000140" "42036400", "-"},
        {"=VLOOKUP(C1,A1:B3,2,0)", "4400000240" "2500000200000001c0" "1e0200" "1e0000" "42046600", "n:5"},
        {"=VLOOKUP(C1,A1:B3,2,FALSE)", "4400000240" "2500000200000001c0" "1e0200" "1d00" "42046600", "n:5"},
        {"=VLOOKUP(C1,A1:B3,2)", "4400000240" "2500000200000001c0" "1e0200" "42036600", "-"},
        {"=VLOOKUP(C1,A1:B3,2,1)", "4400000240" "2500000200000001c0" "1e0200" "1e0100" "42046600", "-"},
        {"=VLOOKUP(\"b*\",A1:B3,2,0)", "170200622a" "2500000200000001c0" "1e0200" "1e0000" "42046600", "-"},
        {"=VLOOKUP(C1,A1:B5,2,0)", "4400000240" "2500000400000001c0" "1e0200" "1e0000" "42046600", "-"},
        {"=VLOOKUP(D1,A1:B3,2,0)", "4400000340" "2500000200000001c0" "1e0200" "1e0000" "42046600", "-"},
        {"=HLOOKUP(5,B1:B3,1,0)", "1e0500" "2500000200010001c0" "1e0100" "1e0000" "42046500", "-"},
        {"=INDEX(A1:B3,MATCH(C1,A1:A3,0),2)",
         "2500000200000001c0" "4400000240" "2500000200000000c0" "1e0000" "42034000" "1e0200" "42031d00", "n:5"},
        {"=INDEX(A1:A3,3)", "2500000200000000c0" "1e0300" "42021d00", "t:c"},
        {"=INDEX(A1:B3,0,2)", "2500000200000001c0" "1e0000" "1e0200" "42031d00", "-"},
        {"=IFERROR(A1,0)", "2301000000" "4400000040" "1e0000" "4203ff00", "t:a"},
        {"=IFERROR(#N/A,B1)", "2301000000" "1c2a" "4400000140" "4203ff00", "n:0"},
        {"=IF(B1=\"\",1,0)", "4400000140" "170000" "0b" "1e0100" "1e0000" "42030100", "n:0"},
        {"=IF(E1=\"\",1,0)", "4400000440" "170000" "0b" "1e0100" "1e0000" "42030100", "n:1"},
        {"=IFERROR(1/B1,A1)", "2301000000" "1e0100" "4400000140" "06" "4400000040" "4203ff00", "t:a"},
        {"=CHOOSE(B2-4,A1,B1)", "4401000140" "1e0400" "04" "4400000040" "4400000140" "42036400", "t:a"},
        {"=AND(B2>0,A1)", "4401000140" "1e0000" "0d" "4400000040" "42022400", "b:1"},
        {"=SUM(B1:B3)", "250000020001c001c0" "42010400", "n:12"},
        {"=IF(TRUE()=1,1,0)", "412200" "1e0100" "0b" "1e0100" "1e0000" "42030100", "-"},
        {"=ISNUMBER(TRUE())", "412200" "418000", "-"},
        {"=0.1+0.2-0.3", "1f9a9999999999b93f" "1f9a9999999999c93f" "03" "1f333333333333d33f" "04", "-"},
    };
    CGridCells cells;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const CXlsFormulaKinds::Value v = CXlsFormulaKinds::Walk(QByteArray::fromHex(c.hex), 3, 9, 9, false, cells).value;
        QString shown = QStringLiteral("-");
        if (v.type == CXlsFormulaKinds::Value::kText)
            shown = QStringLiteral("t:") + v.text;
        else if (v.type == CXlsFormulaKinds::Value::kNumber || v.type == CXlsFormulaKinds::Value::kBoolean)
            shown = QString(v.type == CXlsFormulaKinds::Value::kNumber ? u'n' : u'b') + u':' + QString::number(v.number);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
    // Case (fully: ᾈ as ἀι), width and kana fold together; other texts stay apart.
    EXPECT_EQ(CXlsFormulaKinds::LookupFold(QStringLiteral("Ａbc")), CXlsFormulaKinds::LookupFold(QStringLiteral("abC")));
    EXPECT_EQ(CXlsFormulaKinds::LookupFold(QStringLiteral("ᾈ")), CXlsFormulaKinds::LookupFold(QStringLiteral("ἀι")));
    EXPECT_EQ(CXlsFormulaKinds::LookupFold(QStringLiteral("ぺん")), CXlsFormulaKinds::LookupFold(QStringLiteral("ペン")));
    EXPECT_NE(CXlsFormulaKinds::LookupFold(QStringLiteral("ペン")), CXlsFormulaKinds::LookupFold(QStringLiteral("ペン2")));
}

// Tokens as a spreadsheet writes them, walked for what they can show: plain references (also
// through parentheses, a unary plus, a defined name, and a shared formula's relative offsets),
// operators, IF with and without its else, lookups over a range (the column or row a constant
// index picks), a SUM attribute, and what makes a formula anything: an unknown function, an
// add-in, operands that do not fit, a cut token.
TEST(XlsFormulaKinds, WhatTokensCanShow)
{
    constexpr quint8 N = CXlsFormulaKinds::kNumber, T = CXlsFormulaKinds::kText, A = CXlsFormulaKinds::kAny;
    const struct {
        const char* formula;
        const char* hex;
        quint8 kinds;
        int plainRow = -1, plainColumn = -1, plainSheet = 3; // the plain reference's cell
    } cases[] = {
        {"=B1", "4400000140", T, 0, 1},
        {"=(B1)", "440000014015", T, 0, 1},
        {"=+A1", "4400000040" "12", N, 0, 0},
        {"=Name1", "4301000000", N, 2, 3, 7},
        {"shared =C(row-1) at F6", "4cffff01c0", N, 4, 6},
        {"=B1&\"x\"", "440000014017010078" "08", T},
        {"=IF(A1,1,\"x\")", "4400000040" "1e0100" "17010078" "42030100", quint8(N | T)},
        {"=IF(A1,B1)", "4400000040" "4400000140" "42020100", quint8(N | T)},
        {"=VLOOKUP(1,B1:C3,2)", "1e0100" "2500000200010002c0" "1e0200" "42036600", N},
        {"=VLOOKUP(1,A1:C3,2.0)", "1e0100" "2500000200000002c0" "1f0000000000000040" "42036600", T},
        {"=VLOOKUP(1,A1:C3,4)", "1e0100" "2500000200000002c0" "1e0400" "42036600", quint8(N | T)},
        {"=VLOOKUP(1,A1:C3,A1)", "1e0100" "2500000200000002c0" "4400000000" "42036600", quint8(N | T)},
        {"=HLOOKUP(1,A1:C3,3)", "1e0100" "2500000200000002c0" "1e0300" "42036500", quint8(N | T)},
        {"=SUM(C1:C3) as an attribute", "2500000200020002c0" "19100000", N},
        {"=B1*2", "4400000140" "1e0200" "05", N},
        {"=OFFSET(B1,1,0)", "4400000140" "1e0100" "1e0000" "42034e00", A},
        {"=TODAY()", "214a00", N},
        {"an unknown function", "1e0100" "413500", A},
        {"an add-in", "39000001000000" "4201ff00", A},
        {"an operator without operands", "08", A},
        {"two values left", "1e0100" "1e0200", A},
        {"a number cut short", "1f000000", A},
        {"an unknown token", "18", A},
    };
    CFakeCells cells;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const QByteArray tokens = QByteArray::fromHex(c.hex);
        const bool shared = QByteArrayView(c.formula).startsWith("shared");
        const CXlsFormulaKinds::Result r = CXlsFormulaKinds::Walk(tokens, 3, 5, 5, shared, cells);
        EXPECT_EQ(r.kinds, c.kinds);
        EXPECT_EQ(r.plain, c.plainRow >= 0);
        if (r.plain && c.plainRow >= 0) {
            EXPECT_EQ(r.target.sheet, c.plainSheet);
            EXPECT_EQ(r.target.row1, c.plainRow);
            EXPECT_EQ(r.target.column1, c.plainColumn);
        }
    }
    // A cell the workbook cannot answer for yet stops the walk.
    cells.defer = true;
    EXPECT_EQ(CXlsFormulaKinds::Walk(QByteArray::fromHex("4400000140"), 3, 0, 0, false, cells).kinds,
              CXlsFormulaKinds::kDeferred);
}
