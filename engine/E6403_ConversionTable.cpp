/*
 * Runs string values through a list of conversion tables. ExecProc converts the object's own value
 * and keeps the result, while ExecEach leaves the object unchanged and converts values that it
 * fetches and delivers through callbacks. Both stop at the first table that returns nonzero, and a
 * cancel is passed on without an error line in the log.
 */
#include "engine/E6403_ConversionTable.h"

#include "core/TraceLog.h"
#include "engine/E63_ConvTableProc.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "model/M030100_ConvTableFile.h"
#include "model/M040203_ConversionTable.h"
#include "model/M04020301_File.h"

CE6403_ConversionTable::CE6403_ConversionTable(const QString& value, const CM040203_ConversionTable* tables)
    : m_strValue(value)
{
    if (tables != nullptr) {
        m_aFiles.reserve(tables->m_aFile.size());
        // The pointers are borrowed, so the element must outlive this object.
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

int CE6403_ConversionTable::ExecEach(std::size_t count, const std::function<QStringView(std::size_t)>& value,
                                     const std::function<void(QStringView)>& take,
                                     const std::function<QString(std::size_t)>& record) const
{
    int result = 0;
    // Only a lone table can stream: with several, the output for all values is held, because each
    // table goes over the whole set before the next one starts.
    if (m_aFiles.size() == 1 && CE63_ConvTableProc::GetLevel(*m_aFiles.front()) != 2) {
        result = CE63_ConvTableProc::ExecStream(m_aFiles.front(), count, value, take, record);
    } else {
        std::vector<QString> values(count);
        for (std::size_t p = 0; p < count; ++p)
            values[p] = value(p).toString();
        for (CM030100_ConvTableFile* file : m_aFiles) {
            const int level = CE63_ConvTableProc::GetLevel(*file);
            if (level == 2 && file->GetTable() != nullptr) {
                CE63_ConvTableProc_Level2 lookup(QString(), file);
                // Prepared once per table, then used for every value.
                lookup.Prepare();
                for (QString& text : values)
                    text = lookup.ConvertText(text);
            } else {
                // A table without data fails here too, named.
                result = CE63_ConvTableProc::RunScript(level == 3 ? 2 : 1, values, file, record);
            }
            if (result != 0)
                break;
        }
        // Nothing is delivered here unless every table succeeded, while the streaming branch may
        // have called take before a failure. With an empty table list the values come back
        // unchanged.
        if (result == 0)
            for (const QString& text : values)
                take(text);
    }
    if (result != 0 && result != CE63_ConvTableProc::kCancelled)
        ZWT_LOG(1, QStringLiteral("CE6403_ConversionTable::ExecProc() [ERROR]"));
    return result;
}
