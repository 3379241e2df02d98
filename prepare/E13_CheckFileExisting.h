#pragma once
// Checks that every file the current document references exists.
class CE13_CheckFileExisting {
public:
    CE13_CheckFileExisting();
    virtual ~CE13_CheckFileExisting();
    // 0 when the document may be used, nonzero when it may not.
    int ExecProc();
};
