/*
 * Translates condition items between element attributes and the texts a dialog shows. Object 2
 * takes the most work: its one stored text is split into a label and a typed-in value on loading
 * and joined again on saving, and the label alone tells the kind of comparison. Loading splits
 * first and upgrades old comparisons afterwards, since the upgrade looks at the label. A new form
 * of object 2 needs a branch in the split, the join and the kind lookup.
 */
#include "model/M0200_FieldItem.h"

#include "model/M0200_FieldRenamer.h"
#include "platform/XmlElement.h"

namespace {
// Stored forms of object 2.
constexpr QStringView kStoredExists = u"存在";
// This form, the number form and the two column forms are prefixes with free text after them; the
// set form encloses its text, and the others are compared whole.
constexpr QStringView kStoredString = u"文字：";
constexpr QStringView kStoredPrevious = u"前行同列文字";
constexpr QStringView kStoredNext = u"次行同列文字";
constexpr QStringView kStoredSetStart = u"正規：[";
constexpr QStringView kStoredSetEnd = u"]";
constexpr QStringView kStoredNumber = u"数字：";
constexpr QStringView kStoredDBColumn = u"ＤＢ列名：";
constexpr QStringView kStoredNewColumn = u"加工列名：";
constexpr QStringView kStoredLastRecord = u"#出力最終レコード番号";

// The named character sets: value and label.
struct NamedSet {
    QStringView value;
    QStringView label;
};
// Serves both to find the label of a loaded set and to recognise that label again.
constexpr NamedSet kNamedSets[] = {
    {u"0-9", CM0200_FieldItem::kLabelDigits},         {u"a-z", CM0200_FieldItem::kLabelSmall},
    {u"A-Z", CM0200_FieldItem::kLabelCapital},        {u"ａ-ｚ", CM0200_FieldItem::kLabelWideSmall},
    {u"Ａ-Ｚ", CM0200_FieldItem::kLabelWideCapital},
};

// True and the text between when the text has both prefix and suffix.
bool Between(const QString& text, QStringView prefix, QStringView suffix, QString& inner)
{
    // The length test keeps prefix and suffix from sharing characters. Nothing between them is
    // accepted: 正規：[] gives an empty set.
    if (text.size() < prefix.size() + suffix.size() || !text.startsWith(prefix) || !text.endsWith(suffix))
        return false;
    inner = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    return true;
}

bool IsSetLabel(const QString& label)
{
    if (label == CM0200_FieldItem::kLabelCharSet)
        return true;
    for (const NamedSet& s : kNamedSets)
        if (label == s.label)
            return true;
    return false;
}

const QString kName = QStringLiteral("name");
const QString kObject1 = QStringLiteral("object1");
const QString kObject2 = QStringLiteral("object2");
const QString kOperator = QStringLiteral("relational_operator");
} // namespace

// Both outputs are cleared before stored is read, so stored must not be the same string as either
// of them. Forms without a typed-in part leave the value empty.
void CM0200_FieldItem::SplitObject2(const QString& stored, QString& label, QString& value)
{
    label.clear();
    value.clear();
    QString inner;
    if (stored == kStoredExists) {
        label = kLabelExists.toString();
    } else if (stored.startsWith(kStoredString)) {
        label = kLabelString.toString();
        value = stored.mid(kStoredString.size());
    } else if (stored == kStoredPrevious) {
        label = kLabelPrevious.toString();
    } else if (stored == kStoredNext) {
        label = kLabelNext.toString();
    } else if (Between(stored, kStoredSetStart, kStoredSetEnd, inner)) {
        value = inner;
        label = kLabelCharSet.toString();
        // For 正規：[0-9] the value is 0-9 and the label becomes the digits one; 0-5 matches no entry
        // and keeps the general label. The value stays filled in both cases because JoinObject2
        // writes it.
        for (const NamedSet& s : kNamedSets)
            if (value == s.value)
                label = s.label.toString();
    } else if (stored.startsWith(kStoredNumber)) {
        label = kLabelNumber.toString();
        value = stored.mid(kStoredNumber.size());
    } else if (stored.startsWith(kStoredDBColumn)) {
        // The column goes into the label and not into the value: ＤＢ列名：X becomes 「ＤＢ列名：X」のデータ.
        label = DBColumnLabel(stored.mid(kStoredDBColumn.size()));
    } else if (stored.startsWith(kStoredNewColumn)) {
        label = NewColumnLabel(stored.mid(kStoredNewColumn.size()));
    } else if (stored == kStoredLastRecord) {
        label = kLabelLastRecord.toString();
    } else {
        label = stored;
    }
}

QString CM0200_FieldItem::JoinObject2(const QString& label, const QString& value)
{
    if (label == kLabelExists)
        return kStoredExists.toString();
    if (label == kLabelString)
        return kStoredString.toString() + value;
    if (label == kLabelPrevious)
        return kStoredPrevious.toString();
    if (label == kLabelNext)
        return kStoredNext.toString();
    // The set comes from value even for a named label, so the two must agree: the digits label
    // with a-z is stored as 正規：[a-z] and loads back as the small-letter label.
    if (IsSetLabel(label))
        return kStoredSetStart.toString() + value + kStoredSetEnd.toString();
    if (label == kLabelNumber)
        return kStoredNumber.toString() + value;
    QString column;
    if (ColumnOfLabel(label, kLabelDBColumnPrefix, column))
        return kStoredDBColumn.toString() + column;
    if (ColumnOfLabel(label, kLabelNewColumnPrefix, column))
        return kStoredNewColumn.toString() + column;
    if (label == kLabelLastRecord)
        return kStoredLastRecord.toString();
    return label;
}

// Tests the same labels as JoinObject2. The typed-in value plays no part, and an empty label gives
// kOther.
CM0200_FieldItem::Object2Kind CM0200_FieldItem::GetObject2Kind(const QString& label)
{
    if (label == kLabelExists)
        return Object2Kind::kExists;
    if (label == kLabelString)
        return Object2Kind::kString;
    if (label == kLabelPrevious)
        return Object2Kind::kPrevious;
    if (label == kLabelNext)
        return Object2Kind::kNext;
    if (IsSetLabel(label))
        return Object2Kind::kCharSet;
    if (label == kLabelNumber)
        return Object2Kind::kNumber;
    QString column;
    if (ColumnOfLabel(label, kLabelDBColumnPrefix, column))
        return Object2Kind::kDBColumn;
    if (ColumnOfLabel(label, kLabelNewColumnPrefix, column))
        return Object2Kind::kNewColumn;
    if (label == kLabelLastRecord)
        return Object2Kind::kLastRecord;
    return Object2Kind::kOther;
}

void CM0200_FieldItem::UpgradeOldComparison(const QString& label, QString& object1, QString& relationalOperator)
{
    if (label != kLabelString || (object1 != u"の先頭文字が" && object1 != u"の先頭2文字が"))
        return;
    // Subject and operator change together, so with another operator the item stays as loaded. For
    // example, の先頭2文字が, と等しい and the value AB become のデータが and で始まる, still with AB.
    if (relationalOperator == u"と等しい") {
        object1 = QStringLiteral("のデータが");
        relationalOperator = QStringLiteral("で始まる");
    } else if (relationalOperator == u"と異なる") {
        object1 = QStringLiteral("のデータが");
        relationalOperator = QStringLiteral("で始まらない");
    }
}

QString CM0200_FieldItem::DBColumnLabel(const QString& column)
{
    return kLabelDBColumnPrefix.toString() + column + kLabelColumnSuffix.toString();
}

QString CM0200_FieldItem::NewColumnLabel(const QString& column)
{
    return kLabelNewColumnPrefix.toString() + column + kLabelColumnSuffix.toString();
}

// The column is written only on success; on false it keeps its earlier content.
bool CM0200_FieldItem::ColumnOfLabel(const QString& label, QStringView prefix, QString& column)
{
    return Between(label, prefix, kLabelColumnSuffix, column);
}

void CM0200_FieldItem::LoadTexts(const CXmlElement& node, Texts& texts)
{
    texts.m_strName = GetAttribute(node, kName);
    texts.m_strObject1 = GetAttribute(node, kObject1);
    SplitObject2(GetAttribute(node, kObject2), texts.m_strObject2Label, texts.m_strObject2Value);
    texts.m_strRelationalOperator = GetAttribute(node, kOperator);
    // Must follow SplitObject2, which supplies the label tested here. A later save writes the new
    // wording.
    UpgradeOldComparison(texts.m_strObject2Label, texts.m_strObject1, texts.m_strRelationalOperator);
}

void CM0200_FieldItem::SaveTexts(const Texts& texts, CXmlElement& element)
{
    element.SetAttribute(kName, texts.m_strName);
    element.SetAttribute(kObject1, texts.m_strObject1);
    element.SetAttribute(kObject2, JoinObject2(texts.m_strObject2Label, texts.m_strObject2Value));
    element.SetAttribute(kOperator, texts.m_strRelationalOperator);
}

void CM0200_FieldItem::RenameTexts(Texts& texts, const CM0200_FieldRenamer& renamer)
{
    texts.m_strName = renamer.GetNewName(texts.m_strName);
    QString column;
    // The renamer works on bare column names, so the name is taken out of the label and the label
    // rebuilt. Labels with kLabelNewColumnPrefix and typed-in values are left alone.
    if (ColumnOfLabel(texts.m_strObject2Label, kLabelDBColumnPrefix, column))
        texts.m_strObject2Label = DBColumnLabel(renamer.GetNewName(column));
}

CM0200_FieldItem::Texts CM0200_FieldItem::CopyTexts(const CM0200_FieldItem& source, bool keepName)
{
    // The order must match the members of Texts; swapped strings would still compile.
    return {keepName ? source.GetName() : QString(), source.GetObject1(), source.GetObject2Label(),
            source.GetObject2Value(), source.GetRelationalOperator()};
}
