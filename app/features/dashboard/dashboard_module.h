#pragma once

#include <memory>

namespace quillory {

class Core;
class HomeLayoutService;

// The dashboard: the home layout the user arranges, kept for the whole app.
class DashboardModule {
public:
    explicit DashboardModule(Core &core);
    ~DashboardModule();
    DashboardModule(const DashboardModule &) = delete;
    DashboardModule &operator=(const DashboardModule &) = delete;

    Core &core() { return _core; }
    operator Core &() { return _core; }

    HomeLayoutService &homeLayout();

private:
    Core &_core;
    std::unique_ptr<HomeLayoutService> _homeLayout;
};

}  // namespace quillory
