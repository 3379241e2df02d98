#pragma once
// What the single-column test panes need of the column-processing dialog that stacks them: the
// test data it has chosen (0 sample, 1 original, 2 typed), the name of the column being edited,
// and the test itself.
#include <QString>

class CTestOneFieldOwner {
public:
    virtual ~CTestOneFieldOwner() = default;
    virtual short GetTestDB() const = 0;
    virtual QString GetTestFieldName() const = 0;
    // Runs the test with the settings being edited and shows its results; it shows its own
    // messages. A CColumnTestStep::Result.
    virtual int ExecTestOneField() = 0;
};
