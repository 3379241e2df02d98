#pragma once
// Maps old column names to new ones when columns are renamed. The column rename of the
// preparation engine implements it; every element that names columns takes it in UpdateFieldName.
#include <QString>

class CM0200_FieldRenamer {
public:
    virtual ~CM0200_FieldRenamer() = default;
    // The new name of the column, or the name unchanged when it is not renamed.
    virtual QString GetNewName(const QString& name) const = 0;
};
