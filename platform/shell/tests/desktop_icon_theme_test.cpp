#include "platform/shell/DesktopIconTheme.h"
#include "platform/shell/XSettings.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempPath.h"
#include "testing/XSettingsBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dcs {
namespace {

namespace fs = std::filesystem;

// Names and string values of every length modulo 4, so that each padding is read.
std::vector<TXSetting> Settings()
{
    return {
        {TXSetting::Integer, "Xft/DPI", std::string(4, '\x01')},
        {TXSetting::Colour, "Gtk/Colour", std::string(8, '\x02')},
        {TXSetting::String, "Net/ThemeName", "Light"},
        {TXSetting::String, "Net/IconThemeName", "Papirus-Dark"},
    };
}

TEST(XSettingsString, ReadsAStringOfEitherByteOrderAndNothingElse)
{
    const std::string lsb = XSettingsBytes(false, Settings()), msb = XSettingsBytes(true, Settings());
    std::string badOrder = lsb;
    badOrder[0] = 2;
    std::string hugeString = XSettingsBytes(false, {{TXSetting::String, "Net/IconThemeName", "x"}});
    hugeString.replace(hugeString.size() - 8, 4, "\xFF\xFF\xFF\xFF");
    const struct {
        const char* What;
        std::string Bytes;
        std::string Name;
        std::optional<std::string> Value;
    } cases[] = {
        {"least significant byte first", lsb, "Net/IconThemeName", "Papirus-Dark"},
        {"most significant byte first", msb, "Net/IconThemeName", "Papirus-Dark"},
        {"a string between others", msb, "Net/ThemeName", "Light"},
        {"an integer", lsb, "Xft/DPI", std::nullopt},
        {"a colour", msb, "Gtk/Colour", std::nullopt},
        {"the start of a name", lsb, "Net/Icon", std::nullopt},
        {"no such name", lsb, "Net/CursorThemeName", std::nullopt},
        {"no byte order", badOrder, "Net/IconThemeName", std::nullopt},
        {"a string longer than the bytes", hugeString, "Net/IconThemeName", std::nullopt},
        {"nothing", "", "Net/IconThemeName", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XSettingsString(c.Bytes, c.Name), c.Value) << c.What;
    // The string is the last thing written, its length a multiple of 4: any shorter
    // bytes end before it is whole.
    for (size_t n = 0; n < lsb.size(); ++n)
        EXPECT_EQ(XSettingsString(std::string_view(lsb).substr(0, n), "Net/IconThemeName"), std::nullopt) << n;
}

// With no X display to ask: the toolkit's settings files, the user's before the
// system's, each passed over where it names no theme or names one through folders.
TEST(DesktopIconThemeName, FromTheFirstSettingsFileThatNamesATheme)
{
    const fs::path root = TempPath("desktop-theme");
    const std::string key = "[Settings]\ngtk-icon-theme-name=";
    const struct {
        std::string Home, First, Second;  // the files' texts; "" for no file
        std::string Theme;
    } cases[] = {
        {key + "Mine", key + "Site", key + "Vendor", "Mine"},
        {"[Settings]\ngtk-theme-name=Mine\n", "", key + " Vendor \n", "Vendor"},
        {key + "../../usr/share/icons/Evil", key + ".hidden", key + "Vendor", "Vendor"},
        {"[Other]\ngtk-icon-theme-name=Mine\n", key, "", "Adwaita"},
        {"", "", "", "Adwaita"},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        const fs::path home = root / "home", first = root / "first", second = root / "second";
        for (const auto& [folder, text] : {std::pair {home, c.Home}, {first, c.First}, {second, c.Second}})
            if (!text.empty()) {
                fs::create_directories(folder / "gtk-3.0");
                std::ofstream(folder / "gtk-3.0/settings.ini") << text;
            }
        TScopedEnvironment env;
        env.Set("DISPLAY", std::nullopt);
        env.Set("XDG_CONFIG_HOME", home.string());
        env.Set("XDG_CONFIG_DIRS", first.string() + ":" + second.string());
        EXPECT_EQ(DesktopIconThemeName(), c.Theme) << c.Home << " | " << c.First << " | " << c.Second;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace dcs
