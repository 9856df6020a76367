// Pictures of the data folder (the body-zone artwork), installed apart from the program.
#pragma once

#include "platform/controls/ExtCtrls.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace dcs {

// Each picture file is decoded at its first use and kept, once for every image: a zone
// tap shows the kept pixels without copying them, and the file is read again only when
// its size or time has changed. A kept picture holds its pixels alone, no file bytes,
// at most kMaxKeptPixels of them and kMaxKeptSide on a side. GUI thread only.
class TDataPictures {
public:
    // The most pixels a kept picture holds (4 MiB): a larger one is kept scaled down to
    // this, its sides in proportion. The zone images stretch their picture into boxes of
    // about 180 by 230 pixels at 96 DPI, which this leaves room for several times over.
    static constexpr int64_t kMaxKeptPixels = int64_t(1) << 20;
    // The most pixels a kept picture has on a side: a wider or taller one is kept scaled
    // down to this too. The drawing library stretches nothing from a picture more than
    // about 32,700 pixels wide or tall into a zone image, its fixed-point coordinates
    // running out near 2^15.
    static constexpr int64_t kMaxKeptSide = int64_t(1) << 14;

    // Shows ADataFolder + "\" + AFile in AImage. Best-effort: a missing or unreadable
    // file, or one that is no regular file, leaves the image as it was and answers false,
    // so no handler stops half way over artwork. A file that is there but gives no picture
    // (too large, damaged, unreadable) is named on stderr with the reason, once a run.
    bool Load(TImage* AImage, const std::string& ADataFolder, const std::string& AFile);

private:
    // Says on stderr why APath gives no picture, the first time it does.
    void Refused(const std::string& APath, const std::string& AWhy);

    struct TKept {
        uintmax_t Size = 0;
        std::filesystem::file_time_type Time;
        std::unique_ptr<TGraphic> Graphic;  // null: the file gave no picture
    };
    std::map<std::string, TKept> FKept;
    std::set<std::string> FRefused;  // the files named on stderr so far
};

}  // namespace dcs
