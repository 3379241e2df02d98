#pragma once
// One input file of the input databases: element "order" of "org_db". LoadFile reads the file
// into a title row and data rows, kept in stores of the file (no object per record): the data
// rows' values lie in the decoded text of the file, kept as read. Its records are views of them.
#include "model/M00_KSXElement.h"
#include "model/M010101_FieldStore.h"
#include "model/M010101_OrgDBRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class CM0101_OrgDB;
class CXmlElement;

class CM010101_Order : public CM00_KSXElement {
public:
    enum Format : short { kExcel = 0, kTab = 1, kComma = 2, kOther = 3 };
    enum LoadMode { kOpening = 0, kReloading = 1 };

    // Takes format, delimiter text, title_rec and first_rec from the element (when given).
    explicit CM010101_Order(CM0101_OrgDB* owner);
    CM010101_Order(CM0101_OrgDB* owner, const QString& fname, const QString& sheet, short encoding, short format,
                   const QString& delimiter, int titleRec, int firstRec, bool skipEncodingCheck);
    ~CM010101_Order() override;
    CM010101_Order(const CM010101_Order&) = delete;
    CM010101_Order& operator=(const CM010101_Order&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Reads the file unless its last-write time is the one of the last read. 0 success or
    // unchanged, 1 failure (after its message).
    int LoadFile(int mode);

    QString GetFName() const { return m_strFName; }
    QString GetSheet() const { return m_strSheet; }
    // The file as messages name it: the path, or path and sheet joined by a full-width colon.
    QString GetLabel() const;
    bool IsExcel() const { return m_nFormat == kExcel; }
    // Forgets the last-write time, so the next LoadFile reads the file again.
    void ClearStamp() { m_aStamp.fill(0); }
    // The title record; null when the file has none.
    CM010101_OrgDBRecord GetTitleRecord() const
    {
        return m_titleStore.RowCount() > 0 ? CM010101_OrgDBRecord(&m_titleStore, 0) : CM010101_OrgDBRecord();
    }
    // The data records in file order: record i (from 0) has the record number i + 1. They stay
    // valid until the file is read again.
    int GetRecordCount() const { return int(m_store.RowCount()); }
    CM010101_OrgDBRecord GetRecord(int i) const { return CM010101_OrgDBRecord(&m_store, std::uint32_t(i)); }
    const CM010101_FieldStore& GetStore() const { return m_store; }
    int GetColumnCount() const { return m_nColumnCount; }
    // Appends a data record holding copies of `values` (a file built in memory).
    CM010101_OrgDBRecord AddRecord(const QStringList& values);
    // Makes the title record one holding copies of `values`.
    CM010101_OrgDBRecord SetTitleRecord(const QStringList& values);

    // The names of the encoding codes 0 .. 6 as the style sheet writes them (empty: no name).
    static const QList<QString>& EncodingNames();

    CM0101_OrgDB* m_pOwner;
    int m_nNum = 0;
    QString m_strFName;
    QString m_strSheet;
    short m_nEncoding = 0;
    int m_nSizeKB = 0;
    QString m_strLastWrite;
    short m_nFormat = kTab;
    QString m_strDelimiter;
    int m_nTitleRec = 1;
    int m_nFirstRec = 2;
    int m_nColumnCount = -1;
    std::array<short, 6> m_aStamp{}; // year, month, day, hour, minute, second (local); all 0: never read
    bool m_bSkipEncodingCheck = false;

private:
    void ClearRecords();
    bool TakeStamp(); // true when the last-write time changed
    int ReadDelimited();
    int ReadExcel(int mode);
    template <typename Reader>
    int ReadRecords(Reader& reader, const QString& sharedText, int lineCount);
    void ReportMissing(int mode) const;
    QString Delimiter() const;
    QString LineBreakText() const;

    CM010101_FieldStore m_store{CM010101_DBRecord::kOrgDB, this, 1};     // the data rows
    CM010101_FieldStore m_titleStore{CM010101_DBRecord::kOrgDB, this, 0}; // the title row, if any
};
