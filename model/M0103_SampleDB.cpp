#include "model/M0103_SampleDB.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/ReadSVFile2.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "model/M0102_FldFormat.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "platform/XmlElement.h"

#include <QFileInfo>

namespace {
const short kUtf16LE = 3;
}

CM0103_SampleDB::CM0103_SampleDB(CM01_FileProcess* parent) : m_pParent(parent) {}

int CM0103_SampleDB::OpenKSX(const CXmlElement& node)
{
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    for (const CXmlElement* child : node.Elements()) {
        CM0103_Record* record = nullptr;
        if (child->Name() == u"ave_record")
            record = &m_aveRecord;
        else if (child->Name() == u"max_record")
            record = &m_maxRecord;
        else if (child->Name() == u"min_record")
            record = &m_minRecord;
        if (record && record->OpenKSX(*child) != 0)
            return 1;
    }
    return 0;
}

int CM0103_SampleDB::Save(CXmlElement& element) const
{
    if (m_aveRecord.Save(element.AppendElement(QStringLiteral("ave_record"))) != 0)
        return 1;
    if (m_maxRecord.Save(element.AppendElement(QStringLiteral("max_record"))) != 0)
        return 1;
    return m_minRecord.Save(element.AppendElement(QStringLiteral("min_record")));
}

void CM0103_SampleDB::RemoveAllRows()
{
    m_title.RemoveAll();
    m_min.RemoveAll();
    m_ave.RemoveAll();
    m_max.RemoveAll();
}

int CM0103_SampleDB::LoadSampleDB()
{
    ZWT_TRACE("CM0103_SampleDB::LoadSampleDB");
    RemoveAllRows();
    m_bRowsFromKSX = false;
    if (m_strFName.isEmpty()) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (CheckFileReachable(m_strFName) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (!QFileInfo(m_strFName).isFile()) {
        CMessageAlert(nullptr, 280, 279, MessageType::kError, m_strFName);
        ZWT_TRACE_ERROR();
        return 1;
    }
    CReadSVFile2 reader(m_strFName, kUtf16LE, QStringLiteral("\t"));
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    CM0103_SampleDBRecord* rows[] = {&m_title, &m_min, &m_ave, &m_max};
    int filled = 0;
    while (!reader.IsEndOfText() && filled < 4) {
        if (reader.ReadRecord() != 0) {
            ZWT_TRACE_ERROR();
            break;
        }
        if (reader.GetFieldCount() == 0)
            continue;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            rows[filled]->AddField(reader.GetField(i));
        ++filled;
    }
    if (CheckSampleDB() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CM0103_SampleDB::Fail(int textId)
{
    const QString source = m_bRowsFromKSX || m_strFName.isEmpty()
                               ? QStringLiteral("（この KSX に保存されたサンプルレコード）")
                               : m_strFName;
    CMessageAlert(nullptr, textId, 279, MessageType::kError, source);
    ZWT_LOG(1, QStringLiteral("CM0103_SampleDB::CheckSampleDB() [ERROR]"));
    RemoveAllRows();
    return 1;
}

int CM0103_SampleDB::CheckSampleDB()
{
    const CM0103_SampleDBRecord* rows[] = {&m_title, &m_min, &m_ave, &m_max};
    for (int i = 0; i < 4; ++i)
        if (rows[i]->GetFieldCount() == 0)
            return Fail(281 + i);
    static const CM0102_FldFormat kNone;
    const CM0102_FldFormat& defs = m_pParent && m_pParent->m_pFldFormat ? *m_pParent->m_pFldFormat : kNone;
    const int count = int(defs.m_aOrder.size());
    for (int i = 0; i < 4; ++i)
        if (rows[i]->GetFieldCount() != count)
            return Fail(285 + i);
    for (int i = 0; i < count; ++i)
        if (m_title.GetFieldView(i) != defs.m_aOrder[size_t(i)]->GetName())
            return Fail(289);
    return 0;
}

int CM0103_SampleDB::CvtSampleDBFile2KSX()
{
    ZWT_TRACE("CM0103_SampleDB::CvtSampleDBFile2KSX");
    if (LoadSampleDB() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_aveRecord.SetFromRows(m_title, m_ave);
    m_maxRecord.SetFromRows(m_title, m_max);
    m_minRecord.SetFromRows(m_title, m_min);
    return 0;
}

int CM0103_SampleDB::CvtKSX2SampleDB()
{
    ZWT_TRACE("CM0103_SampleDB::CvtKSX2SampleDB");
    RemoveAllRows();
    m_bRowsFromKSX = true;
    if (IsAbsent()) {
        ZWT_TRACE_ERROR();
        return Fail(1110);
    }
    for (const auto& f : m_aveRecord.m_aField) {
        m_title.AddField(f->m_strName);
        m_ave.AddField(f->m_strValue);
    }
    for (const auto& f : m_minRecord.m_aField)
        m_min.AddField(f->m_strValue);
    for (const auto& f : m_maxRecord.m_aField)
        m_max.AddField(f->m_strValue);
    if (CheckSampleDB() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

std::optional<QString> CM0103_SampleDB::FindIn(const CM0103_SampleDBRecord& row, const QString& name) const
{
    if (m_title.GetFieldCount() != row.GetFieldCount()) {
        ZWT_LOG(1, QStringLiteral("CM0103_SampleDB::FindFieldValue() [ERROR]"));
        return std::nullopt;
    }
    std::optional<QString> found;
    for (int i = 0; i < m_title.GetFieldCount(); ++i)
        if (m_title.GetFieldView(i) == name)
            found = row.GetValue(i);
    return found;
}

std::optional<QString> CM0103_SampleDB::FindFieldValueMin(const QString& name) const
{
    ZWT_TRACE("CM0103_SampleDB::FindFieldValueMin");
    return FindIn(m_min, name);
}

std::optional<QString> CM0103_SampleDB::FindFieldValueAve(const QString& name) const
{
    ZWT_TRACE("CM0103_SampleDB::FindFieldValueAve");
    return FindIn(m_ave, name);
}

std::optional<QString> CM0103_SampleDB::FindFieldValueMax(const QString& name) const
{
    ZWT_TRACE("CM0103_SampleDB::FindFieldValueMax");
    return FindIn(m_max, name);
}

bool CM0103_SampleDB::HasRecords() const
{
    return m_aveRecord.GetFieldCount() > 0 && m_maxRecord.GetFieldCount() > 0 && m_minRecord.GetFieldCount() > 0;
}

bool CM0103_SampleDB::IsAbsent() const
{
    return m_aveRecord.GetFieldCount() == 0 && m_maxRecord.GetFieldCount() == 0 && m_minRecord.GetFieldCount() == 0;
}
