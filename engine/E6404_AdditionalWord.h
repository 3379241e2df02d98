#pragma once
// Prefix and suffix of a processed value; each is added to an empty value only when its flag says so.
#include "model/M040204_AdditionalWord.h"

#include <QString>

class CE6404_AdditionalWord {
public:
    // From the style sheet; an absent element adds nothing.
    CE6404_AdditionalWord(const QString& value, const CM040204_AdditionalWord* words);
    // From the edited page.
    CE6404_AdditionalWord(const QString& value, const CAdditionalWordValues& values);
    virtual ~CE6404_AdditionalWord() = default;

    // Always 0; run once per object.
    int ExecProc();
    QString GetValue() const { return m_strResult; }

    QString m_strValue;
    QString m_strPrefix;
    short m_nPrefixIfEmpty = 0;
    QString m_strSuffix;
    short m_nSuffixIfEmpty = 0;
    QString m_strResult;
};
