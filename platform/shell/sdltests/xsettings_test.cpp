// The desktop's icon theme as an X settings manager publishes it, on a real X server
// (run under xvfb-run; without a display the test skips). The test's own connection owns
// the settings selection, as the desktop's settings daemon would.
#include "platform/shell/DesktopIconTheme.h"
#include "platform/shell/XSettings.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempPath.h"
#include "testing/XSettingsBytes.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>

namespace dcs {
namespace {

namespace fs = std::filesystem;

// Plays the settings daemon: a 1x1 window on the test's connection owns the default screen's
// _XSETTINGS_S selection for as long as the object lives.
class TSettingsManager {
public:
    explicit TSettingsManager(Display* D)
        : FDisplay(D), FWindow(XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0))
    {
        const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(D));
        XSetSelectionOwner(D, XInternAtom(D, selection.c_str(), False), FWindow, CurrentTime);
    }
    ~TSettingsManager()
    {
        // Destroying the owner window gives up the selection. The sync makes the server see this
        // before DesktopIconThemeName asks who owns it on its own connection.
        XDestroyWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    // Writes Bytes as the settings property, typed as the property's own atom unless Type names
    // another. The sync lets the reader's separate connection see the new bytes at once.
    void Publish(const std::string& Bytes, Atom Type = None)
    {
        const Atom settings = XInternAtom(FDisplay, "_XSETTINGS_SETTINGS", False);
        XChangeProperty(FDisplay, FWindow, settings, Type == None ? settings : Type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Bytes.data()), int(Bytes.size()));
        XSync(FDisplay, False);
    }

private:
    Display* FDisplay;
    Window FWindow;
};

TEST(DesktopIconThemeName, TheSettingsManagersBeforeTheSettingsFiles)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        GTEST_SKIP() << "no X display";
    const fs::path config = TempPath("xsettings-config");
    fs::create_directories(config / "gtk-3.0");
    std::ofstream(config / "gtk-3.0/settings.ini") << "[Settings]\ngtk-icon-theme-name=FromFile\n";
    TScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", config.string());
    // XDG_CONFIG_DIRS names a folder that is never made, so only the settings file written above
    // can name a theme.
    env.Set("XDG_CONFIG_DIRS", (config / "none").string());

    EXPECT_EQ(DesktopIconThemeName(), "FromFile") << "no settings manager";
    {
        TSettingsManager manager(d);
        const TXSetting dpi {TXSetting::Integer, "Xft/DPI", std::string(4, '\0')};
        const struct {
            const char* What;
            std::string Bytes;
            Atom Type;
            std::string Theme;
        } cases[] = {
            {"named", XSettingsBytes(false, {dpi, {TXSetting::String, "Net/IconThemeName", "FromX"}}), None, "FromX"},
            {"named, the other byte order", XSettingsBytes(true, {{TXSetting::String, "Net/IconThemeName", "X2"}}),
             None, "X2"},
            {"named through folders", XSettingsBytes(false, {{TXSetting::String, "Net/IconThemeName", "../X"}}), None,
             "FromFile"},
            {"not named", XSettingsBytes(false, {dpi}), None, "FromFile"},
            {"a property of another type", XSettingsBytes(false, {{TXSetting::String, "Net/IconThemeName", "FromX"}}),
             XA_STRING, "FromFile"},
        };
        for (const auto& c : cases) {
            manager.Publish(c.Bytes, c.Type);
            EXPECT_EQ(DesktopIconThemeName(), c.Theme) << c.What;
        }
        // Leaves a sound theme published as the manager goes, so the check after the block shows
        // that the theme from the file comes back only because the owner is gone.
        manager.Publish(cases[0].Bytes);
    }
    EXPECT_EQ(DesktopIconThemeName(), "FromFile") << "the settings manager gone";
    XCloseDisplay(d);
    fs::remove_all(config);
}

// Counts the errors that reach the program's own handler. The reader must take its connection's
// error itself, so this stays 0.
int gErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++gErrors;
    return 0;
}

// An owner gone before its settings are read costs the reader its settings, not the
// process; the program's own X error handler is back afterwards.
TEST(ReadXSettingsOf, AWindowGoneReadsAsNoSettings)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        GTEST_SKIP() << "no X display";
    // The window is destroyed and synced, so its id names no window; reading its property then
    // draws an error from the server.
    const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XSync(d, False);
    const XErrorHandler before = XSetErrorHandler(CountError);
    EXPECT_EQ(ReadXSettingsOf(d, gone), "");
    EXPECT_EQ(gErrors, 0) << "the reader's error passed on";
    // Putting the old handler back returns the one in place, which must be CountError again after
    // the read.
    EXPECT_EQ(XSetErrorHandler(before), CountError);
    XCloseDisplay(d);
}

}  // namespace
}  // namespace dcs
