#pragma once
// One condition record ("J") of an RTG parameter file, turned into a comparison of the style
// sheet's condition language: column name, object 1, object 2 kind and value, operator.
#include <QString>
#include <QStringList>

class CE01_ConvertRTG2KSX;

class CE01_RTGDataJ {
public:
    enum Connective { kNone = -1, kAnd = 0, kOr = 1 };

    // The record's fields as the RTG file holds them (field 0 is "J" and the condition number).
    CE01_RTGDataJ(CE01_ConvertRTG2KSX* converter, const QStringList& fields);
    virtual ~CE01_RTGDataJ() = default;

    // 0, or 1 after message 274 when the column number names no field definition.
    int CreateData();

    int GetConditionNo() const { return m_nConditionNo; }
    QString GetName() const { return m_strName; }
    QString GetObject1() const { return m_strObject1; }
    QString GetObject2Label() const { return m_strObject2Label; }
    QString GetObject2Value() const { return m_strObject2Value; }
    QString GetRelationalOperator() const { return m_strRelationalOperator; }
    int GetConnective() const { return m_nConnective; }
    bool HasSpecialChar() const { return m_bSpecialChar; }
    QString GetRTGValue() const { return m_strRTGValue; }

    // RTG's escaping undone: "\" before one of RTG's special characters gives the character;
    // anything else RTG would treat specially stays as written and sets *special.
    static QString ConvertEscape(const QString& value, bool* special);
    // The text between the brackets of "[...]" in the character-set notation of conditions.
    static QString ConvertCharSet(const QString& inner, bool* special);

private:
    void FillLength(const QString& value, const QString& op);
    void FillChar(const QString& value, const QString& op);
    void FillSento(const QString& value, const QString& op, bool twoBytes);

    CE01_ConvertRTG2KSX* m_pConverter;
    QStringList m_aFields;
    int m_nConditionNo = 0;
    QString m_strName;
    QString m_strObject1;
    QString m_strObject2Label;
    QString m_strObject2Value;
    QString m_strRelationalOperator;
    int m_nConnective = kNone;
    bool m_bSpecialChar = false;
    QString m_strRTGValue;
};
