#pragma once
// Reads a delimited text file record by record. The file, whatever its encoding, is decoded
// into UTF-16 text held in memory; the work file ("CODE_CONVERT" "FNAME", made unique for this
// reader) is made new and empty (CWorkFile: never through a link or over a file at its name), as
// the check that the work folder takes it, and removed once the text is read (or by a terminating
// signal meanwhile). Two grammars: the delimiter "," gives
// comma-separated values with double-quote quoting; any other delimiter string splits lines at
// each of its characters without quoting.
//
// Calling pattern: construct, OpenFile, ReadFile; then while !IsEndOfText(): ReadRecord (stop on
// a nonzero result), skip a record with GetFieldCount() == 0, else use GetField(i).
#include "platform/WorkFile.h"

#include <QFile>
#include <QString>
#include <QStringView>
#include <vector>

class CReadSVFile2 {
public:
    CReadSVFile2(const QString& path, short encoding, const QString& delimiter);
    virtual ~CReadSVFile2();
    CReadSVFile2(const CReadSVFile2&) = delete;
    CReadSVFile2& operator=(const CReadSVFile2&) = delete;

    int OpenFile();    // 0 success, 1 failure (the failure was reported)
    int ReadFile();    // 0 success, 1 failure
    int ReadRecord();  // 0 success, 1 format error of comma-separated text

    // A copy of field `index` of the current record; throws std::out_of_range outside 0..count-1.
    QString GetField(int index) const;
    // The same field without a copy; valid until the next ReadRecord.
    QStringView GetFieldView(int index) const;
    int GetFieldCount() const { return int(m_fields.size()); }
    bool IsEndOfText() const { return m_bEndOfText; }
    // Where the current record begins in the file's text (GetFileTextView).
    qsizetype GetRecordStart() const { return m_nRecordStart; }
    int GetLineCount() const { return m_nLineCount; }
    QString GetFileText() const { return m_text; }
    QStringView GetFileTextView() const { return m_text; }
    bool HasDelimiter() const;

    short GetEncoding() const { return m_nEncoding; }       // the detected code after OpenFile
    QString GetDelimiter() const { return m_strDelimiter; } // after rewriting
    const QString& GetPath() const { return m_strPath; }
    // The name messages give the file, when the path read is a working copy of it.
    void SetShownPath(const QString& path) { m_strShownPath = path; }
    QString GetShownPath() const { return m_strShownPath.isEmpty() ? m_strPath : m_strShownPath; }
    QString GetWorkFilePath() const { return m_strWorkPath; } // the name it was made under

protected:
    int Convert2UnicodeFile();

private:
    // A field: a slice of the text, or of the scratch buffer when quote pairs were undone.
    struct Field {
        qsizetype offset;
        qsizetype length;
        bool scratch;
    };
    void ReadDelimitedRecord();
    int ReadCommaRecord();
    int FindCommaRecord(qsizetype& end, qsizetype& next) const;
    void SplitCommaRecord(qsizetype begin, qsizetype end);
    void ReportFormatError() const;
    void RemoveWorkFile();

    QString m_strPath;
    QString m_strShownPath;
    short m_nEncoding;
    QString m_strDelimiter;
    QString m_delimiterSet;        // distinct delimiter characters in order of first appearance
    QString m_strWorkPath;
    CWorkFile m_work;
    bool m_bOpen = false;
    QString m_text;                // the text read
    qsizetype m_nPos = 0;
    qsizetype m_nRecordStart = 0;
    int m_nLineCount = 0;
    bool m_bEndOfText = false;
    std::vector<Field> m_fields;
    QString m_scratch;
};
