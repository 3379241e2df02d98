#pragma once
// One output record of the check sheet: the columns it wrote and the statements that wrote them.
// While its record is written the entry collects its columns; Seal then hands them to the
// sheet's interned profiles and keeps only the profile's id. The sheet keeps one such entry for
// the record being written and only the profile ids of the others; it reads those through
// entries made from an id.
#include "engine/E65_CreateOutDateCheckStyle.h"
#include "model/M010101_DBRecord.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CE65_CheckSheetNames;

class CE65_CreateOutDateCheckData {
public:
    // An entry with names of its own.
    explicit CE65_CreateOutDateCheckData(const CM010101_DBRecord& record);
    // An entry of a sheet, sharing the sheet's names (not owned).
    CE65_CreateOutDateCheckData(const CM010101_DBRecord& record, CE65_CheckSheetNames* names);
    // A sealed entry of a sheet: the profile `profile` of its names (-1: nothing registered).
    CE65_CreateOutDateCheckData(const CM010101_DBRecord& record, CE65_CheckSheetNames* names, int profile);
    virtual ~CE65_CreateOutDateCheckData();
    CE65_CreateOutDateCheckData(const CE65_CreateOutDateCheckData&) = delete;
    CE65_CreateOutDateCheckData& operator=(const CE65_CreateOutDateCheckData&) = delete;

    // Starts collecting anew, for the next record.
    void Restart(const CM010101_DBRecord& record);
    // A new column gets the statement and count 1; a known one adds the statement when new and
    // counts one more.
    void AddFieldStyle(const QString& column, const QString& statement);
    void AddFieldStyle(int column, int statement);
    // Its count, 0 when absent; its statements joined by U+3000, empty when absent.
    int GetFieldCount(const QString& column) const;
    QString GetFieldStyles(const QString& column) const;
    int GetFieldCountById(int column) const;
    QString GetFieldStylesById(int column) const;
    // Whether any column was registered.
    bool HasFields() const;
    // Calls visit(column id, count) for each column, in first-output order.
    void ForEachField(const std::function<void(int column, int count)>& visit) const;
    // Interns what was collected; later additions start collecting again on top of it.
    void Seal();
    // The interned profile's id while sealed, -1 otherwise. Entries of one profile show the same.
    int GetProfile() const { return m_nProfile; }

    CM010101_DBRecord m_record;

private:
    struct Cell {
        int column;
        int count;
        CE65_CreateOutDateCheckStyle styles;
    };
    // The cells of the sealed profile followed by those collected since.
    std::vector<Cell> Cells() const;
    // Finds the column in the flat profile; the index of its id or -1.
    qsizetype FindInProfile(int column) const;

    CE65_CheckSheetNames* m_pNames;
    std::unique_ptr<CE65_CheckSheetNames> m_pOwnNames;
    std::vector<Cell> m_aCells;
    int m_nProfile = -1;
};
