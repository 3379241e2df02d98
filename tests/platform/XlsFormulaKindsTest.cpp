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
} // namespace

// Tokens as a spreadsheet writes them, walked for what they can show: plain references (also
// through parentheses, a unary plus, a defined name, and a shared formula's relative offsets),
// operators, IF with and without its else, lookups over a range (the column or row a constant
// index picks), a SUM attribute, and what makes a formula anything: an unknown function, an
// add-in, operands that do not fit, a cut token. A formula is steady where it calls nothing
// calculated on every load.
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
        const QByteArrayView f(c.formula);
        EXPECT_EQ(r.steady, c.kinds != A && !f.contains("TODAY"));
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
