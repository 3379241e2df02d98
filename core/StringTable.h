#pragma once
// The program's string table: message texts and captions by id.
#include <QString>

class CStringTable {
public:
    // The text of the id, or an empty string when the table has none.
    static QString Load(int id);
    static bool Has(int id);
    // Every text of the table, messages and captions alike.
    static QList<QString> Texts();
    // Ids given twice with different texts (the table's own consistency check).
    static QList<int> Conflicts();
};
