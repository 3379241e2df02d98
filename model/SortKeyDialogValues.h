#pragma once
// The values of the sort-key dialog that a key takes over on OK: the column, the direction and
// the key's conversion tables in the dialog's order. The dialog holds this struct.
#include "model/M030101_ConversionTable.h"

#include <QString>
#include <memory>
#include <vector>

struct CSortKeyDialogValues {
    QString name;      // the DB column
    short order = 0;   // 0 ascending, 1 descending
    std::vector<std::unique_ptr<CM030101_ConversionTable>> tables;
};
