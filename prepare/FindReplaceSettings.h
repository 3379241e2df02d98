#pragma once
// The replace dialog's settings that a find-and-replace engine is built from: the pairs in use,
// in pair order, each in stored form and the find text also as shown, the range and direction.
#include <QString>
#include <vector>

struct CFindReplacePair {
    QString findStored;
    QString replaceStored;
    QString findShown;
};

struct CFindReplaceSettings {
    std::vector<CFindReplacePair> pairs; // only the pairs whose use box is ticked
    short range = 1;                     // 1 all statements, wrapping; 2 from the current one on; 3 current only
    bool down = true;
};
