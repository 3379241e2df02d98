#pragma once
// Before a command writes files: every file it is going to write must be writable, so that a
// read-only folder, a missing folder or a directory in the way is reported before any work is
// done. Each check tests its command's files in a fixed order and stops at the first that fails.
// A run asks once it holds the locks of its files (CRunLocks), so that no other run writes one of
// them while it is tried.
#include <QString>
#include <functional>

class CKSX;
class CZWTINI;

class CE01_CheckExportFile {
public:
    CE01_CheckExportFile() = default;
    virtual ~CE01_CheckExportFile() = default;

    // An empty path passes. Otherwise the file must be writable: an existing file is opened for
    // writing without being truncated, a missing one is created and removed again, so the check
    // leaves the disk as it was. Only the file the check made is removed: where another writer has
    // put its own file at the name meanwhile, that file stays; where one appears between the two
    // tries, it is the one tried. A file that fails shows message 276 with its path and the
    // system's reason, and gives 1.
    int CheckFile(const QString& path);
    // An intermediate file that is on (kind 0 after row extraction, 1 after sorting, 2 after
    // column processing) needs a name: without one, message 1025 naming the step, and 1.
    static int CheckIntermediateName(short kind, const QString& fname);

    int CheckCreateSample();    // sample text, distribution table, sample log
    int CheckAutoCreateKSX();   // tagged text exported for the automatic style statements
    // An intermediate file that is on is checked for its name, then for writing.
    int CheckTestExecution();   // column-processing intermediate file (if on), test tagged text
    int CheckExecution();       // every output of a batch run (the document only in automatic mode)
    int CheckConvertRTG2KSX();  // RTG result logs (open style sheet's, settings'), converted style sheet
    int CheckBackup();          // file collection result log

    // A file name of a setting as a path to open: "\" separators become "/", and a relative name
    // is taken from the program folder.
    static QString ResolvePath(const QString& path);

    // Seam for tests: `act` runs with the file's path when a check has made a file at a new name
    // and is about to remove it (as a run preempted there); an empty one switches it off.
    static void BeforeProbeRemoves(std::function<void(const QString&)> act);

private:
    static CKSX* Document();
    static const CZWTINI* Settings();
};
