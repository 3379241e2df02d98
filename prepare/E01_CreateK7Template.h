#pragma once
// A layout template from the style sheet's sample document: the document is copied to the chosen
// path and the layout application turns the copy into a template (started, not waited for).
#include <QString>

class CKSX;

class CE01_CreateK7Template {
public:
    explicit CE01_CreateK7Template(const QString& templatePath);
    virtual ~CE01_CreateK7Template() = default;

    // 0 when the script was started or the user cancelled in the layout-application dialog;
    // 1 on failure (PT-K7 asked to quit once it may have been started). The caller shows 245.
    int ExecProc(CKSX* doc = nullptr);

    QString m_strTemplatePath;
};
