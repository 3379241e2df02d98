/*
 * Hands the input to RunScript with the output preset to that same input, and returns RunScript's
 * result code as it is.
 */
#include "engine/E63_ConvTableProc_Level3.h"

#include "engine/E63_ConvTableProc.h"

CE63_ConvTableProc_Level3::CE63_ConvTableProc_Level3(const QString& input, CM030100_ConvTableFile* table)
    : m_strInput(input), m_pTable(table)
{
}

CE63_ConvTableProc_Level3::~CE63_ConvTableProc_Level3() = default;

int CE63_ConvTableProc_Level3::ExecProc()
{
    m_strOutput = m_strInput;
    return CE63_ConvTableProc::RunScript(2, m_strInput, m_pTable, m_strOutput);
}
