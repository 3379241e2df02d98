#pragma once
// What a click on a column reference in the statement view opens: for an input column, the
// column-processing dialog for a new processed column preset with that column (after OK the new
// column is appended and the reference now names it); otherwise, or when that was cancelled, the
// dialog for the processed column of that name (the last one), its name fixed. True when a dialog
// ended with OK and the style sheet's processed columns changed.
#include <QString>

class CKSX;
class CV52_FormView;

class CStatementColumnLauncher {
public:
    static bool Launch(CKSX& document, CV52_FormView& view, const QString& name);
};
