#pragma once
// Where a seam keeps the service a program or a test installed, with a built-in one for when
// none is installed. Each seam instantiates it in its own source file only.
#include <memory>

template <typename Service, typename Fallback = Service>
class CServiceSlot {
public:
    static Service& Current()
    {
        static Fallback fallback;
        return Installed() ? *Installed() : fallback;
    }
    // Installs a service and gives back the one it replaces (null for the built-in one).
    static std::unique_ptr<Service> Install(std::unique_ptr<Service> service)
    {
        std::unique_ptr<Service> old = std::move(Installed());
        Installed() = std::move(service);
        return old;
    }

private:
    static std::unique_ptr<Service>& Installed()
    {
        static std::unique_ptr<Service> service;
        return service;
    }
};
