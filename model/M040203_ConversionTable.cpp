/*
 * Owns a column's ordered table references and keeps their back pointers on this list. References
 * arrive from XML, from the dialog or one at a time through AddFile, and LoadTables then fetches
 * their data. Both the copy constructor and SetFromDialog go through CopyFiles, which appends.
 */
#include "model/M040203_ConversionTable.h"

#include "core/TraceLog.h"
#include "platform/XmlElement.h"

namespace {
const QString kFile = QStringLiteral("file");
} // namespace

CM040203_ConversionTable::CM040203_ConversionTable(CM0402_NewField* owner) : m_pParent(owner) {}

CM040203_ConversionTable::CM040203_ConversionTable(const CM040203_ConversionTable& other)
    : CM00_KSXElement(other), m_pParent(other.m_pParent)
{
    CopyFiles(other.m_aFile);
}

CM040203_ConversionTable::~CM040203_ConversionTable() = default;

void CM040203_ConversionTable::CopyFiles(const std::vector<std::unique_ptr<CM04020301_File>>& files)
{
    // The copies point back to this list, never to one that may be deleted first.
    for (const auto& file : files) {
        // The copy looks up its table through the source's owners, so these must still exist here;
        // the owner is changed only afterwards.
        auto copy = std::make_unique<CM04020301_File>(*file);
        copy->m_pParent = this;
        m_aFile.push_back(std::move(copy));
    }
}

int CM040203_ConversionTable::OpenKSX(const CXmlElement& node)
{
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != kFile)
            continue;
        m_aFile.push_back(std::make_unique<CM04020301_File>(this));
        // The reference is already in the list when it is read, so a failed read leaves it there.
        if (m_aFile.back()->OpenKSX(*child) != 0)
            return 1;
    }
    return 0;
}

int CM040203_ConversionTable::Save(CXmlElement& element) const
{
    for (const auto& file : m_aFile)
        if (file->Save(element.AppendElement(kFile)) != 0)
            return 1;
    return 0;
}

void CM040203_ConversionTable::SetFromDialog(const std::vector<std::unique_ptr<CM04020301_File>>& files)
{
    // The argument must not be this object's own list, because it is emptied before the copying
    // starts.
    m_aFile.clear();
    CopyFiles(files);
    // Numbers follow the position, whatever the copies carried: 4, 4, 9 become 1, 2, 3.
    for (size_t i = 0; i < m_aFile.size(); ++i)
        m_aFile[i]->m_nNum = int(i) + 1;
}

void CM040203_ConversionTable::AddFile(std::unique_ptr<CM04020301_File> file)
{
    file->m_pParent = this;
    m_aFile.push_back(std::move(file));
}

int CM040203_ConversionTable::LoadTables()
{
    ZWT_TRACE("CM040203_ConversionTable::LoadTables");
    int failed = 0;
    for (const auto& file : m_aFile) {
        if (!file->IsTableFileExisting()) {
            file->DetachTable();
            file->ReportMissingFile();
            ++failed;
            continue;
        }
        // The description has to succeed before loading is tried; either failure counts once, and
        // the loop goes on to the next table.
        if (file->SetTableInfo() != 0 || file->LoadTable(false) != 0) {
            ZWT_LOG(1, QStringLiteral("CM040203_ConversionTable::LoadTables() [ERROR] %1").arg(file->m_strFName));
            ++failed;
        }
    }
    return failed;
}
