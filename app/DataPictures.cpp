#include "app/DataPictures.h"

#include "platform/base/Environment.h"
#include "platform/controls/GraphicFormats.h"
#include "platform/imaging/PictureFiles.h"

#include <exception>
#include <system_error>

namespace dcs {

namespace fs = std::filesystem;

bool TDataPictures::Load(TImage* AImage, const std::string& ADataFolder, const std::string& AFile)
{
    if (AImage == nullptr)
        return false;
    const std::string path = FileSystemPath(ADataFolder + "\\" + AFile);
    // Asked without opening anything: a FIFO or a device is missing artwork, at once.
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const uintmax_t size = fs::file_size(path, error);
    const fs::file_time_type time = error ? fs::file_time_type() : fs::last_write_time(path, error);
    if (error)
        return false;
    auto kept = FKept.find(path);
    if (kept == FKept.end() || kept->second.Size != size || kept->second.Time != time) {
        TKept fresh {size, time, nullptr};
        try {
            std::vector<uint8_t> bytes;
            if (imaging::ReadKnownPictureFile(path, bytes))
                fresh.Graphic = GraphicFromBytes(bytes.data(), bytes.size());
        } catch (const std::exception&) {
        }
        kept = FKept.insert_or_assign(path, std::move(fresh)).first;
    }
    if (!kept->second.Graphic)
        return false;
    AImage->Picture()->SetGraphic(kept->second.Graphic.get());
    AImage->Invalidate();
    return true;
}

}  // namespace dcs
