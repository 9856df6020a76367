// The SDL2 presenter for the tests that need a real X server (CI runs them under
// xvfb-run): none, with the reason, where no display can be opened or under the
// sanitizers (the X libraries' own allocations are not ours to answer for).
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/SdlPresenter.h"
#include "platform/win/Application.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace dcs::testing {

inline std::unique_ptr<TSdlPresenter> OpenSdlPresenter(std::string& ASkipReason)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    ASkipReason = "the X libraries are not run under the sanitizers";
    return nullptr;
#endif
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        ASkipReason = "no X server: DISPLAY is not set (run under xvfb-run)";
        return nullptr;
    }
    try {
        return std::make_unique<TSdlPresenter>();
    } catch (const std::exception& e) {
        ASkipReason = std::string("no X server could be opened: ") + e.what();
        return nullptr;
    }
}

// The presenter above with an application that paints through it, both taken down on
// every way out of the test, a failed assertion's early return too. Without a presenter
// there is no application either: the test skips with SkipReason().
class SdlTestApp {
public:
    SdlTestApp() : FPresenter(OpenSdlPresenter(FSkipReason))
    {
        if (!FPresenter)
            return;
        FApp.reset(Create<TApplication>(nullptr));
        Application = FApp.get();
        SetPresenter(FPresenter.get());
    }
    ~SdlTestApp()
    {
        if (!FPresenter)
            return;
        SetPresenter(nullptr);
        Application = nullptr;
        FApp.reset();
        FPresenter.reset();
    }
    SdlTestApp(const SdlTestApp&) = delete;
    SdlTestApp& operator=(const SdlTestApp&) = delete;

    explicit operator bool() const { return FPresenter != nullptr; }
    const std::string& SkipReason() const { return FSkipReason; }
    TSdlPresenter* Presenter() const { return FPresenter.get(); }
    TApplication* App() const { return FApp.get(); }

private:
    std::string FSkipReason;
    std::unique_ptr<TSdlPresenter> FPresenter;
    TOwned<TApplication> FApp;
};

}  // namespace dcs::testing
