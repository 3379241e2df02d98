#pragma once
// What the record tests of the row-extraction and sort views share: their milestone lines and
// the gathering of every input record under the shown progress window.
// - "★★★ <test>開始 ★★★" before a test; after it "★★★ <test>正常終了 ★★★" or
//   "★★★ <test>異常終了 ★★★", and no line at all after a cancel.
// - GatherRecords sets the sub-step "オリジナルDBレコードを設定しています..." with one step per
//   input file and stops at the first step that reports a cancel.
#include "model/M010101_RecordList.h"

#include <QString>

class CM0101_OrgDB;

class CRecordTestSteps {
public:
    using RecordList = CM010101_RecordList;

    static void LogStart(const QString& test);
    // `result` 0 is success.
    static void LogEnd(const QString& test, int result, bool cancelled);
    // Empties `records`, then appends all records of each input file in file order. True when the
    // user cancelled (the records gathered until then stay).
    static bool GatherRecords(const CM0101_OrgDB& orgDB, RecordList& records);
};
