#include "app/PresetTable.h"

#include "platform/base/Environment.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Dialogs.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace dcs {

std::size_t ReadPresetTable(const std::string& APath, TFrequencyTable& ATable)
{
    struct stat st {};
    if (::stat(FileSystemPath(APath).c_str(), &st) != 0 && errno == ENOENT)
        return 0;
    try {
        // The file stream opens without waiting and only a regular file: a FIFO with
        // no writer, a device or a folder of that name is an error at once.
        TFileStream file(APath, fmOpenRead);
        // Straight into the table: a double cut by the end of the file keeps its low bytes.
        const int64_t expected = std::min<int64_t>(file.Size(), int64_t(PresetTableBytes));
        const int64_t done = file.Read(ATable.data(), int64_t(PresetTableBytes));
        if (done < expected)
            throw EInOutError(APath + ": read error");
        return std::size_t(done);
    } catch (const EFOpenError& e) {
        throw EInOutError(e.Message());
    }
}

void LoadPresetTable(const std::string& APath, TFrequencyTable& ATable)
{
    try {
        ReadPresetTable(APath, ATable);
    } catch (const Exception&) {
        MessageBoxW(0, "Cannot Open File!", "ERROR", MB_OK);
    }
}

double PresetToneFrequency(const TFrequencyTable& ATable, int AIndex, int ATone)
{
    const double f = ATable.at(std::size_t(AIndex)).at(std::size_t(PresetFirstTone + ATone));
    return f > 1.0 ? f : 20000.0;
}

}  // namespace dcs
