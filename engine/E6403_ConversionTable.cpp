#include "engine/E6403_ConversionTable.h"

#include "core/TraceLog.h"
#include "engine/E63_ConvTableProc.h"
#include "model/M040203_ConversionTable.h"
#include "model/M04020301_File.h"

CE6403_ConversionTable::CE6403_ConversionTable(const QString& value, const CM040203_ConversionTable* tables)
    : m_strValue(value)
{
    if (tables != nullptr) {
        m_aFiles.reserve(tables->m_aFile.size());
        for (const auto& file : tables->m_aFile)
            m_aFiles.push_back(file.get());
    }
}

CE6403_ConversionTable::CE6403_ConversionTable(const QString& value, const std::vector<CM030100_ConvTableFile*>& files)
    : m_strValue(value), m_aFiles(files)
{
}

int CE6403_ConversionTable::ExecProc()
{
    m_strResult = m_strValue;
    for (CM030100_ConvTableFile* file : m_aFiles) {
        CE63_ConvTableProc proc(m_strResult, file);
        const int result = proc.ExecProc();
        if (result != 0) {
            if (result != CE63_ConvTableProc::kCancelled)
                ZWT_LOG(1, QStringLiteral("CE6403_ConversionTable::ExecProc() [ERROR]"));
            return result;
        }
        m_strResult = proc.GetValue();
    }
    return 0;
}
