#pragma once
// An application object for model tests: a throw-away program folder, quiet headless services
// whose boxes can be scripted and read back, and a fixed program version.
#include "core/HeadlessServices.h"
#include "core/MissingFileService.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"

#include <QTemporaryDir>
#include <memory>

struct CModelTestFolder {
    QTemporaryDir m_dir;
};

class CModelTestApp : private CModelTestFolder, public CZWTApp {
public:
    CModelTestApp() : CZWTApp(m_dir.path())
    {
        m_strVersion = QStringLiteral("9.9.9 test");
        auto services = std::make_unique<CHeadlessServices>();
        services->SetQuiet(true);
        m_pBoxes = services.get();
        SetServices(std::move(services));
    }
    CHeadlessServices& Boxes() { return *m_pBoxes; }
    QString Folder() const { return m_dir.path() + u'/'; }

private:
    CHeadlessServices* m_pBoxes = nullptr;
};

// Makes an application on a test installation read its settings and record its boxes quietly;
// returns the recording services (owned by the application).
inline CHeadlessServices* StartQuietApp(CZWTApp& app)
{
    app.GetINI()->ReadINI();
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    CHeadlessServices* recording = services.get();
    app.SetServices(std::move(services));
    return recording;
}

// While it lives, every missing-file question of an opening is answered No: the user keeps the
// name and goes on, so the loading that follows meets the missing file.
class CKeepMissingFileNames : public CMissingFileService {
public:
    CKeepMissingFileNames() = default;
    SMissingFileAnswer AskMissingFile(const SMissingFileRequest&) override { return {kNo, {}}; }

    struct Installed {
        Installed() { CMissingFileService::Install(std::make_unique<CKeepMissingFileNames>()); }
        ~Installed() { CMissingFileService::Install(nullptr); }
    };
};
