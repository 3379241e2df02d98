#pragma once
// Converts an RTG parameter file into a new style sheet.
#include <QString>

class CE01_ConvertRTG2KSX {
public:
    explicit CE01_ConvertRTG2KSX(const QString& rtgPath);
    virtual ~CE01_ConvertRTG2KSX();
    int SetKSXFName();          // the settings' RTG working style sheet; always 0
    int ExecProc();             // 0 on success, 1 on failure after its own messages
    QString GetKSXFName() const { return m_strKSXFName; }

private:
    QString m_strRTGFName;
    QString m_strKSXFName;
};
