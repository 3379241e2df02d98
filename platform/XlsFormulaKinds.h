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
// Where the walk can tell, it also works out the value the formula shows from its constants and
// the cells it reads, as every spreadsheet works it out (where two of them differ, as on a boolean
// compared with its own 0 or 1 or with a larger number, the value is not known): IF and IFERROR on a known condition, CHOOSE on
// a known index, AND, OR, NOT, TRUE and FALSE, ISNUMBER, ISTEXT, ISBLANK and ISERROR, VALUE of a
// whole number's digits, + - * / and SUM of known values (a division by 0 is #DIV/0!),
// comparisons of known values (a number is never equal to a text and comes before it; an empty
// cell equals ""), and VLOOKUP, HLOOKUP and MATCH with an exact match that the first cell of
// their first column or row that can match settles, INDEX at a known row and column. Anything
// else, a lookup key a spreadsheet may take as a pattern among them, leaves the value unknown;
// where IF, IFERROR or CHOOSE is known to pick one argument, the formula shows what that argument
// may be.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>

class CXlsFormulaKinds {
public:
    enum Kind : quint8 { kNumber = 1, kText = 2, kAny = 4, kDeferred = 8 };
    // Cells of one sheet (its index in the workbook), rows and columns 0-based and inclusive.
    struct Area {
        int sheet = -1;
        int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    };
    // A value a cell or formula shows; kNone where it is not known.
    struct Value {
        enum Type : quint8 { kNone, kEmpty, kNumber, kText, kBoolean, kError } type = kNone;
        double number = 0; // a number, 0 or 1 for a boolean
        QString text;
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
        // The text of a defined name; a function newer than the file format is written as one
        // ("_xlfn.IFERROR") and called as an add-in's.
        virtual QString NameText(int /*index*/) const { return QString(); }
        // The value one cell shows, asked after KindsIn of that cell; kNone where it is not known.
        virtual Value ValueAt(int /*sheet*/, int /*row*/, int /*column*/) { return Value(); }
        // Hands `take` the value of each cell of the area that is not empty (asked after KindsIn
        // of it); false where one is not known, the area is too large to walk, or `take` says so.
        virtual bool EachValueIn(const Area& /*area*/, const std::function<bool(const Value&)>& /*take*/)
        {
            return false;
        }
        // Where in a one-row or one-column area (asked after KindsIn of it) the first cell lies
        // that an exact-match lookup takes for the key, 0-based: one that equals it, with no cell
        // before it that may (a text that equals it only under some folding, a number, boolean,
        // date or error that may show its text, a cell whose value is not known); -1 where no
        // cell does or the cells do not settle it.
        virtual int MatchIn(const Area& /*line*/, const Value& /*key*/) { return -1; }
    };
    struct Result {
        quint8 kinds = kAny;
        bool plain = false; // a plain reference to the cell target.row1, target.column1
        Area target;
        Value value; // what the formula shows, where the walk could work it out
    };

    // The formula of the cell (row, column) of `sheet`. `relative`: the tokens are a shared
    // formula's, whose relative references count from that cell.
    static Result Walk(QByteArrayView tokens, int sheet, int row, int column, bool relative, Cells& cells);
    // A text as a lookup or a comparison may take it to equal another: with any folding of case
    // (full case folding: ᾈ as ἀι, ß as ss), width and kana a spreadsheet may apply. Texts that
    // differ here are never equal to one; texts that are equal here but differ may be.
    static QString LookupFold(const QString& text);
};
