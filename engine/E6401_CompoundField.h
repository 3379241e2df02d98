#pragma once
// Compound column: the values of a processed column's input columns joined with its delimiter.
#include <QString>
#include <QStringList>

class CM0402_NewField;

class CE6401_CompoundField {
public:
    // From the style sheet: the column's "delimiter2join" and "w_delimiter".
    CE6401_CompoundField(const QStringList& values, const CM0402_NewField* newField);
    // From the edited page: the delimiter and the "insert even before an empty value" box.
    CE6401_CompoundField(const QStringList& values, const QString& delimiter, short withEmpty);
    virtual ~CE6401_CompoundField() = default;

    // Always 0.
    int ExecProc();
    QString GetValue() const { return m_strResult; }

    QStringList m_aSrcValues;
    QString m_strDelimiter;
    short m_nWDelimiter = 0; // 1: the delimiter goes before every value after the first
    QString m_strResult;
};
