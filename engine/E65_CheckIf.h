#pragma once
// Evaluates a list of conditions for one record (row extraction and the procedure flow).
#include <QString>
#include <vector>

class CE62_SelectRecord;
class CE64_NewDataRecord;
class CE65_StyleProc;
class CM0200_FieldItem;
class CM010101_DBRecord;
class CM02_RecordSelection;
class CM0701_If;

class CE65_CheckIf {
public:
    // Row extraction: recNo is the record's position in the input list from 1, lastRecNo its length.
    CE65_CheckIf(CE62_SelectRecord* selectRecord, CM02_RecordSelection* recordSelection, int recNo,
                 int lastRecNo);
    // Procedure flow: the record context of the style processing and an if definition.
    CE65_CheckIf(CE65_StyleProc* styleProc, CM0701_If* ifDefinition);
    virtual ~CE65_CheckIf();

    // An empty list gives false for both.
    bool CheckAnd();
    bool CheckOr();

    std::vector<CM0200_FieldItem*> m_aFieldItems; // not owned
    CM010101_DBRecord* m_pPrevRecord = nullptr;
    CM010101_DBRecord* m_pCurRecord = nullptr;
    CM010101_DBRecord* m_pNextRecord = nullptr;
    CE64_NewDataRecord* m_pPrevNewRecord = nullptr;
    CE64_NewDataRecord* m_pCurNewRecord = nullptr;
    CE64_NewDataRecord* m_pNextNewRecord = nullptr;
    int m_nRecNo = 0;
    int m_nLastRecNo = 0;
};
