#pragma once
// The sample tagged text: one block per sample record (minimum, average, maximum, as switched on)
// and per record the user named, each a record tag line and one field tag line per column of the
// typesetting sequence. The layout application imports it into the sample document.
#include "model/M010101_RecordList.h"

#include <QList>
#include <QString>
#include <vector>

class CKSX;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM0105_SampleRecord;
class CM0905_SampleText;
class CM010201_Order;
class CE11_CreateSampleDB;
class CE11_UseRecord;
class CUtf16TextFile;
class CZWTINI;

class CE11_CreateLayoutFile {
public:
    // Takes the settings and the elements of the current document (or of `doc`).
    CE11_CreateLayoutFile(const CE11_CreateSampleDB* sampleDB, const CE11_UseRecord* useRecord, CKSX* doc = nullptr);
    virtual ~CE11_CreateLayoutFile();
    CE11_CreateLayoutFile(const CE11_CreateLayoutFile&) = delete;
    CE11_CreateLayoutFile& operator=(const CE11_CreateLayoutFile&) = delete;

    // 0 success; 1 when the file cannot be created or written ("[ERROR]" naming it).
    int ExecProc();

    const CZWTINI* m_pINI = nullptr;
    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0105_SampleRecord* m_pSampleRecord = nullptr;
    CM0905_SampleText* m_pSampleText = nullptr;
    QList<CM010201_Order*> m_aLayoutOrder;

private:
    void WriteBlock(CUtf16TextFile& file, const QString& label, const QStringList* sampleValues,
                    const CM010101_OrgDBRecord& record) const;

    CM010101_RecordList m_aRecords;
    const CE11_CreateSampleDB* m_pCreateSampleDB;
    const CE11_UseRecord* m_pUseRecord;
    QString m_strRecordTag; // first and second part, unescaped
    QString m_strFieldTag;
    QString m_strRcNo, m_strFieldName, m_strFieldData;
};
