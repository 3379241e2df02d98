#include "engine/E63_ConvTableProc.h"

// Placeholder until conversion-table processing lands: the text is returned unchanged.
CE63_ConvTableProc::CE63_ConvTableProc(const QString& input, CM030100_ConvTableFile* table)
    : m_strInput(input), m_pTable(table)
{
}

CE63_ConvTableProc::~CE63_ConvTableProc() = default;

int CE63_ConvTableProc::ExecProc()
{
    m_strOutput = m_strInput;
    return 0;
}
