/*
 * Holds the state of a condition built from a chain of choices: column, target, object and method,
 * plus a value. Each Read method turns the current index into its text in m_texts and, except for
 * the method, into a kind number, and the kind decides what the next list offers. A choice
 * rebuilds the lists after it only when its kind changes, so later choices survive where they
 * still fit. The order column, target, object, method must be kept, because each fill step uses
 * the kind read before it.
 */
#include "dialogs/D311_ChoiceModel.h"

#include "engine/E65_CheckIf.h"
#include "engine/E65_CheckSeiki.h"

namespace {

using Item = CM0200_FieldItem;

const QString kData = QStringLiteral("のデータが");
const QString kFirstChar = QStringLiteral("の先頭文字が");
const QString kFirstTwo = QStringLiteral("の先頭2文字が");
const QString kLength = QStringLiteral("の文字数が");
const QString kNumber = QStringLiteral("の数字が");
const QString kOnly = QStringLiteral("のみで構成される");

QStringList ClassLabels()
{
    return {Item::kLabelDigits.toString(), Item::kLabelSmall.toString(), Item::kLabelCapital.toString(),
            Item::kLabelWideSmall.toString(), Item::kLabelWideCapital.toString()};
}

} // namespace

// Walks the chain once from the top. At each step the first entry or the default method stands,
// and a saved text replaces it only if the new list contains it. The methods are rebuilt whatever
// ReadObject returns, since there is no earlier list to keep.
CD311_ChoiceModel::CD311_ChoiceModel(Columns columns, const CM0200_FieldItem::Texts* item)
    : m_columns(std::move(columns))
{
    FillColumnList();
    m_nColumn = m_aColumns.isEmpty() ? -1 : 0;
    if (item != nullptr) {
        const int found = Select(m_aColumns, item->m_strName);
        if (found >= 0)
            m_nColumn = found;
    }
    ReadColumn();
    FillTargetList();
    if (item != nullptr && Select(m_aTargets, item->m_strObject1) >= 0)
        m_nTarget = Select(m_aTargets, item->m_strObject1);
    ReadTarget();
    FillObjectList();
    if (item != nullptr && Select(m_aObjects, item->m_strObject2Label) >= 0)
        m_nObject = Select(m_aObjects, item->m_strObject2Label);
    ReadObject();
    if (item != nullptr)
        m_texts.m_strObject2Value = item->m_strObject2Value;
    else
        SetDefaultValue();
    RebuildMethods();
    if (item != nullptr && Select(m_aMethods, item->m_strRelationalOperator) >= 0)
        m_nMethod = Select(m_aMethods, item->m_strRelationalOperator);
    ReadMethod();
}

int CD311_ChoiceModel::Select(const QStringList& list, const QString& text)
{
    // As the list control's exact search: whole entries, letter case ignored.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The reserved name is always entry 0, which ReadColumn relies on. With processed {P} and used {A,
// B}, a flow condition offers the reserved name, P, A, B; otherwise P is missing.
void CD311_ChoiceModel::FillColumnList()
{
    m_aColumns = QStringList{m_columns.reservedName};
    if (m_columns.flowCondition)
        m_aColumns += m_columns.processed;
    m_aColumns += m_columns.used;
}

void CD311_ChoiceModel::ReadColumn()
{
    m_texts.m_strName = m_aColumns.value(m_nColumn);
    // Decided by position, not by name: kind 2 is the reserved entry and kind 1 a real column,
    // even one with the same name.
    m_nColumnKind = m_nColumn == 0 ? 2 : 1;
}

void CD311_ChoiceModel::FillTargetList()
{
    m_aTargets = m_nColumnKind == 2 ? QStringList{kNumber} : QStringList{kData, kFirstChar, kFirstTwo, kLength, kNumber};
    m_nTarget = 0;
}

void CD311_ChoiceModel::ReadTarget()
{
    const QString text = m_aTargets.value(m_nTarget);
    m_texts.m_strObject1 = text;
    // The column kind is tested first because kNumber is offered for both kinds of column and
    // means kind 5 for the reserved entry but 4 for a real one.
    if (m_nColumnKind == 2)
        m_nTargetKind = 5;
    else if (text == kData)
        m_nTargetKind = 1;
    else if (text == kFirstChar || text == kFirstTwo)
        m_nTargetKind = 2;
    else if (text == kLength)
        m_nTargetKind = 3;
    else
        m_nTargetKind = 4;
}

// Leaves out empty names and the column selected when the list is built, so that it is not offered
// for comparison with itself.
void CD311_ChoiceModel::AddColumnEntries(const QString& prefix, const QStringList& names)
{
    const QString chosen = m_aColumns.value(m_nColumn);
    for (const QString& name : names)
        if (!name.isEmpty() && name != chosen)
            m_aObjects.append(prefix + name + Item::kLabelColumnSuffix.toString());
}

// Builds the objects for the current target kind and selects the first. Processed columns and the
// last-record entry appear only for a flow condition. Target 1 offers all database columns, target
// 4 only the used ones.
void CD311_ChoiceModel::FillObjectList()
{
    m_aObjects.clear();
    const QString number = Item::kLabelNumber.toString();
    const QString dbPrefix = Item::kLabelDBColumnPrefix.toString();
    const QString newPrefix = Item::kLabelNewColumnPrefix.toString();
    switch (m_nTargetKind) {
    case 1:
        m_aObjects = {Item::kLabelExists.toString(), Item::kLabelString.toString(), Item::kLabelPrevious.toString(),
                      Item::kLabelNext.toString(), Item::kLabelCharSet.toString()};
        m_aObjects += ClassLabels();
        if (m_columns.flowCondition)
            AddColumnEntries(newPrefix, m_columns.processed);
        AddColumnEntries(dbPrefix, m_columns.all);
        break;
    case 2:
        m_aObjects = {Item::kLabelPrevious.toString(), Item::kLabelNext.toString()};
        break;
    case 3:
        m_aObjects = {number};
        break;
    case 4:
        m_aObjects = {number};
        if (m_columns.flowCondition)
            AddColumnEntries(newPrefix, m_columns.processed);
        AddColumnEntries(dbPrefix, m_columns.used);
        break;
    case 5:
        m_aObjects = {number};
        if (m_columns.flowCondition)
            m_aObjects.append(Item::kLabelLastRecord.toString());
        break;
    default:
        break;
    }
    m_nObject = m_aObjects.isEmpty() ? -1 : 0;
}

// The same label gets a different kind under another target: the number label is 8, 9 or 11, and
// the previous-record label is 6 or 7. Each object kind belongs to one target kind, so a changed
// target kind always changes the object kind too.
int CD311_ChoiceModel::KindOfObject(const QString& label) const
{
    switch (m_nTargetKind) {
    case 1:
        if (label == Item::kLabelExists)
            return 1;
        if (label == Item::kLabelString)
            return 4;
        if (label == Item::kLabelPrevious || label == Item::kLabelNext)
            return 6;
        if (label == Item::kLabelCharSet)
            return 2;
        if (ClassLabels().contains(label))
            return 3;
        // What is left under target 1 are the column entries made by AddColumnEntries.
        return 5;
    case 2:
        return 7;
    case 3:
        return 8;
    case 4:
        return label == Item::kLabelNumber ? 9 : 10;
    case 5:
        return label == Item::kLabelNumber ? 11 : 12;
    default:
        return 0;
    }
}

// Returns true when the caller has to run RebuildMethods. Kinds 2 to 5 share eight text methods,
// and 2 and 3 add kOnly, so a move among them adjusts the list in place and keeps the chosen
// method. From 2 to 4 with "を含む" chosen, only kOnly is removed. With kOnly chosen, the same move
// returns true, because that method is no longer offered.
bool CD311_ChoiceModel::ReadObject()
{
    const QString label = m_aObjects.value(m_nObject);
    m_texts.m_strObject2Label = label;
    const int k0 = m_nObjectKind;
    const int k1 = m_nObject < 0 ? 0 : KindOfObject(label);
    m_nObjectKind = k1;
    if (k1 == k0)
        return false;
    const auto textual = [](int k) { return k >= 2 && k <= 5; };
    if (!textual(k0) || !textual(k1))
        return true;
    const bool narrow1 = k1 == 2 || k1 == 3;
    const bool narrow0 = k0 == 2 || k0 == 3;
    if (m_texts.m_strRelationalOperator == kOnly)
        return !narrow1;
    if (narrow0 && !narrow1)
        m_aMethods.removeAll(kOnly);
    else if (!narrow0 && narrow1 && !m_aMethods.contains(kOnly))
        m_aMethods.append(kOnly);
    m_nMethod = int(m_aMethods.indexOf(m_texts.m_strRelationalOperator));
    return false;
}

QStringList CD311_ChoiceModel::MethodsFor(int objectKind)
{
    const QStringList text = {QStringLiteral("を含む"), QStringLiteral("を含まない"), QStringLiteral("と等しい"),
                              QStringLiteral("と異なる"), QStringLiteral("で始まる"), QStringLiteral("で始まらない"),
                              QStringLiteral("で終わる"), QStringLiteral("で終わらない")};
    const QStringList equality = {QStringLiteral("と等しい"), QStringLiteral("と異なる")};
    switch (objectKind) {
    case 0:
        return {};
    case 1:
        return {QStringLiteral("する"), QStringLiteral("しない")};
    case 2:
    case 3:
        // kOnly comes last, which is also where ReadObject appends it, so both ways give the same
        // list.
        return text + QStringList{kOnly};
    case 4:
    case 5:
        return text;
    case 8:
    case 9:
    case 10:
    case 11:
        return equality + QStringList{QStringLiteral("より大きい"), QStringLiteral("より小さい"), QStringLiteral("以上"),
                                      QStringLiteral("以下")};
    default: // 6, 7 and 12 on
        return equality;
    }
}

// The result has to be among MethodsFor of the same kind, or RebuildMethods finds no index. Kind 0
// has no methods and ends with index -1 and an empty text. Kinds 6 to 11 start with "と異なる", kind
// 12 with "と等しい".
QString CD311_ChoiceModel::DefaultMethod(int objectKind)
{
    switch (objectKind) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("する");
    case 2:
    case 3:
        return QStringLiteral("で始まる");
    case 4:
    case 5:
        return QStringLiteral("と等しい");
    default:
        return objectKind >= 12 ? QStringLiteral("と等しい") : QStringLiteral("と異なる");
    }
}

void CD311_ChoiceModel::RebuildMethods()
{
    m_aMethods = MethodsFor(m_nObjectKind);
    m_nMethod = int(m_aMethods.indexOf(DefaultMethod(m_nObjectKind)));
    ReadMethod();
}

void CD311_ChoiceModel::ReadMethod() { m_texts.m_strRelationalOperator = m_aMethods.value(m_nMethod); }

QString CD311_ChoiceModel::DefaultValue(const QString& label)
{
    // In the same order as ClassLabels, whose index is used here: the digits label is entry 0 and
    // gives "0-9".
    static const QStringList ranges = {QStringLiteral("0-9"), QStringLiteral("a-z"), QStringLiteral("A-Z"),
                                       QStringLiteral("ａ-ｚ"), QStringLiteral("Ａ-Ｚ")};
    const int k = int(ClassLabels().indexOf(label));
    if (k >= 0)
        return ranges[k];
    return label == Item::kLabelNumber ? QStringLiteral("0") : QString();
}

void CD311_ChoiceModel::SetDefaultValue()
{
    // Choosing the same object again keeps the present value. The kind is compared as well because
    // the number label is shared: going from kind 8 to 9 leaves the label alone but sets the value
    // back to "0".
    if (m_nObjectKind == m_nRememberedKind && m_texts.m_strObject2Label == m_strRememberedLabel)
        return;
    m_texts.m_strObject2Value = DefaultValue(m_texts.m_strObject2Label);
    m_strRememberedLabel = m_texts.m_strObject2Label;
    m_nRememberedKind = m_nObjectKind;
}

// ReadObject has to come before the other two steps, which use the label and kind it sets.
void CD311_ChoiceModel::AfterTargetKindChange()
{
    FillObjectList();
    const bool rebuild = ReadObject();
    SetDefaultValue();
    if (rebuild)
        RebuildMethods();
}

void CD311_ChoiceModel::ChooseColumn(int index)
{
    if (index < 0 || index >= m_aColumns.size())
        return;
    m_nColumn = index;
    const int oldKind = m_nColumnKind;
    ReadColumn();
    // Going from one real column to another changes only the name; target, object, method and
    // value stay as chosen.
    if (m_nColumnKind == oldKind)
        return;
    FillTargetList();
    const int oldTarget = m_nTargetKind;
    ReadTarget();
    if (m_nTargetKind != oldTarget)
        AfterTargetKindChange();
}

void CD311_ChoiceModel::ChooseTarget(int index)
{
    if (index < 0 || index >= m_aTargets.size())
        return;
    m_nTarget = index;
    const int oldTarget = m_nTargetKind;
    ReadTarget();
    // The first character and the first two characters are both kind 2, so switching between them
    // changes only the target text.
    if (m_nTargetKind != oldTarget)
        AfterTargetKindChange();
}

void CD311_ChoiceModel::ChooseObject(int index)
{
    if (index < 0 || index >= m_aObjects.size())
        return;
    m_nObject = index;
    const bool rebuild = ReadObject();
    // Runs even when the methods stay: going from the digits label to the small-letter label keeps
    // kind 3 but changes the value from "0-9" to "a-z".
    SetDefaultValue();
    if (rebuild)
        RebuildMethods();
}

void CD311_ChoiceModel::ChooseMethod(int index)
{
    if (index < 0 || index >= m_aMethods.size())
        return;
    m_nMethod = index;
    ReadMethod();
}

// True for the kinds whose value is typed in: text for 2 and 4, a number for 8, 9 and 11. Kind 3
// has a value too, but it is fixed by its label.
bool CD311_ChoiceModel::IsValueEnabled() const
{
    const int k = m_nObjectKind;
    return k == 2 || k == 4 || k == 8 || k == 9 || k == 11;
}

bool CD311_ChoiceModel::IsOkEnabled() const
{
    const CM0200_FieldItem::Texts& t = m_texts;
    if (t.m_strName.isEmpty() || t.m_strObject1.isEmpty() || t.m_strRelationalOperator.isEmpty() ||
        t.m_strObject2Label.isEmpty())
        return false;
    const int k = m_nObjectKind;
    if ((k == 2 || k == 4) && t.m_strObject2Value.isEmpty())
        return false;
    if (k == 8 || k == 9 || k == 11) {
        const QString& v = t.m_strObject2Value;
        // "0" is tested by itself because StringToNumber returning 0 is taken as not a number.
        // Other spellings that convert to 0 are refused.
        if (v.isEmpty() || (v != QStringLiteral("0") && CE65_CheckIf::StringToNumber(v) == 0))
            return false;
    }
    return true;
}

// Returns 0 when the condition can be accepted and 338 when the character set fails CheckFormat.
// IsOkEnabled only asks that such a value is not empty, so its form is judged here.
int CD311_ChoiceModel::CheckOk() const
{
    if (m_texts.m_strObject2Label == Item::kLabelCharSet && CE65_CheckSeiki(m_texts.m_strObject2Value).CheckFormat() != 0)
        return 338;
    return 0;
}
