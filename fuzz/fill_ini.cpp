// Links: dcs_ui_controls
//
// INI files on arbitrary text, and the fills read from them. The text is a file; every
// section of it is read into a fill, which paints, is saved into a second file and read
// from there into another fill that must save the same text. A probe key written into the
// file must read back while every other key reads as before. A bad hex picture is an
// answer; a crash, a hang, a sanitizer report or a write that changes other keys is a
// finding. Seeds: corpus/fill_ini/.
#include "platform/base/IniFiles.h"
#include "platform/base/Strings.h"
#include "platform/base/SysUtils.h"
#include "ui/controls/GDIPFill.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

using namespace dcs;
using namespace dcs::smooth;

namespace {

[[noreturn]] void Finding() { std::abort(); }

// In memory where the system offers it: every key read or written opens the file.
const std::string& Path(int AWhich)
{
    static const std::string base = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
        "/dcs_fuzz_fill_" + std::to_string(::getpid());
    static const std::string paths[2] = {base + "_a.ini", base + "_b.ini"};
    return paths[AWhich];
}

std::string FileText(const std::string& APath)
{
    std::ifstream f(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every key as the readers see it.
std::map<std::tuple<std::string, std::string>, std::string> Keys(const TIniFile& AIni)
{
    std::map<std::tuple<std::string, std::string>, std::string> keys;
    for (const std::string& s : AIni.ReadSections())
        for (const std::string& k : AIni.ReadSection(s)) {
            keys.emplace(std::make_tuple(s, k), AIni.ReadString(s, k, ""));
            AIni.ReadInteger(s, k, 0);
        }
    return keys;
}

void FillsOf(TIniFile& AIni)
{
    static TGPBitmap bitmap(24, 24);
    static TGPGraphics g(&bitmap);
    for (const std::string& section : AIni.ReadSections()) {
        TGDIPFill fill;
        try {
            fill.LoadFromFile(AIni, section);
        } catch (const EConvertError&) {
            continue;  // a picture that is no hex text
        }
        fill.Focus = true;
        fill.Fill(&g, TGPRectF {1, 1, 22, 22});
        std::remove(Path(1).c_str());
        TIniFile first(Path(1));
        fill.SaveToFile(first, "F");
        const std::string saved = FileText(Path(1));
        TGDIPFill again;
        again.LoadFromFile(first, "F");
        std::remove(Path(1).c_str());
        TIniFile second(Path(1));
        again.SaveToFile(second, "F");
        if (FileText(Path(1)) != saved)
            Finding();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > 4096)
        return 0;
    std::ofstream(Path(0), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    TIniFile ini(Path(0));
    auto before = Keys(ini);
    FillsOf(ini);
    // A write changes its own key only; a section whose name holds a line break (a bare
    // CR inside a header line) is refused and leaves the file as it was.
    const std::string section = before.empty() ? std::string("Probe") : std::get<0>(before.begin()->first);
    if (section.find_first_of("\r\n") != std::string::npos) {
        const std::string text = FileText(Path(0));
        try {
            ini.WriteString(section, "DcsProbe", "probe value");
            Finding();
        } catch (const EIniFileException&) {
        }
        if (FileText(Path(0)) != text)
            Finding();
        std::remove(Path(0).c_str());
        std::remove(Path(1).c_str());
        return 0;
    }
    ini.WriteString(section, "DcsProbe", "probe value");
    if (ini.ReadString(section, "DcsProbe", "") != "probe value")
        Finding();
    auto after = Keys(ini);
    const auto isProbe = [&](const auto& AKey) {
        return SameText(std::get<0>(AKey.first), section) && SameText(std::get<1>(AKey.first), "DcsProbe");
    };
    std::erase_if(before, isProbe);
    std::erase_if(after, isProbe);
    if (after != before)
        Finding();
    std::remove(Path(0).c_str());
    std::remove(Path(1).c_str());
    return 0;
}
