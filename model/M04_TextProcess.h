#pragma once
// The column-processing section ("text_process"): the naming rule, the processed columns in view
// order and the last choices of the two column tests.
#include "model/M00_KSXElement.h"
#include "model/M0401_NewName.h"
#include "model/M0402_NewField.h"
#include "model/M0403_TestOneField.h"
#include "model/M0404_TestAllField.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CKSX;
class CM0200_FieldRenamer;
class CXmlElement;
struct CNewFieldListValues;

class CM04_TextProcess : public CM00_KSXElement {
public:
    using FieldList = std::vector<std::unique_ptr<CM0402_NewField>>;

    explicit CM04_TextProcess(CKSX* owner);
    ~CM04_TextProcess() override;
    CM04_TextProcess(const CM04_TextProcess&) = delete;
    CM04_TextProcess& operator=(const CM04_TextProcess&) = delete;

    void Init();
    void Clear();

    // Loads into what the section holds; stored numbers stay. Duplicate column names and input
    // columns that name no column are logged; they are kept as read.
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Index of the first column with exactly this name; -1 when there is none.
    int GetNewFieldIndex(const QString& name) const;
    int GetCount() const { return int(m_aNewField.size()); }
    CM0402_NewField* GetNewField(int index) const { return m_aNewField.at(size_t(index)).get(); }
    // Appends a column created with this section as owner; no renumbering.
    void AddNewField(std::unique_ptr<CM0402_NewField> field);
    // Replace the columns by copies of the view's, numbered 1, 2, ...
    void SetFromView(const CNewFieldListValues& view);
    void SetFromStyleBunView(const CNewFieldListValues& view);
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    // Naming. `list` is the caller's list of processed columns (the section's own or a view's
    // copy); `self` is the column being named, which is not compared with itself.
    // The name is in use by another processed column, a column of the field definitions or a
    // record-number pseudo-column of the settings.
    bool IsNameUsed(const QString& name, const FieldList& list, const CM0402_NewField* self) const;
    // The name, or when it is in use a free one made with the naming-rule suffix and a number.
    QString MakeUniqueName(const QString& name, const FieldList& list, const CM0402_NewField* self) const;
    // MakeUniqueName, reporting a changed name with message 306.
    QString MakeUniqueNameAndReport(const QString& name, const FieldList& list, const CM0402_NewField* self) const;
    // The seven pseudo-column names of the settings.
    static QStringList PseudoFieldNames();
    // Input columns that name neither a column of the field definitions nor a pseudo-column,
    // each as "processed column: input column".
    QStringList GetUnknownInFields() const;

    CKSX* m_pParent;
    std::unique_ptr<CM0401_NewName> m_pNewName;
    FieldList m_aNewField;
    std::unique_ptr<CM0403_TestOneField> m_pTestOneField;
    std::unique_ptr<CM0404_TestAllField> m_pTestAllField;

private:
    void ReplaceFields(const CNewFieldListValues& view);
    bool IsInputFieldName(const QString& name) const;
    void LogLoadProblems() const;
};
