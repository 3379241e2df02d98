#pragma once
// The in-program lookup of a conversion table: greedy longest match of the search strings from
// left to right. Replaced text is never searched again; text that starts no search string passes
// through one character at a time. Keys and text are looked at composed (CGraphemes::Composed) and
// match whole characters only, but for CR and LF, which are matched one by one; what no key
// replaced is written as read.
#include <QString>
#include <QStringView>
#include <vector>

class CM030100_ConvTableFile;
class CE63_ConvTableProc_Level2_Data;

class CE63_ConvTableProc_Level2 {
public:
    CE63_ConvTableProc_Level2(const QString& input, CM030100_ConvTableFile* table);
    virtual ~CE63_ConvTableProc_Level2();
    CE63_ConvTableProc_Level2(const CE63_ConvTableProc_Level2&) = delete;
    CE63_ConvTableProc_Level2& operator=(const CE63_ConvTableProc_Level2&) = delete;

    int ExecProc();
    QString GetValue() const { return m_strOutput; }

    // Builds and orders the groups once, so that ConvertText can convert many texts with them.
    void Prepare();
    // The text converted with the groups made by Prepare.
    QString ConvertText(const QString& text) const;

    // Groups the table's rows by key length, in the order the lengths first occur.
    void CreateData();
    // The group whose key length is that of `key`; -1 when there is none.
    int GetDataIndex(QStringView key) const;
    // Orders groups first .. last by key length, longest first.
    void SortData(int first, int last);
    void ConversionProc();
    void DeleteData();

    QString m_strInput;
    CM030100_ConvTableFile* m_pTable;
    QString m_strOutput;
    std::vector<CE63_ConvTableProc_Level2_Data*> m_aData; // owned
};
