#include "engine/E66_CreateDocFile.h"

#include "core/TraceLog.h"

// Placeholder until this step lands.
CE66_CreateDocFile::CE66_CreateDocFile(CE60_Execution* execution) : m_pExecution(execution) {}

CE66_CreateDocFile::~CE66_CreateDocFile() = default;

int CE66_CreateDocFile::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE66_CreateDocFile::ExecProc() 文書出力は未実装です"));
    return 0;
}
