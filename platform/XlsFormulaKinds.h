#pragma once
// What a legacy workbook's formula (its parsed tokens, BIFF8) can show, found without calculating
// it: a number (booleans and empty cells too, which a stored result keeps as numbers), a text, or
// anything. The tokens are walked in their order as a calculator takes them, each operand standing
// for the kinds of value it may hold: a constant for its own kind, a reference for what its cells
// show (asked of the workbook), an operator or a function for what it makes of its arguments.
// IF and CHOOSE show what their results may be; VLOOKUP and HLOOKUP what a cell of the column or
// row that their constant index picks may be (of their range where the index is no constant);
// LOOKUP, INDEX, TRANSPOSE and DGET what a cell of their range may be; the text functions and `&` a text; OFFSET, INDIRECT,
// CELL, INFO, HYPERLINK, GETPIVOTDATA, RTD, add-in functions and every function or token the walk
// does not know anything. Tokens that do not fit together make the formula anything.
// A formula that is one reference to one cell (also through parentheses, a unary plus or a
// defined name) is a plain reference: it shows what that cell shows, and the cell is named.
#include <QByteArrayView>
#include <QtGlobal>

class CXlsFormulaKinds {
public:
    enum Kind : quint8 { kNumber = 1, kText = 2, kAny = 4, kDeferred = 8 };
    // Cells of one sheet (its index in the workbook), rows and columns 0-based and inclusive.
    struct Area {
        int sheet = -1;
        int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    };
    // What the walk asks of the workbook.
    class Cells {
    public:
        virtual ~Cells() = default;
        // The kinds the cells of the area show (an empty cell as a number); kDeferred stops the walk.
        virtual quint8 KindsIn(const Area& area) = 0;
        // The sheet an EXTERNSHEET entry names; -1 for another workbook, several sheets or none.
        virtual int ExternSheet(int index) const = 0;
        // The tokens of a defined name (1-based, in the order of the NAME records); empty for none.
        virtual QByteArrayView NameTokens(int index) const = 0;
        // Each area the formula names, as the walk meets it; one of another workbook or of several
        // sheets with sheet -1.
        virtual void Named(const Area& /*area*/) {}
    };
    struct Result {
        quint8 kinds = kAny;
        bool plain = false; // a plain reference to the cell target.row1, target.column1
        Area target;
        // Every token was walked, and none calls a function that a spreadsheet calculates again
        // whenever it loads the workbook (OFFSET, INDIRECT, CELL, INFO, HYPERLINK, RAND, NOW,
        // TODAY, an add-in's) or a defined name that is no plain reference, which may call one.
        bool steady = false;
    };

    // The formula of the cell (row, column) of `sheet`. `relative`: the tokens are a shared
    // formula's, whose relative references count from that cell.
    static Result Walk(QByteArrayView tokens, int sheet, int row, int column, bool relative, Cells& cells);
};
