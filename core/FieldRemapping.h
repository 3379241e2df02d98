#pragma once
// The pairing of the columns a style sheet uses with the columns of a file whose layout changed,
// without any widget: the remapping dialog edits it and scripted answers set it directly.
// Rows are the used definitions, those without a column of the same name first; each row is
// assigned a column of the file or none.
#include "core/FieldRemapService.h"

#include <QList>
#include <QString>

class CFieldRemapping {
public:
    // The rows and their first assignment by equal name. The request must outlive this object.
    explicit CFieldRemapping(const SFieldRemapRequest& request);

    int GetRowCount() const { return int(m_aRow.size()); }
    const CM010201_Order& GetRow(int row) const { return *m_aRow.at(row); }
    // The 0-based column of the file assigned to the row, -1 for none.
    int GetAssignment(int row) const { return m_aAssignment.at(row); }
    void SetAssignment(int row, int column) { m_aAssignment[row] = column; }
    int GetUnassignedCount() const { return int(m_aAssignment.count(-1)); }
    // The first column of the file with exactly this name, -1 when none has it.
    int FindColumn(const QString& name) const { return int(m_request.titleNames.indexOf(name)); }

    // The results of a confirmed pairing (result OK): one new definition per column of the file,
    // carrying the use order and typesetting orders of the first row assigned to it, with the
    // orders then numbered without gaps; and each row's old name with its new name ("●" and the
    // old name for a row without a column).
    SFieldRemapAnswer BuildAnswer() const;

private:
    const SFieldRemapRequest& m_request;
    QList<const CM010201_Order*> m_aRow;
    QList<int> m_aAssignment;
};
