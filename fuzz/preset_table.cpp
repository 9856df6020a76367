// Links: dcs_app
//
// The preset table's reader on arbitrary file contents: the bytes, written to a file,
// are read into a table as start-up reads "pre.data". What lands must be the file's
// first bytes unchanged, the rest must keep what the table held, and every tone a
// player would be tuned to must be a frequency above 1 Hz (or the 20000 Hz of an entry
// that names none). Anything else, a crash or a message box is a finding. Seeds:
// corpus/preset_table/.
#include "app/PresetTable.h"
#include "platform/controls/Dialogs.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace dcs;

namespace {

[[noreturn]] void Finding() { std::abort(); }

const std::string path = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
    "/dcs_fuzz_pre_" + std::to_string(::getpid()) + ".data";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMessageBoxHook([](HWND, const std::string&, const std::string&, UINT) -> int { Finding(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > 2 * PresetTableBytes)
        return 0;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    TFrequencyTable table;
    std::memset(table.data(), 0xA5, sizeof table);
    LoadPresetTable(path, table);
    std::remove(path.c_str());
    const auto* bytes = reinterpret_cast<const uint8_t*>(table.data());
    const size_t read = std::min(Size, PresetTableBytes);
    if (std::memcmp(bytes, Data, read) != 0)
        Finding();
    for (size_t i = read; i < PresetTableBytes; ++i)
        if (bytes[i] != 0xA5)
            Finding();
    for (int p = 0; p < PresetCount; ++p)
        for (int t = 0; t < PresetTones; ++t) {
            const double f = PresetToneFrequency(table, p, t);
            if (!(f > 1.0))
                Finding();
        }
    return 0;
}
