#pragma once
// One sort key: element "field" of "sort_keys" with its column, direction and conversion tables.
#include "model/M00_KSXElement.h"
#include "model/M030101_ConversionTable.h"

#include <QString>
#include <memory>
#include <vector>

class CM03_SortKeys;
class CM0200_FieldRenamer;
class CXmlElement;
struct CSortKeyDialogValues;

class CM0301_Field : public CM00_KSXElement {
public:
    enum Order : short { kAscending = 0, kDescending = 1 };

    explicit CM0301_Field(CM03_SortKeys* owner);
    // Copies owner, num, order and the tables; the name only with keepName.
    CM0301_Field(const CM0301_Field& other, bool keepName);
    CM0301_Field& operator=(const CM0301_Field&) = delete;
    ~CM0301_Field() override;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Describes and loads every table into the document's cache. A table that fails stays in the
    // list without data, and is reported (a missing file here, other failures where they happen).
    // The number of tables that failed.
    int LoadTables();
    // The key's column, direction and copies of its tables, for the sort key dialog.
    CSortKeyDialogValues GetDialogValues() const;
    // Takes the dialog's column, direction and copies of its tables, renumbered 1, 2, ...
    void SetFromDialog(const CSortKeyDialogValues& dialog);
    // Takes the parts whose flag is set from a copied key; tables are renumbered 1, 2, ...
    void PasteParts(bool name, bool order, bool tables, const CM0301_Field& source, bool keepName);
    // The key's column takes its new name.
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    int GetNum() const { return m_nNum; }
    QString GetName() const { return m_strName; }
    short GetOrder() const { return m_nOrder; }
    int GetTableCount() const { return int(m_aConversionTable.size()); }
    CM030101_ConversionTable* GetTable(int index) const { return m_aConversionTable.at(size_t(index)).get(); }

    CM03_SortKeys* m_pParent;
    int m_nNum = 0;
    QString m_strName;
    short m_nOrder = kAscending;
    std::vector<std::unique_ptr<CM030101_ConversionTable>> m_aConversionTable;

private:
    void CopyTables(const std::vector<std::unique_ptr<CM030101_ConversionTable>>& tables);
};
