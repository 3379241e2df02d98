#pragma once
// The application object: owns the settings, the current style sheet, the values of the
// automatic command line and the installed UI services. Exactly one is installed at a time;
// tests construct their own with a program folder of their choice.
#include "core/ZWTINI.h"
#include "core/UiServices.h"

#include <QString>
#include <QStringList>
#include <memory>

class CZWTApp {
public:
    explicit CZWTApp(const QString& programFolder = QString());
    virtual ~CZWTApp();
    static CZWTApp* Instance();

    CZWTINI* GetINI() { return m_pINI.get(); }
    CUiServices& Services() { return *m_services; }
    void SetServices(std::unique_ptr<CUiServices> services);

    bool IsAutoMode() const { return m_bAutoMode; }
    void SetAutoMode(bool on) { m_bAutoMode = on; }
    QString GetVersion() const { return m_strVersion; }

    // Values of the automatic command line.
    QString m_strKSXFile;
    QStringList m_aInputFiles;
    QString m_strOutputFile;
    QString m_strTableFile;
    QString m_strStatusFile;
    int m_nRunFailed = 0;

protected:
    std::unique_ptr<CZWTINI> m_pINI;
    std::unique_ptr<CUiServices> m_services;
    bool m_bAutoMode = false;
    QString m_strVersion;
};
