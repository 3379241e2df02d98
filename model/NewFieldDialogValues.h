#pragma once
// The values of the column-processing dialog that a processed column takes over on OK: name,
// joining, input columns, selection, tables, prefix and suffix. The dialog holds this struct.
#include "model/M040202_StringSelection.h"
#include "model/M040204_AdditionalWord.h"
#include "model/M04020301_File.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct CNewFieldDialogValues {
    QString name;
    int num = 0;
    QString delimiter2join;
    short wDelimiter = 0;
    QStringList inFields; // in joining order
    CStringSelectionValues selection;
    std::vector<std::unique_ptr<CM04020301_File>> tables; // in the order they are applied
    CAdditionalWordValues words;
};
