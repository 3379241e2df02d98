#pragma once
// String selection: the part of a value between a start mark and an end mark (each its N-th
// occurrence), then an extraction by character position (characters counted as tagged text counts
// them, a tag being one). A mark matches whole characters, as a character set does: never the
// start of a character that goes on (葛 is not 葛 with its selector) nor a part of one.
#include "model/M040202_StringSelection.h"

#include <QString>

class CE6402_StringSelection {
public:
    // From the style sheet; an absent element or part switches that part off.
    CE6402_StringSelection(const QString& value, const CM040202_StringSelection* selection);
    // From the edited page.
    CE6402_StringSelection(const QString& value, const CStringSelectionValues& values);
    virtual ~CE6402_StringSelection() = default;

    // 0 with the result, 1 on settings a column must not have (the result stays empty).
    int ExecProc();
    QString GetValue() const { return m_strResult; }

    int ExecMark();
    int ExecXtract();
    // The first part switched on with settings it must not have, as the detail dialog words it
    // ("開始マーク（先頭から0番目の「(」）"); empty when every part switched on is valid.
    QString GetInvalidSetting() const;
    // Position of the last code unit of the n-th occurrence of `mark` as whole characters
    // (occurrences do not overlap); -1 when there are fewer.
    static int FindFromMark(const QString& text, const QString& mark, int n);
    // Position of the first code unit of the n-th occurrence; -1 when there are fewer.
    static int FindToMark(const QString& text, const QString& mark, int n);

    QString m_strValue;
    short m_nFromFlag = 0;
    int m_nFromNum = 0;
    QString m_strFromMark;
    short m_nToFlag = 0;
    int m_nToNum = 0;
    QString m_strToMark;
    short m_nXtractFlag = 0;
    int m_nXtractFrom = 0;
    int m_nXtractLength = 0;
    QString m_strResult;

private:
    void TakeValues(const CStringSelectionValues& values);
};
