#pragma once
// The run settings of an opened style sheet that an automatic run checks before it starts
// (input files, the three batch outputs, the template and the intermediate files).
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
    // The intermediate files after row extraction, sorting and column processing (by kind).
    bool bIntermediate[3] = {};
    QString strIntermediateFile[3];
};
