#pragma once
// The values of the conversion-table file dialog (RDB-form tables) that a table reference takes
// over when the dialog closes with OK. The dialog holds this struct; the model reads only it.
#include <QString>

struct CConvTableDialogValues {
    QString fname;          // path of the table file
    QString sheet;          // sheet of a workbook
    short encoding = 0;     // encoding code of the delimited text reader
    short rdb = 1;          // 1: a plain table of columns
    short format = 1;       // 0 workbook sheet, 1 TAB-separated, 2 comma-separated
    int searchField = 1;    // 1-based column of the search strings
    int replaceField = 2;   // 1-based column of the replacements
    int firstRecord = 0;    // first record used
};
