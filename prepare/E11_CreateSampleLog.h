#pragma once
// The short result file of the sample creation: the input files with their record and byte
// totals, the sample text file, the records it was made from and its size. The completion
// report reads the totals and opens the file.
#include <QString>
#include <QStringList>

class CKSX;
class CM0101_OrgDB;
class CM0105_SampleRecord;
class CM0905_SampleText;
class CE11_UseRecord;

class CE11_CreateSampleLog {
public:
    explicit CE11_CreateSampleLog(const CE11_UseRecord* useRecord, CKSX* doc = nullptr);
    virtual ~CE11_CreateSampleLog() = default;

    // 0 success; 1 on a file error ("[ERROR]" naming the file; the totals so far remain).
    int ExecProc();

    qint64 GetInputRecordTotal() const { return m_nInputRecordTotal; }
    qint64 GetInputSizeTotal() const { return m_nInputSizeTotal; }
    qint64 GetOutputRecordCount() const { return m_nOutputRecordCount; }
    qint64 GetOutputSize() const { return m_nOutputSize; }
    QString GetLogPath() const { return m_strLogPath; }

    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0105_SampleRecord* m_pSampleRecord = nullptr;
    CM0905_SampleText* m_pSampleText = nullptr;

private:
    int Fail(const QString& path);

    const CE11_UseRecord* m_pUseRecord;
    QString m_strLogPath;
    QStringList m_aInputFiles;
    qint64 m_nInputRecordTotal = 0;
    qint64 m_nInputSizeTotal = 0;
    qint64 m_nOutputRecordCount = 0;
    qint64 m_nOutputSize = 0;
};
