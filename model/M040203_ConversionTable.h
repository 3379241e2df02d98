#pragma once
// A processed column's conversion tables, applied in list order: element "conversion_table" with
// one "file" per table.
#include "model/M00_KSXElement.h"
#include "model/M04020301_File.h"

#include <memory>
#include <vector>

class CM0402_NewField;
class CXmlElement;

class CM040203_ConversionTable : public CM00_KSXElement {
public:
    explicit CM040203_ConversionTable(CM0402_NewField* owner);
    // Copies every reference; the copies belong to this list.
    CM040203_ConversionTable(const CM040203_ConversionTable& other);
    CM040203_ConversionTable& operator=(const CM040203_ConversionTable&) = delete;
    ~CM040203_ConversionTable() override;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Replaces the references by copies of the given ones, numbered 1, 2, ...
    void SetFromDialog(const std::vector<std::unique_ptr<CM04020301_File>>& files);
    // Appends a reference created with this list as owner; no renumbering.
    void AddFile(std::unique_ptr<CM04020301_File> file);
    // Describes and loads every table into the document's cache. A table that fails stays in the
    // list without data and is reported (a missing file here, other failures where they happen),
    // so the run's table check refuses it. The number of tables that failed.
    int LoadTables();

    int GetCount() const { return int(m_aFile.size()); }
    CM04020301_File* GetFile(int index) const { return m_aFile.at(size_t(index)).get(); }

    CM0402_NewField* m_pParent;
    std::vector<std::unique_ptr<CM04020301_File>> m_aFile;

private:
    void CopyFiles(const std::vector<std::unique_ptr<CM04020301_File>>& files);
};
