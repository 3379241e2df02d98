#pragma once
// Before an RTG job's database is loaded: the record that should hold the column names must name
// every column, each name once; otherwise the database is taken as having no title record.
#include "model/M010101_OrgDBRecord.h"

class CM010101_Order;

class CE01_CheckRTGDB {
public:
    // recordNo: the 1-based number, among the non-empty records, of the record to check.
    CE01_CheckRTGDB(CM010101_Order* order, int recordNo);
    virtual ~CE01_CheckRTGDB();
    CE01_CheckRTGDB(const CE01_CheckRTGDB&) = delete;
    CE01_CheckRTGDB& operator=(const CE01_CheckRTGDB&) = delete;

    // Reads the record and switches the title record off (in the input file and its database
    // element) when a name is empty or repeated. 0, also when it switched; 1 when the file cannot
    // be read (after the reader's message).
    int ExecProc();
    // The record read; null when the file has fewer records.
    CM010101_OrgDBRecord GetRecord() const
    {
        return m_record.RowCount() > 0 ? CM010101_OrgDBRecord(&m_record, 0) : CM010101_OrgDBRecord();
    }

private:
    int ReadRecord();

    CM010101_Order* m_pOrder;
    int m_nRecordNo;
    CM010101_FieldStore m_record; // the record read, as its only row
};
