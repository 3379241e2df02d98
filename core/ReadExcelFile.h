#pragma once
// One sheet of a workbook as records: ExportExcelSheet writes the sheet into a work file
// (UTF-16LE with FF FE, TAB-separated, cells with a TAB, line break or double quote quoted),
// then OpenFile, ReadFile and ReadRecord read it back like the delimited text reader.
// The work file is made new by the reader (CWorkFile: never through a link or over a file at its
// name) and read back from the file so made; it goes with the reader, and with a terminating
// signal before.
#include "platform/WorkFile.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

class CReadExcelFile {
public:
    CReadExcelFile(const QString& bookPath, const QString& sheetName, const QString& workPath);
    virtual ~CReadExcelFile();
    CReadExcelFile(const CReadExcelFile&) = delete;
    CReadExcelFile& operator=(const CReadExcelFile&) = delete;

    // The work file for this process: the configured name with the process id added, same folder.
    static QString MakeWorkFilePath(const QString& configuredPath);

    // 0 success, 1 failure; IsSheetMissing tells a readable workbook without the sheet (the caller's
    // to report) from an unreadable one (reported here, and the message that names the cause).
    int ExportExcelSheet();
    bool IsSheetMissing() const { return m_bSheetMissing; }

    int OpenFile();   // 0 success, 1 failure
    int ReadFile();   // 0 success, 1 failure
    int ReadRecord(); // 0 success, 1 format error (fields cleared, position kept)
    // A field of the current record; an index outside 0 .. count - 1 throws std::invalid_argument.
    QString GetField(int index) const;
    int GetFieldCount() const { return int(m_aryFields.size()); }
    bool IsEndOfText() const { return m_bEndOfText; }

private:
    void EndRecordAt(qsizetype i);

    QString m_strBookPath;
    QString m_strSheetName;
    QString m_strWorkPath;
    bool m_bSheetMissing = false;
    CWorkFile m_work;        // made by ExportExcelSheet
    bool m_bExported = false; // ExportExcelSheet was called: only m_work is read
    std::unique_ptr<QFile> m_pFile;
    QStringList m_aryFields;
    QString m_strText;
    qsizetype m_nPos = 0;
    bool m_bOpen = false;
    bool m_bEndOfText = false;
};
