// The picture of the smooth controls: keeps the image file's encoded bytes exactly as
// loaded and decodes the whole buffer again for every draw or measurement. GUI thread
// only.
#pragma once

#include "platform/base/Streams.h"
#include "platform/classes/Classes.h"
#include "ui/controls/EncodedPicture.h"
#include "ui/controls/GPGraphics.h"
#include "ui/controls/PictureDecode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dcs::smooth {

enum TTransparentMode {
    tmAuto,
    tmFixed
};

// Header size readers: they stop at the end of the data and answer 0 x 0 for anything
// they do not recognise. The 16-bit results are the low halves of the stored sizes.
struct THeaderSize {
    uint16_t Width = 0;
    uint16_t Height = 0;
};
THeaderSize ReadJPEGSize(const std::vector<uint8_t>& data);
THeaderSize ReadPNGSize(const std::vector<uint8_t>& data);
THeaderSize ReadBMPSize(const std::vector<uint8_t>& data);
THeaderSize ReadTIFFSize(const std::vector<uint8_t>& data);
THeaderSize ReadGIFSize(const std::vector<uint8_t>& data);
// By the file name's extension (case-insensitive); other extensions give 0 x 0.
THeaderSize ReadSizeByExtension(const std::string& fileName, const std::vector<uint8_t>& data);

class TSmGDIPPicture : public TEncodedPicture {
    DCS_CLASS(TSmGDIPPicture, TEncodedPicture)

    TSmGDIPPicture() = default;

    bool Transparent = false;
    TTransparentMode TransparentMode = tmAuto;
    TColor TransparentColor = 0xFFFFFF;
    bool DoubleBuffered = false;
    std::string ID;
    int PixelFormat() const { return FPixelFormat; }
    int PixelDepth() const { return FPixelDepth; }
    bool HasAlpha() const { return FHasAlpha; }
    bool HasPalette() const { return FHasPalette; }

    // Copies another picture's bytes; nil clears (OnChange, then OnClear). Any other
    // source leaves the picture empty without events.
    void Assign(TPersistent* Source) override;
    void AssignPicture(const TSmGDIPPicture* Source);
    // Nothing for a stream of size 0; reads the whole stream from its start.
    void LoadFromStream(TStream* Stream);
    // Nothing for no bytes.
    void LoadFromBytes(std::vector<uint8_t> Bytes);
    using TEncodedPicture::LoadFromBytes;

    // On a framework canvas: a BMP at its own size at Rect's top-left corner, without the
    // colour of its bottom-left pixel; any other image stretched to Rect.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // Sizes the picture from the named file's header, by its extension, not from its own
    // bytes; nothing while it is empty. A JPEG, PNG or TIFF file that cannot be read
    // raises its open error, a BMP or GIF is then 0 x 0.
    bool GetImageSizesFromFileName(const std::string& FileName);
    void GDIPDraw(TGPGraphics* Graphics, const TRect& Rect);
    void GDIPDraw(TGPGraphics* Graphics, const TGPRectF& Rect);
    // Tiled from the surface's origin.
    void FillRect(TGPGraphics* Graphics, const TGPRectF& R);
    void FillPath(TGPGraphics* Graphics, TGPGraphicsPath* Path);
    // A texture brush of the decoded image (the caller owns it); nil when empty.
    TGPTextureBrush* CreateTextureBrush(WrapMode Mode = WrapModeTile);

    // Stored with the form as "Data": the encoded bytes as they are.
    void DefineProperties(TFiler& Filer) override;

protected:
    void TakeBytes(std::vector<uint8_t> Bytes) override { LoadFromBytes(std::move(Bytes)); }
    // A file is sized from its header, by its extension.
    void SizeFile(const std::string& FileName) override;

private:
    template <class Use> bool Decode(Use use);
    void DrawDecoded(TGPGraphics* g, TGPImage& image, const TGPRectF& dest, bool floatRect);

    int FPixelDepth = 0, FPixelFormat = 0;
    bool FHasAlpha = false, FHasPalette = false;
};

}  // namespace dcs::smooth
