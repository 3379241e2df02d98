/*
 * Builds the process-wide test home and application on the first Init call and hands out paths
 * below that home; WriteInput and FilePath use g_home unchecked, so Init must have run before
 * either.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "core/HeadlessServices.h"
#include "core/ZWT.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>

namespace {
// Reachable until exit; its folder is removed at a normal exit (a crash leaves it for a look).
CTestHome* g_home = nullptr;

void RemoveHome()
{
    delete g_home;
    g_home = nullptr;
}
} // namespace

void FuzzSupport::Init(int* argc, char*** argv)
{
    // g_home doubles as the once-only flag, so a second call changes nothing.
    if (g_home)
        return;
    new QCoreApplication(*argc, *argv);
    g_home = new CTestHome;
    if (!g_home->IsValid())
        std::abort();
    std::atexit(RemoveHome);
    auto* app = new CZWTApp(g_home->Path());
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    app->SetServices(std::move(services));
}

QString FuzzSupport::FilePath(const QString& name) { return g_home->FilePath(name); }

QString FuzzSupport::WriteInput(const QString& name, QByteArrayView bytes)
{
    const QString path = FilePath(name);
    QFile f(path);
    // A short write aborts too, so a target never runs on half its input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    return path;
}
