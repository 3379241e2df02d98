#pragma once
// The milestone lines around a column test, shared by the single-column test panes and the
// all-column test view: "★★★ 単列テスト（平均レコード）開始 ★★★" before the test, and after it
// "…正常終了 ★★★" when it succeeded, "…異常終了 ★★★" when it failed; a cancelled test has no end
// line but one that says it was cancelled. The pressed button is disabled while the test runs.
#include <QString>
#include <functional>

class CKSX;
class QWidget;

class CColumnTestStep {
public:
    enum Result { kSucceeded = 0, kFailed = 1, kCancelled = 2 };

    // `test` is "単列テスト" or "全列テスト", `source` the bracketed test data; `button` may be
    // null (left enabled). Returns the test's result.
    static int Run(const QString& test, const QString& source, QWidget* button, const std::function<int()>& run);
    // Re-reads the input files under the progress window, before a test on an original record.
    static int ReloadOrgDB(CKSX& document);
};
