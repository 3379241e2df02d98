#pragma once
// Applies one conversion table to a text: the in-program lookup or the table's Perl script.
#include <QString>

class CM030100_ConvTableFile;

class CE63_ConvTableProc {
public:
    CE63_ConvTableProc(const QString& input, CM030100_ConvTableFile* table);
    virtual ~CE63_ConvTableProc();

    // 0 with the converted text in m_strOutput, nonzero on failure (after its message).
    int ExecProc();
    const QString& GetOutput() const { return m_strOutput; }

    QString m_strInput;
    CM030100_ConvTableFile* m_pTable;
    QString m_strOutput;
};
