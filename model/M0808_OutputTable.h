#pragma once
// Element "output_table" of the execution section: the plain table a batch run may write, and
// its column list (which columns, under which headers).
#include "model/M00_KSXElement.h"
#include "model/M080801_Field.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CM0200_FieldRenamer;
class CXmlElement;

struct OutputTableViewValues {
    short output = 0;
    QString fname;
    short encoding = 3;
    short format = 1;
    QString formatText;
    short fieldMod = 0;
    short open = 0;
};

class CM0808_OutputTable : public CM00_KSXElement {
public:
    explicit CM0808_OutputTable(CM00_KSXElement* parent) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(const OutputTableViewValues& values);
    void RemoveAllFields() { m_aField.clear(); }
    CM080801_Field* FindField(const QString& name) const;
    // The columns the table can write, in its order: the style sheet's used input columns, the
    // record-number columns, the processed columns.
    QStringList ColumnNames() const;
    // No input file's column, processed column or record-number column has this name: a run that
    // writes the entry fails naming it, and the column dialog shows it as missing.
    bool IsMissing(const QString& name) const;
    // Rebuilds the column list from ColumnNames(); entries of names still present keep their
    // choices. A missing column's entry stays, after them, with its choices: it leaves the list
    // only by the user's word, never by a rebuild (the entry of an input column the style sheet
    // no longer uses goes: the column dialog asked before it went out of use). True when the
    // rebuild changed what a run writes: an entry added, written, to a table written by its list.
    // An entry taken out (its column is not written), a new order (a run takes its column order
    // from the style sheet, not from the list) and any change while the table is off are not.
    bool UpdateFieldList();
    // The same from the given names; old entries not named stay after them.
    void UpdateFieldList(const QStringList& names);
    // The input columns of `names` that the table would lose if the style sheet stopped using them:
    // those it writes, and those whose entry holds a choice of the user's (not written, or written
    // under another header), which the next rebuild would take out.
    QStringList TakenOutWhenUnused(const QStringList& names) const;
    // Renamed columns keep their entries: the entry takes the new name, its output flag and the
    // header it is written under stay.
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    CM00_KSXElement* m_pParent;
    short m_nOutput = 0;
    QString m_strFName;
    short m_nEncoding = 3;
    short m_nFormat = 1; // 1 comma-, 0 tab-separated
    QString m_strFormat = QStringLiteral("csv");
    short m_nFieldMod = 0;
    short m_nOpen = 0;
    std::vector<std::unique_ptr<CM080801_Field>> m_aField;

private:
    // Any input column of the style sheet has this name, used or not.
    bool HasInputColumn(const QString& name) const;
};
