#pragma once
// One processed column: element "new_field" of "text_process". Its value is computed per record
// by joining the input columns, selecting characters, applying the tables in turn and adding the
// prefix and suffix; the model only holds the definition.
#include "model/M00_KSXElement.h"
#include "model/M040201_InField.h"
#include "model/M040202_StringSelection.h"
#include "model/M040203_ConversionTable.h"
#include "model/M040204_AdditionalWord.h"

#include <QString>
#include <memory>
#include <vector>

class CM04_TextProcess;
class CM0200_FieldRenamer;
class CXmlElement;
struct CNewFieldDialogValues;

class CM0402_NewField : public CM00_KSXElement {
public:
    explicit CM0402_NewField(CM04_TextProcess* owner);
    // A deep copy; the copy's parts belong to the copy, the section is the source's.
    CM0402_NewField(const CM0402_NewField& other);
    CM0402_NewField& operator=(const CM0402_NewField&) = delete;
    ~CM0402_NewField() override;

    // Construction values with new empty parts; Clear deletes the input columns and parts.
    void Init();
    void Clear();

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Rebuilds the column from the dialog; input columns and tables are numbered 1, 2, ...
    void SetFromDialog(const CNewFieldDialogValues& dialog);
    // The dialog's values of this column (tables as copies).
    CNewFieldDialogValues GetDialogValues() const;
    // Replaces the parts whose flag is set by copies of the source's parts.
    void PasteParts(bool selection, bool tables, bool words, const CM0402_NewField& source);
    // Appends an input column created with this column as owner; no renumbering.
    void AddInField(std::unique_ptr<CM040201_InField> field);
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    QString GetName() const { return m_strName; }
    int GetInFieldCount() const { return int(m_aInField.size()); }
    const CM040201_InField& GetInField(int index) const { return *m_aInField.at(size_t(index)); }

    CM04_TextProcess* m_pParent;
    QString m_strName;
    int m_nNum = 0;
    QString m_strDelimiter2Join;
    short m_nWDelimiter = 0; // 1: the delimiter goes also before an empty value
    std::vector<std::unique_ptr<CM040201_InField>> m_aInField;
    std::unique_ptr<CM040202_StringSelection> m_pStringSelection;
    std::unique_ptr<CM040203_ConversionTable> m_pConversionTable;
    std::unique_ptr<CM040204_AdditionalWord> m_pAdditionalWord;
};
