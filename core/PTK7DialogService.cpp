/*
 * Holds one replaceable dialog service for the process and falls back to a built-in headless one
 * while none is installed.
 */
#include "core/PTK7DialogService.h"

#include "core/HeadlessPTK7DialogService.h"

namespace {
std::unique_ptr<CPTK7DialogService>& Installed()
{
    static std::unique_ptr<CPTK7DialogService> service;
    return service;
}
} // namespace

CPTK7DialogService& CPTK7DialogService::Current()
{
    static CHeadlessPTK7DialogService headless;
    if (Installed())
        return *Installed();
    return headless;
}

std::unique_ptr<CPTK7DialogService> CPTK7DialogService::Install(std::unique_ptr<CPTK7DialogService> service)
{
    // The caller now owns the old service; a reference that Current gave out earlier lasts only as
    // long as it.
    std::unique_ptr<CPTK7DialogService> old = std::move(Installed());
    Installed() = std::move(service);
    return old;
}
