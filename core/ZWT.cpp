#include "core/ZWT.h"

#include "core/HeadlessServices.h"

namespace {
CZWTApp* g_app = nullptr;
}

CZWTApp::CZWTApp(const QString& programFolder)
    : m_pINI(std::make_unique<CZWTINI>(programFolder)), m_services(std::make_unique<CHeadlessServices>())
{
    g_app = this;
}

CZWTApp::~CZWTApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CZWTApp* CZWTApp::Instance() { return g_app; }

void CZWTApp::SetServices(std::unique_ptr<CUiServices> services) { m_services = std::move(services); }
