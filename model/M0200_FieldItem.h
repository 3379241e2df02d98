#pragma once
// One condition item: a test of one column of a record (row extraction and the comparisons of
// condition definitions). Readers go through the five getters. Object 2 is held as a display
// label and a typed-in value; the style sheet stores it as one text (SplitObject2 / JoinObject2).
#include "model/M00_KSXElement.h"

#include <QString>
#include <QStringView>

class CM0200_FieldRenamer;
class CXmlElement;

class CM0200_FieldItem : public CM00_KSXElement {
public:
    // The five texts of an item, as a dialog hands them over or an item holds them.
    struct Texts {
        QString m_strName;               // the subject column
        QString m_strObject1;            // what of the subject is tested
        QString m_strObject2Label;       // what it is compared with, display form
        QString m_strObject2Value;       // the typed-in part of object 2
        QString m_strRelationalOperator;
        bool operator==(const Texts&) const = default;
    };

    // Display labels of object 2.
    static constexpr QStringView kLabelExists = u"【存在】";
    static constexpr QStringView kLabelString = u"【特定文字列】";
    static constexpr QStringView kLabelPrevious = u"【前レコードの文字】";
    static constexpr QStringView kLabelNext = u"【次レコードの文字】";
    static constexpr QStringView kLabelCharSet = u"【いずれかの文字】";
    static constexpr QStringView kLabelDigits = u"【半　角　数　字】[0-9]";
    static constexpr QStringView kLabelSmall = u"【半角英字小文字】[a-z]";
    static constexpr QStringView kLabelCapital = u"【半角英字大文字】[A-Z]";
    static constexpr QStringView kLabelWideSmall = u"【全角英字小文字】[ａ-ｚ]";
    static constexpr QStringView kLabelWideCapital = u"【全角英字大文字】[Ａ-Ｚ]";
    static constexpr QStringView kLabelNumber = u"【特定数値】";
    static constexpr QStringView kLabelLastRecord = u"最終行";
    // Another column's data: prefix + column + suffix.
    static constexpr QStringView kLabelDBColumnPrefix = u"「ＤＢ列名：";
    static constexpr QStringView kLabelNewColumnPrefix = u"「加工列名：";
    static constexpr QStringView kLabelColumnSuffix = u"」のデータ";

    // What object 2 compares with, as its label tells. kOther: a text of no known form.
    enum class Object2Kind {
        kOther, kExists, kString, kPrevious, kNext, kCharSet, kNumber, kDBColumn, kNewColumn, kLastRecord
    };

    ~CM0200_FieldItem() override = default;

    virtual QString GetName() const = 0;
    virtual QString GetObject1() const = 0;
    virtual QString GetObject2Label() const = 0;
    virtual QString GetObject2Value() const = 0;
    virtual QString GetRelationalOperator() const = 0;

    // Stored text of object 2 to label and value; unrecognised text becomes the label as it is.
    static void SplitObject2(const QString& stored, QString& label, QString& value);
    // Label and value to the stored text; an unrecognised label is stored as it is.
    static QString JoinObject2(const QString& label, const QString& value);
    // The kind of a label; the five named sets are character sets (kCharSet) whose value is the set.
    static Object2Kind GetObject2Kind(const QString& label);
    // Older files tested the first one or two characters against a string; that is now
    // "the data begins (or does not begin) with".
    static void UpgradeOldComparison(const QString& label, QString& object1, QString& relationalOperator);

    // The label of another column's data; and, for a label of that form with this prefix, true
    // and the column it names.
    static QString DBColumnLabel(const QString& column);
    static QString NewColumnLabel(const QString& column);
    static bool ColumnOfLabel(const QString& label, QStringView prefix, QString& column);

protected:
    // The bodies shared by both item classes.
    static void LoadTexts(const CXmlElement& node, Texts& texts);
    static void SaveTexts(const Texts& texts, CXmlElement& element);
    static void RenameTexts(Texts& texts, const CM0200_FieldRenamer& renamer);
    static Texts CopyTexts(const CM0200_FieldItem& source, bool keepName);
};
