#pragma once
// The run settings of an opened style sheet that an automatic run checks before it starts
// (input files, the three batch outputs and the template).
#include <QString>

struct SAutoRunParameters {
    int nInputFiles = 0;
    bool bOutputTable = false;
    QString strOutputTableFile;
    bool bOutputText = false;
    QString strOutputTextFile;
    bool bOutputDoc = false;
    QString strOutputDocFile;
    QString strTemplateFile;
    QString strTemplateSection;
};
