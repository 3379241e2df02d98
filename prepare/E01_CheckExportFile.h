#pragma once
// Checks, before a run, that the files the run will write can be created.
#include <QString>

class CE01_CheckExportFile {
public:
    // An empty path passes; otherwise the file is created (an old one truncated) and closed.
    // A file that cannot be created shows message 276 with the path and gives 1.
    int CheckFile(const QString& path);
    // Every output of the coming batch run; 0 when all can be written.
    int CheckExecution();
};
