#pragma once
// Element "sample_db": the minimum, average and maximum sample records kept in the style sheet,
// and the four sample rows (title, minimum, average, maximum) built from them or from a sample
// database file (UTF-16LE, TAB-separated) before each use. A failed check leaves all rows empty.
#include "model/M00_KSXElement.h"
#include "model/M0103_Record.h"
#include "model/M0103_SampleDBRecord.h"

#include <QString>
#include <optional>

class CM01_FileProcess;
class CXmlElement;

class CM0103_SampleDB : public CM00_KSXElement {
public:
    explicit CM0103_SampleDB(CM01_FileProcess* parent = nullptr);

    // Reads "fname" and the three records; "fname" is never written back.
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Fills the rows from the file `fname` and checks them.
    int LoadSampleDB();
    // Compares the rows with the field definitions; on failure a message and empty rows. The
    // message names the file the rows came from, or says they are the style sheet's own.
    int CheckSampleDB();
    // LoadSampleDB, then the stored records from the rows; they stay as they were on failure.
    int CvtSampleDBFile2KSX();
    // Rebuilds the rows from the stored records and checks them. A style sheet that holds none of
    // the three (サンプル作成 never ran) is told apart from a damaged one by its own message.
    int CvtKSX2SampleDB();

    // The value of the row under the column title; null when absent or the rows do not match.
    // Repeated titles: the last one.
    std::optional<QString> FindFieldValueMin(const QString& name) const;
    std::optional<QString> FindFieldValueAve(const QString& name) const;
    std::optional<QString> FindFieldValueMax(const QString& name) const;
    // All three stored records hold at least one field.
    bool HasRecords() const;
    // None of the three stored records holds a field: サンプル作成 has not made the sample DB yet.
    bool IsAbsent() const;
    QString GetFName() const { return m_strFName; }

    CM01_FileProcess* m_pParent;
    QString m_strFName;
    CM0103_SampleDBRecord m_title{this};
    CM0103_SampleDBRecord m_min{this};
    CM0103_SampleDBRecord m_ave{this};
    CM0103_SampleDBRecord m_max{this};
    CM0103_Record m_aveRecord{this};
    CM0103_Record m_maxRecord{this};
    CM0103_Record m_minRecord{this};

private:
    void RemoveAllRows();
    std::optional<QString> FindIn(const CM0103_SampleDBRecord& row, const QString& name) const;
    int Fail(int textId);

    bool m_bRowsFromKSX = false; // the rows were built from the stored records, not from `fname`
};
