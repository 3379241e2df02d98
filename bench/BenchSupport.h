#pragma once
// What every benchmark needs: a temporary installation with the application object on it, and the
// process's peak memory.
#include "core/ZWT.h"
#include "model/KSX.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

inline long PeakKB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

class CBenchHome {
public:
    // False (after a line on standard error) when the folder cannot be made.
    bool Create()
    {
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("usr/work"))
            || !QDir(m_dir.path()).mkpath(QStringLiteral("usr/log"))) {
            std::fprintf(stderr, "cannot create a temporary installation\n");
            return false;
        }
        m_pApp = std::make_unique<CZWTApp>(m_dir.path());
        return true;
    }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    CZWTApp& App() { return *m_pApp; }
    // A new document of the application, as opening no style sheet gives it.
    CKSX& NewDocument()
    {
        m_pApp->ResetDocument();
        return *m_pApp->GetDocument();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CZWTApp> m_pApp;
};
