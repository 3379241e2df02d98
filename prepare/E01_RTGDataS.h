#pragma once
// One processing record ("S") of an RTG parameter file: the output field a_b, prefix, suffix,
// character count and conversion tables that become a processed column and a style statement.
#include <QString>
#include <QStringList>

class CE01_ConvertRTG2KSX;

class CE01_RTGDataS {
public:
    // The record's fields as the RTG file holds them; the sequence number comes from the converter.
    CE01_RTGDataS(CE01_ConvertRTG2KSX* converter, const QStringList& fields, int sequenceNo);
    virtual ~CE01_RTGDataS() = default;

    // 0, or 1 after message 274 when b names no field definition.
    int CreateData();

    int GetProcessNo() const { return m_nProcessNo; }
    int GetSequenceNo() const { return m_nSequenceNo; }
    QString GetOutputField() const { return m_strOutputField; }
    int GetA() const { return m_nA; }
    int GetB() const { return m_nB; }
    QString GetPrefix() const { return m_strPrefix; }
    QString GetSuffix() const { return m_strSuffix; }
    QString GetCharCount() const { return m_strCharCount; }
    const QStringList& GetTables() const { return m_aTables; }
    QString GetNewFieldName() const { return m_strNewFieldName; }
    // "A", or a count above 0: the statement shows the processed column.
    bool ShowsNewField() const;

    // "\n" becomes CR LF; then "\" before a space or ASCII punctuation gives that character.
    static QString Unescape(const QString& text);
    // a and b of "a_b" (an "_" after the first character and before the last); 0 and 0 otherwise.
    static void SplitOutputField(const QString& text, int* a, int* b);

private:
    CE01_ConvertRTG2KSX* m_pConverter;
    QStringList m_aFields;
    int m_nSequenceNo;
    int m_nProcessNo = 0;
    QString m_strOutputField;
    int m_nA = 0;
    int m_nB = 0;
    QString m_strPrefix;
    QString m_strSuffix;
    QString m_strCharCount;
    QStringList m_aTables;
    QString m_strNewFieldName;
};
