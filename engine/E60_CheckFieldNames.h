#pragma once
// Before a run writes anything: every column that its row extraction, sort keys, processed
// columns, output table or conditions name must be one the run can read. A name no input file has
// (no field definition) and no processed column makes would only make the engines test an empty
// value, reject every record, sort on nothing or leave a table column out, so the run fails at its
// start instead, naming the column and where it is used. Each part accepts what its engine reads:
//   - row extraction and conditions: a field definition, a processed column, or the reserved
//     record-number names;
//   - sort keys: a field definition;
//   - processed columns' input columns: a field definition or an intermediate number name;
//   - the output table's columns to write (its column list, where "field_mod" makes the table
//     follow it): a field definition, a processed column or an intermediate number name.
// An empty name names no column and is left to the engines. A condition whose character set cannot
// be evaluated (CE65_CheckIf::CanEvaluate) fails the run the same way, with message 1095.
#include <QString>
#include <QStringList>

class CKSX;
class CM0200_FieldItem;
class CM0500_StyleItem;
class CZWTINI;

class CE60_CheckFieldNames {
public:
    enum Part { kRecordSelection = 1, kSortKeys = 2, kTextProcess = 4, kConditions = 8, kOutputTable = 16, kAll = 31 };

    CE60_CheckFieldNames(const CKSX& doc, const CZWTINI& ini);

    // 0, or 1 after the message for the first unknown column of the given parts: 278 (the
    // processed column and its input) for a processed column's input, 1095 for a condition that
    // cannot be evaluated, else 1010.
    int ExecProc(int parts = kAll);

    // The first unknown column and where it is used, after a failed ExecProc.
    QString GetName() const { return m_strName; }
    QString GetPlace() const { return m_strPlace; }

private:
    bool IsInput(const QString& name) const;
    bool IsProcessed(const QString& name) const;
    bool IsTestable(const QString& name) const; // what a condition can test
    bool Missing(const QString& name, bool known, const QString& place);
    // A condition item whose column is unknown (Missing) or that cannot be evaluated.
    bool Refused(const CM0200_FieldItem& item, const QString& place);
    bool CheckConditions(const CM0500_StyleItem& node);
    bool CheckOutputTable();

    const CKSX& m_doc;
    QStringList m_aRecordNumberNames; // the reserved names conditions test as record numbers
    QStringList m_aNumberNames;       // the intermediate names processed columns read as numbers
    QString m_strName, m_strPlace;
    const CM0200_FieldItem* m_pNotEvaluable = nullptr;
};
