#pragma once
// The sample database: for every column the value with the fewest characters, one of typical
// length and the one with the most, over every record of every input file. The three values of
// each column become the style sheet's minimum, average and maximum sample records. While it works
// it writes the character-count distribution table (how many records of each column have each
// count, and which ones).
#include "model/M010101_RecordList.h"
#include "prepare/E11_SampleDBData.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CKSX;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM0103_SampleDB;
class CM0107_InField;
class CM0108_Ave;
class CM0902_FrequencyTable;
class CUtf16TextFile;

class CE11_SampleDBData;

class CE11_CreateSampleDB {
public:
    // Takes the elements of the current document (or of `doc`) and its working list.
    explicit CE11_CreateSampleDB(CKSX* doc = nullptr);
    virtual ~CE11_CreateSampleDB();
    CE11_CreateSampleDB(const CE11_CreateSampleDB&) = delete;
    CE11_CreateSampleDB& operator=(const CE11_CreateSampleDB&) = delete;

    // 0 success; 1 when the distribution table cannot be written ("[ERROR]" naming it; the sample
    // records keep their contents).
    int ExecProc();

    // After success: the chosen values by 0-based field-format position ("" for unused columns).
    const QStringList& GetMinValues() const { return m_aMinData; }
    const QStringList& GetAveValues() const { return m_aAveData; }
    const QStringList& GetMaxValues() const { return m_aMaxData; }

    QString GetMinData() const;
    QString GetMaxData() const;
    QString GetMedData() const;
    QString GetAveData() const;
    QString GetModeData() const;

    // The groups of the column last built, ascending by count.
    const std::vector<std::unique_ptr<CE11_SampleDBData>>& GetGroups() const { return m_aGroups; }
    // Builds the groups of column `column` (0-based field-format position).
    void CreateGroups(int column);

    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0103_SampleDB* m_pSampleDB = nullptr;
    CM0107_InField* m_pInField = nullptr;
    CM0108_Ave* m_pAve = nullptr;
    CM0902_FrequencyTable* m_pFrequencyTable = nullptr;

private:
    // The group nearest to `target`, walking ascending counts; on a tie the smaller count.
    const CE11_SampleDBData* Nearest(float target) const;
    void WriteLine(const QString& line);
    void WriteDistribution(int column);
    void AppendLabel(QString& out, int index) const;
    void StoreSampleRecords();

    CM010101_RecordList m_aRecords;
    std::vector<int> m_aFileStart; // working-list index of each input file's first record
    std::unique_ptr<CUtf16TextFile> m_pOutput;
    std::vector<std::unique_ptr<CE11_SampleDBData>> m_aGroups;
    QStringList m_aMinData, m_aAveData, m_aMaxData;
    QString m_strReturn; // the line-break substitute, for first values in the table
    int m_nLineNo = 0;
    bool m_bIncludeEmpty = false;
    bool m_bCountTags = true;
};
