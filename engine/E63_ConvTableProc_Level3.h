#pragma once
// Runs the Perl script generated from a conversion table over the text, for tables written in perl ("pl形式").
// A script that fails fails the conversion with a message naming the table and quoting perl.
#include <QString>

class CM030100_ConvTableFile;

class CE63_ConvTableProc_Level3 {
public:
    CE63_ConvTableProc_Level3(const QString& input, CM030100_ConvTableFile* table);
    virtual ~CE63_ConvTableProc_Level3();

    // 0 with the converted text; 1 after the message when the script failed.
    int ExecProc();
    QString GetValue() const { return m_strOutput; }

    QString m_strInput;
    CM030100_ConvTableFile* m_pTable;
    QString m_strOutput;
};
