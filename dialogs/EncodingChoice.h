#pragma once
// The encoding of a table file chosen in the file dialog, checked against the file itself: with
// "自動選択" the code is 0 and the file is not examined; otherwise the detected code is taken when it
// agrees, and when it differs the user decides with message 190 (はい detected, いいえ chosen,
// キャンセル neither).
#include <QString>

class CEncodingChoice {
public:
    enum Result { kTaken = 0, kUnknown = 1, kCancelled = 2 };

    // `shownPath` names the file in the question; `examinedPath` is the file read for detection
    // (a working copy may stand in for the chosen file). `code` is written only for kTaken.
    // kUnknown: a fixed encoding was chosen and the file is in none of the codes 2 to 6.
    static int Choose(const QString& shownPath, const QString& examinedPath, short chosen, const QString& chosenName,
                      short& code);
};
