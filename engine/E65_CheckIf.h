#pragma once
// Evaluates a list of conditions for one record (row extraction and the procedure flow).
// A condition that cannot be interpreted is false; nothing is reported. A character set that the
// condition dialog would refuse, as a style sheet edited by hand can hold it, is no condition a run
// may meet: the run's check of its conditions (CE60_CheckFieldNames) asks CanEvaluate first.
#include "engine/E64_NewDataRecord.h"
#include "model/M010101_DBRecord.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class CE62_SelectRecord;
class CE65_CheckSeiki;
class CE65_StyleProc;
class CM0102_FldFormat;
class CM0200_FieldItem;
class CM02_RecordSelection;
class CM04_TextProcess;
class CM0701_If;

class CE65_CheckIf {
public:
    // Row extraction: recNo is the record's position in the input list from 1, lastRecNo its length.
    CE65_CheckIf(CE62_SelectRecord* selectRecord, CM02_RecordSelection* recordSelection, int recNo,
                 int lastRecNo);
    // Procedure flow: the record context of the style processing and an if definition.
    CE65_CheckIf(CE65_StyleProc* styleProc, CM0701_If* ifDefinition);
    virtual ~CE65_CheckIf();

    // Row extraction: moves the evaluator to the row selection's current record, so one evaluator
    // serves a whole selection.
    void SetRecord(const CE62_SelectRecord* selectRecord, int recNo);
    // Procedure flow: takes the style processing's current record context.
    void SetContext(const CE65_StyleProc* styleProc);

    // An empty list gives false for both. Both stop as soon as the result is known.
    bool CheckAnd();
    bool CheckOr();
    bool CheckFieldItem(const CM0200_FieldItem& item) const;

    // False for an item whose character set is malformed as the condition dialog checks it
    // (CE65_CheckSeiki::CheckFormat), or is stored without the form that ends it ("正規：[0-9",
    // its "]" missing); evaluated, either would test another set than the one written.
    static bool CanEvaluate(const CM0200_FieldItem& item);
    // Message 1095 for such an item: where it is used, the condition as stored, and the set's rules.
    static void ShowNotEvaluable(const CM0200_FieldItem& item, const QString& place);

    // Whether a stands to b as the operator says; false for an unknown operator.
    static bool CompareNumber(const QString& relationalOperator, double a, double b);
    // The subject against the operand, both as if composed (NFC), so that canonically equal texts
    // (が, and か with U+3099, as text from macOS has it) are equal: equal and different by UTF-16
    // code unit of the composed texts; contains, starts and ends with as whole characters of the
    // composed subject (CGraphemes::IndexOf), so that 葛 is not found in 葛 with its selector nor か
    // at the start of か with U+309A (ｶ does start ｶﾞｽ: ﾞ is a character of its own). The values
    // themselves stay as they are.
    static bool CompareString(const QString& relationalOperator, QStringView subject, QStringView operand);
    // The leading decimal number of the text (white space, also U+3000, then sign, digits, point,
    // exponent), 0 when the text does not begin with one. Only ASCII digits count; no hex, "inf"
    // or "nan".
    static double StringToNumber(QStringView text);

    // The named column's value in the current record; the name itself when no such column exists.
    QString GetDBFieldString(const QString& name) const;
    QString GetNewFieldString(const QString& name) const;
    // The same read as a number; 0 when no such column exists.
    double GetDBFieldNumber(const QString& name) const;
    double GetNewFieldNumber(const QString& name) const;

    std::vector<CM0200_FieldItem*> m_aFieldItems; // not owned
    // The record under test and its neighbours (null records where there are none); processed
    // records only in the procedure flow.
    CM010101_DBRecord m_prevRecord;
    CM010101_DBRecord m_curRecord;
    CM010101_DBRecord m_nextRecord;
    CE64_NewDataRecord m_prevNewRecord;
    CE64_NewDataRecord m_curNewRecord;
    CE64_NewDataRecord m_nextNewRecord;
    int m_nRecNo = 0;
    int m_nLastRecNo = 0;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM04_TextProcess* m_pTextProcess = nullptr;

private:
    // What an item says, read once per run: its texts, its operator, and the columns its name
    // stands for in the field definitions and processed columns it was read with.
    struct CItem {
        QString name, op, label, value;
        QString composedValue; // the value as a text operand: composed once per run
        int object = 0;     // what of the value the item tests (an Object in the source)
        int stringOp = 0;   // an Op below
        int numberOp = 0;
        double number = 0;  // the value as a number
        bool recordNumber = false;
        int newIndex = -1;  // processed column of the name
        int orderIndex = -1; // field definition of the name
        std::shared_ptr<CE65_CheckSeiki> set; // the value read as a character set, parsed once
    };
    CItem ReadItem(const CM0200_FieldItem& item) const;
    // Item i of m_aFieldItems, read on its first use; all are read again when the list or the
    // document pointers changed.
    const CItem& ItemAt(size_t i);
    void CheckItemsRead();
    bool Check(const CItem& item) const;
    static int StringOp(const QString& op);
    static int NumberOp(const QString& op);
    static bool CompareNumber(int op, double a, double b);
    // Both texts composed already.
    static bool CompareComposed(int op, QStringView subject, QStringView operand);
    // The subject against the operand as CompareString does, each composed in a buffer of the
    // evaluator where it is not composed already (the operand unless `operandComposed`).
    bool CompareTexts(int op, QStringView subject, QStringView operand, bool operandComposed = false) const;

    // The value of a column of a DB or processed record; empty without a record.
    struct Subject {
        bool found = false;
        bool processed = false;
        int index = -1;
    };
    Subject FindSubject(const CItem& item) const;
    // -1 previous, 0 current, 1 next; a view of the record's own value, not a copy: conditions
    // run once per record and value.
    QStringView SubjectValue(const Subject& subject, int which) const;
    bool HasNeighbour(const Subject& subject, int which) const;
    // Processed columns are looked up only while processed records exist (not in row extraction).
    int NewFieldIndex(const QString& name) const;
    bool CheckRecordNumber(const CItem& item) const;
    bool CheckData(const CItem& item, const Subject& subject, QStringView value) const;
    bool CheckPrefix(const CItem& item, const Subject& subject, QStringView value, int n) const;
    bool CheckNumber(const CItem& item, QStringView value) const;
    void TakeDocument();

    QString m_strReservedDBRecNo;
    QString m_strReservedOutRecNo;
    mutable QString m_subjectBuffer, m_operandBuffer; // composed texts, kept from record to record
    std::vector<CItem> m_aItems;
    std::vector<bool> m_aItemRead;
    std::vector<const CM0200_FieldItem*> m_aItemsRead; // what m_aItems were read from
    const CM0102_FldFormat* m_pItemsFldFormat = nullptr;
    const CM04_TextProcess* m_pItemsTextProcess = nullptr;
};
