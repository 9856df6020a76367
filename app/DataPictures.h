// Pictures of the data folder (the body-zone artwork), installed apart from the program.
#pragma once

#include "platform/controls/ExtCtrls.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace dcs {

// Each picture file is decoded at its first use and kept: a zone tap shows the kept
// picture, and the file is read again only when its size or time has changed. GUI
// thread only.
class TDataPictures {
public:
    // Shows ADataFolder + "\" + AFile in AImage. Best-effort: a missing or unreadable
    // file, or one that is no regular file, leaves the image as it was and answers false,
    // so no handler stops half way over artwork.
    bool Load(TImage* AImage, const std::string& ADataFolder, const std::string& AFile);

private:
    struct TKept {
        uintmax_t Size = 0;
        std::filesystem::file_time_type Time;
        std::unique_ptr<TGraphic> Graphic;  // null: the file gave no picture
    };
    std::map<std::string, TKept> FKept;
};

}  // namespace dcs
