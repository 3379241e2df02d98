#pragma once
// The choices of the condition detail dialogs, without widgets: four cascading lists (column,
// target, comparison object, method) and a value, each list depending on the one before, so
// that only combinations the condition evaluator understands can be made. The row-extraction
// dialog and the flow's condition dialog (which adds the processed columns, the output record
// number and the last line) share it; the dialogs mirror its lists and call its choose functions
// for the user's choices.
//
// Kinds start at 0, so the first reading of each list always counts as a change. A choice that
// keeps its kind keeps the later lists as they are: the object list still leaves out the column
// that was chosen when it was filled.
#include "model/M0200_FieldItem.h"

#include <QString>
#include <QStringList>

class CD311_ChoiceModel {
public:
    struct Columns {
        QString reservedName;  // the record-number column, always first
        QStringList processed; // the processed columns (flow conditions only), in list order
        QStringList used;      // the used columns, in use order
        QStringList all;       // every column definition, in definition order
        bool flowCondition = false;
    };

    // Opens on the item's texts, or on a new condition's defaults when `item` is null.
    CD311_ChoiceModel(Columns columns, const CM0200_FieldItem::Texts* item);

    const QStringList& ColumnList() const { return m_aColumns; }
    const QStringList& TargetList() const { return m_aTargets; }
    const QStringList& ObjectList() const { return m_aObjects; }
    const QStringList& MethodList() const { return m_aMethods; }
    int ColumnIndex() const { return m_nColumn; }
    int TargetIndex() const { return m_nTarget; }
    int ObjectIndex() const { return m_nObject; }
    int MethodIndex() const { return m_nMethod; }
    QString Value() const { return m_texts.m_strObject2Value; }
    int ObjectKind() const { return m_nObjectKind; }

    // The user's choices; each runs the cascade.
    void ChooseColumn(int index);
    void ChooseTarget(int index);
    void ChooseObject(int index);
    void ChooseMethod(int index);
    void SetValue(const QString& value) { m_texts.m_strObject2Value = value; }

    bool IsValueEnabled() const;
    bool IsOkEnabled() const;
    // At OK: 0 to close, or the message id to show (338: a malformed character set).
    int CheckOk() const;
    const CM0200_FieldItem::Texts& Result() const { return m_texts; }

    static QStringList MethodsFor(int objectKind);
    static QString DefaultMethod(int objectKind);
    static QString DefaultValue(const QString& label);

private:
    void FillColumnList();
    void ReadColumn();
    void FillTargetList();
    void ReadTarget();
    void FillObjectList();
    // Reads the object label and kind; true when the method list must be rebuilt.
    bool ReadObject();
    void RebuildMethods();
    void ReadMethod();
    void SetDefaultValue();
    void AfterTargetKindChange();
    int KindOfObject(const QString& label) const;
    void AddColumnEntries(const QString& prefix, const QStringList& names);
    static int Select(const QStringList& list, const QString& text);

    Columns m_columns;
    QStringList m_aColumns, m_aTargets, m_aObjects, m_aMethods;
    int m_nColumn = -1, m_nTarget = -1, m_nObject = -1, m_nMethod = -1;
    int m_nColumnKind = 0, m_nTargetKind = 0, m_nObjectKind = 0;
    QString m_strRememberedLabel;
    int m_nRememberedKind = 0;
    CM0200_FieldItem::Texts m_texts;
};
