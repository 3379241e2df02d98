/*
 * Compares the chosen encoding with the one CTextEncoding::DetectFile finds in the file and lets
 * the user settle a difference.
 */
#include "dialogs/EncodingChoice.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "platform/TextEncoding.h"

int CEncodingChoice::Choose(const QString& shownPath, const QString& examinedPath, short chosen,
                            const QString& chosenName, short& code)
{
    if (chosen == 0) {
        code = 0;
        return kTaken;
    }
    const int detected = CTextEncoding::DetectFile(examinedPath, nullptr, chosen);
    if (detected < 2 || detected > 6)
        return kUnknown;
    if (detected == chosen) {
        code = chosen;
        return kTaken;
    }
    CMessageAlert question(nullptr, 190, 189, MessageType::kYesNoCancel, shownPath,
                           CTextEncoding::CodeName(detected), chosenName);
    if (question.m_nResult == MessageAnswer::kYes)
        code = short(detected);
    else if (question.m_nResult == MessageAnswer::kNo)
        code = chosen;
    else
        return kCancelled;
    return kTaken;
}
