#include "app/DataPictures.h"

#include "dsp/resize/ResizeEntries.h"
#include "platform/base/Environment.h"
#include "platform/controls/GraphicFormats.h"
#include "platform/imaging/PictureFiles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <system_error>

namespace dcs {

namespace fs = std::filesystem;

namespace {

// The picture as kept: its pixels alone (a JPEG's file stays behind), shared with each
// image that shows it; a large one scaled down first (null when there is no room for
// that). Every zone picture kept for the run, and the windows' copies of it, held a
// 2^25-pixel picture as 128 MiB each.
std::unique_ptr<TGraphic> Kept(TGraphic& ADecoded)
{
    auto kept = std::make_unique<TPngImage>();
    const int64_t w = ADecoded.Width(), h = ADecoded.Height();
    const double scale = std::min(std::sqrt(double(TDataPictures::kMaxKeptPixels) / double(w * h)),
                                  double(TDataPictures::kMaxKeptSide) / double(std::max(w, h)));
    if (scale >= 1) {
        kept->Assign(&ADecoded);
        return kept;
    }
    const int sw = std::max(1, int(double(w) * scale)), sh = std::max(1, int(double(h) * scale));
    // Each kept pixel is the mean of those it stands for (premultiplied, as the surfaces
    // hold them). Stretched by the drawing library, a picture 32,766 pixels or more on a
    // side was kept wholly transparent.
    TBitmap scaled;
    scaled.SetSize(sw, sh);
    cairo_surface_t* from = ADecoded.Surface();
    cairo_surface_t* to = scaled.Surface();
    if (!from || !to || cairo_image_surface_get_format(from) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    if (vpiResize_8u_C4R(cairo_image_surface_get_data(from), VpiSize {int(w), int(h)},
                         cairo_image_surface_get_stride(from), VpiRect {0, 0, int(w), int(h)},
                         cairo_image_surface_get_data(to), cairo_image_surface_get_stride(to), VpiSize {sw, sh},
                         double(sw) / double(w), double(sh) / double(h), InterpSuper) != StatusOk)
        return nullptr;
    cairo_surface_mark_dirty(to);
    kept->Assign(&scaled);
    return kept->Empty() ? nullptr : std::move(kept);
}

}  // namespace

void TDataPictures::Refused(const std::string& APath, const std::string& AWhy)
{
    if (FRefused.insert(APath).second)
        std::fprintf(stderr, "dorvaquent: a body-zone picture is not shown: %s\n", AWhy.c_str());
}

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
        std::string refused;
        try {
            std::unique_ptr<TGraphic> decoded;
            imaging::TCodecResult why = imaging::TCodecResult::UnknownFormat;
            {
                std::vector<uint8_t> bytes;
                if (imaging::ReadKnownPictureFile(path, bytes))
                    decoded = GraphicFromBytes(bytes.data(), bytes.size(), &why);
            }
            if (decoded) {
                fresh.Graphic = Kept(*decoded);
                if (!fresh.Graphic)
                    refused = PictureRefusal(path, imaging::TCodecResult::OutOfMemory);
            } else {
                refused = PictureRefusal(path, why);
            }
        } catch (const std::exception& e) {
            refused = e.what();
        }
        if (!refused.empty())
            Refused(path, refused);
        kept = FKept.insert_or_assign(path, std::move(fresh)).first;
    }
    if (!kept->second.Graphic)
        return false;
    AImage->Picture()->SetGraphic(kept->second.Graphic.get());
    AImage->Invalidate();
    return true;
}

}  // namespace dcs
