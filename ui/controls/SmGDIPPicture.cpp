/*
 * Reads image sizes straight from JPEG, PNG, BMP, TIFF and GIF header bytes, and implements a
 * picture that keeps its encoded bytes and decodes them again for each use. Loading from bytes,
 * from a stream or from the streamed "Data" property stores the bytes, clears FIsEmpty and calls
 * GetImageSizes. Drawing, filling and brush creation all go through Decode, which does nothing for
 * an empty picture and otherwise passes the decoded image to a callback. DrawDecoded copies the
 * decoded image's pixel details and size into the fields, so those reflect the last draw.
 */
#include "ui/controls/SmGDIPPicture.h"

#include "platform/base/Strings.h"
#include "platform/classes/Streaming.h"
#include "platform/controls/Graphics.h"
#include "ui/controls/CanvasGraphics.h"

#include <memory>
#include <new>

namespace dcs::smooth {

// ------------------------------------------------------------ header readers

namespace {

// Bounds-checked reads: every reader stops at the end of the data.
struct Reader {
    const std::vector<uint8_t>& D;
    size_t Pos = 0;
    bool Byte(uint8_t& b)
    {
        if (Pos >= D.size())
            return false;
        b = D[Pos++];
        return true;
    }
    // Checks at first and then compares n with what is left, so at + n is never computed and
    // cannot overflow: with 10 bytes, Has(8, 4) tests 4 <= 2 and fails.
    bool Has(size_t at, size_t n) const { return at <= D.size() && n <= D.size() - at; }
    // These getters do no checking; each caller first proves the bytes exist with Has.
    uint16_t BE16(size_t at) const { return uint16_t((D[at] << 8) | D[at + 1]); }
    uint16_t LE16(size_t at) const { return uint16_t(D[at] | (D[at + 1] << 8)); }
    uint32_t LE32(size_t at) const
    {
        return uint32_t(D[at]) | (uint32_t(D[at + 1]) << 8) | (uint32_t(D[at + 2]) << 16) | (uint32_t(D[at + 3]) << 24);
    }
};

}  // namespace

THeaderSize ReadJPEGSize(const std::vector<uint8_t>& data)
{
    Reader r {data};
    // A JPEG starts with the FF D8 start-of-image marker.
    if (!r.Has(0, 2) || data[0] != 0xFF || data[1] != 0xD8)
        return {};
    r.Pos = 2;
    uint8_t m = 0;
    if (!r.Byte(m))
        return {};
    // Each pass expects m to be an FF marker prefix; a segment that is not followed by FF ends the
    // walk with 0 x 0.
    while (m == 0xFF) {
        uint8_t b = 0;
        if (!r.Byte(b))
            return {};
        // Repeated FF bytes are fill before the marker code.
        if (b == 0xFF)
            continue;
        // The baseline, extended and progressive start-of-frame markers carry the frame size.
        if (b == 0xC0 || b == 0xC1 || b == 0xC2) {
            // Segment length and sample precision, then height and width.
            if (!r.Has(r.Pos + 3, 4))
                return {};
            // After the marker byte, Pos points at the two-byte length; precision follows, then
            // height at Pos+3 and width at Pos+5, returned as width, height.
            return {r.BE16(r.Pos + 5), r.BE16(r.Pos + 3)};
        }
        // These marker codes have no length field, so there is nothing to skip.
        if (b == 0x01 || (b >= 0xD0 && b <= 0xD7))
            continue;
        if (!r.Has(r.Pos, 2))
            return {};
        // The length counts its own two bytes, so adding it to Pos lands on the next marker: a
        // length of 16 at Pos 4 moves Pos to 20.
        const uint16_t len = r.BE16(r.Pos);
        if (len < 2)
            return {};  // a length below its own two bytes would loop or run backwards
        r.Pos += len;
        if (!r.Byte(m))
            return {};
    }
    return {};
}

THeaderSize ReadPNGSize(const std::vector<uint8_t>& data)
{
    static const uint8_t sig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    Reader r {data};
    // 24 bytes cover the 8-byte signature, the IHDR chunk's length and type, and its big-endian
    // width and height.
    if (!r.Has(0, 24) || !std::equal(sig, sig + 8, data.begin()))
        return {};
    // Width fills bytes 16 to 19 and height bytes 20 to 23; reading from 18 and 22 keeps their low
    // 16 bits.
    return {r.BE16(18), r.BE16(22)};
}

THeaderSize ReadBMPSize(const std::vector<uint8_t>& data)
{
    Reader r {data};
    if (!r.Has(0, 26) || data[0] != 'B' || data[1] != 'M')
        return {};
    // Width and height are 32-bit little-endian at 18 and 22; the casts keep only their low 16
    // bits.
    return {uint16_t(r.LE32(18)), uint16_t(r.LE32(22))};
}

THeaderSize ReadTIFFSize(const std::vector<uint8_t>& data)
{
    Reader r {data};
    if (!r.Has(0, 8))
        return {};
    // The offset of the first image directory, read as little-endian.
    const uint32_t ifd = r.LE32(4);
    if (!r.Has(ifd, 2))
        return {};
    const unsigned n = r.LE16(ifd);
    // All-ones marks a tag not yet seen, so the loop can stop as soon as both are found.
    uint32_t w = 0xFFFFFFFF, h = 0xFFFFFFFF;
    for (unsigned i = 0; i < n; ++i) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 3 starts
        // at 8 + 2 + 36 = 46.
        const size_t e = size_t(ifd) + 2 + size_t(i) * 12;
        // A directory cut short by the end of the data gives 0 x 0.
        if (!r.Has(e, 12))
            break;
        const uint16_t tag = r.LE16(e);
        // Tags 256 and 257 are image width and length; the value sits in the entry's last four
        // bytes.
        if (tag == 256)
            w = r.LE32(e + 8);
        else if (tag == 257)
            h = r.LE32(e + 8);
        if (w != 0xFFFFFFFF && h != 0xFFFFFFFF)
            return {uint16_t(std::abs(int32_t(w))), uint16_t(std::abs(int32_t(h)))};
    }
    return {};
}

THeaderSize ReadGIFSize(const std::vector<uint8_t>& data)
{
    Reader r {data};
    // 13 bytes cover the signature, version, screen size, flags, background and aspect bytes.
    if (!r.Has(0, 13) || data[0] != 'G' || data[1] != 'I' || data[2] != 'F')
        return {};
    r.Pos = 13;
    // Bit 7 of the flags means a global colour table of 3 << (n + 1) bytes follows: low bits 7
    // skip 768 bytes.
    if (data[10] & 0x80)
        r.Pos += 3u << ((data[10] & 7) + 1);
    uint8_t b = 0;
    // Takes the first 0x2C byte found after that point as the image descriptor; its left and top
    // come first, then width at Pos+4 and height at Pos+6.
    while (r.Byte(b))
        if (b == 0x2C) {
            if (!r.Has(r.Pos, 10))
                return {};
            return {r.LE16(r.Pos + 4), r.LE16(r.Pos + 6)};
        }
    return {};
}

namespace {
// With its dot, in upper case; empty without one.
std::string UpperExtension(const std::string& fileName)
{
    // The last dot is used, so "a.b.png" gives ".PNG".
    const size_t dot = fileName.find_last_of('.');
    return dot == std::string::npos ? "" : UpperCase(fileName.substr(dot));
}
}  // namespace

THeaderSize ReadSizeByExtension(const std::string& fileName, const std::vector<uint8_t>& data)
{
    const std::string ext = UpperExtension(fileName);
    if (ext == ".JPG" || ext == ".JPEG")
        return ReadJPEGSize(data);
    if (ext == ".PNG")
        return ReadPNGSize(data);
    if (ext == ".BMP")
        return ReadBMPSize(data);
    if (ext == ".TIFF" || ext == ".TIF")
        return ReadTIFFSize(data);
    if (ext == ".GIF")
        return ReadGIFSize(data);
    return {};
}

// ------------------------------------------------------------------ picture

template <class Use> bool TSmGDIPPicture::Decode(Use use)
{
    // An empty picture is never decoded and its callback never runs; otherwise the result is
    // DecodePictureBytes's.
    if (FIsEmpty)
        return false;
    // The callback always gets a null stream.
    return DecodePictureBytes(FData, [&](TGPImage& image) { use(image, nullptr); });
}

void TSmGDIPPicture::AssignPicture(const TSmGDIPPicture* Source)
{
    if (!Source) {
        Clear();
        return;
    }
    CopyBytes(*Source);
}

void TSmGDIPPicture::Assign(TPersistent* Source)
{
    if (!Source) {
        AssignPicture(nullptr);
        return;
    }
    // Another picture of this class is copied by its bytes.
    if (auto* p = dynamic_cast<TSmGDIPPicture*>(Source)) {
        AssignPicture(p);
        return;
    }
    // A framework graphic (or the graphic of a picture) is kept in its stored form.
    if (CopyGraphic(dynamic_cast<TGraphic*>(Source), Source))
        return;
    // Unsupported sources leave the data and the picture empty, without events.
    FIsEmpty = true;
}

void TSmGDIPPicture::LoadFromBytes(std::vector<uint8_t> Bytes)
{
    // An empty buffer keeps the current picture and fires no event.
    if (Bytes.empty())
        return;
    FData = std::move(Bytes);
    FIsEmpty = false;
    // Sizes are taken before Changed, so OnChange handlers run after them.
    GetImageSizes();
    Changed();
}

void TSmGDIPPicture::LoadFromStream(TStream* Stream)
{
    // A size of 0 or less loads nothing.
    if (!Stream || Stream->Size() <= 0)
        return;
    LoadFromBytes(ReadStreamBytes(*Stream));
}

void TSmGDIPPicture::DefineProperties(TFiler& Filer)
{
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& S) {
            // As LoadFromStream, without OnChange.
            std::vector<uint8_t> bytes = ReadRestBytes(S);
            if (bytes.empty())
                return;
            FData = std::move(bytes);
            FIsEmpty = false;
            GetImageSizes();
        },
        [this](TStream& S) { SaveToStream(&S); }, !FIsEmpty);
}

void TSmGDIPPicture::SizeFile(const std::string& FileName)
{
    // The bytes just read are the file's: its header is read from them.
    const THeaderSize s = ReadSizeByExtension(FileName, FData);
    FWidth = s.Width;
    FHeight = s.Height;
}

bool TSmGDIPPicture::GetImageSizesFromFileName(const std::string& FileName)
{
    // Answers false without touching the file while the picture is empty.
    if (FIsEmpty || FData.empty())
        return false;
    std::vector<uint8_t> file;
    try {
        file = ReadFileBytes(FileName);
    } catch (const EFOpenError&) {
        // The BMP and GIF readers take a file they cannot open for one of no size.
        const std::string ext = UpperExtension(FileName);
        if (ext != ".BMP" && ext != ".GIF")
            throw;
    }
    // After a caught open error the buffer is empty, so the BMP and GIF readers fail their length
    // checks and give 0 x 0.
    const THeaderSize s = ReadSizeByExtension(FileName, file);
    FWidth = s.Width;
    FHeight = s.Height;
    // True even when the header was not recognised and the size is 0 x 0.
    return true;
}

void TSmGDIPPicture::DrawDecoded(TGPGraphics* g, TGPImage& image, const TGPRectF& dest, bool floatRect)
{
    FHasAlpha = image.HasAlphaChannel();
    FHasPalette = image.HasPalette();
    FPixelDepth = image.GetPixelDepth();
    FPixelFormat = image.GetPixelFormat();
    FWidth = int(image.GetWidth());
    FHeight = int(image.GetHeight());
    // With Transparent set, a BMP is colour-keyed: auto mode takes its bottom-left pixel, fixed
    // mode TransparentColor at full alpha.
    if (image.GetFormat() == ifBMP && Transparent) {
        DrawKeyed(g, image, dest,
                  TransparentMode == tmAuto ? BottomLeftColor(image) : ARGBFromColor(255, TransparentColor));
        return;
    }
    // The integer overload truncates each coordinate, so a left edge of 10.7 draws at 10.
    if (floatRect)
        g->DrawImageRect(&image, dest);
    else
        g->DrawImageRect(&image, INT(dest.X), INT(dest.Y), INT(dest.Width), INT(dest.Height));
}

void TSmGDIPPicture::Draw(TCanvas* ACanvas, const TRect& R)
{
    // Nothing is drawn without a canvas or a device handle.
    if (!ACanvas || !ACanvas->Handle())
        return;
    Decode([&](TGPImage& image, IStream*) {
        TCanvasGraphics g(*ACanvas);
        // This branch keys BMPs whatever Transparent says and leaves FWidth and FHeight as they
        // were.
        if (image.GetFormat() == ifBMP) {
            // As a framework bitmap draws itself transparent: unscaled, keyed by its
            // bottom-left pixel.
            DrawKeyed(g.Get(), image,
                      TGPRectF {REAL(R.Left), REAL(R.Top), REAL(image.GetWidth()), REAL(image.GetHeight())},
                      BottomLeftColor(image));
            return;
        }
        FWidth = int(image.GetWidth());
        FHeight = int(image.GetHeight());
        g->DrawImageRect(&image, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    });
}

void TSmGDIPPicture::GDIPDraw(TGPGraphics* Graphics, const TRect& R)
{
    Decode([&](TGPImage& image, IStream*) {
        // The rectangle becomes left, top, width, height and is drawn through the integer
        // overload.
        DrawDecoded(Graphics, image,
                    TGPRectF {REAL(R.Left), REAL(R.Top), REAL(R.Right - R.Left), REAL(R.Bottom - R.Top)}, false);
    });
}

void TSmGDIPPicture::GDIPDraw(TGPGraphics* Graphics, const TGPRectF& R)
{
    Decode([&](TGPImage& image, IStream*) { DrawDecoded(Graphics, image, R, true); });
}

void TSmGDIPPicture::FillRect(TGPGraphics* Graphics, const TGPRectF& R)
{
    Decode([&](TGPImage& image, IStream*) {
        // The brush lives only inside the callback, while the decoded image exists.
        TGPTextureBrush brush(&image, WrapModeTile);
        Graphics->FillRectangle(&brush, R);
    });
}

void TSmGDIPPicture::FillPath(TGPGraphics* Graphics, TGPGraphicsPath* Path)
{
    Decode([&](TGPImage& image, IStream*) {
        TGPTextureBrush brush(&image, WrapModeTile);
        Graphics->FillPath(&brush, Path);
    });
}

TGPTextureBrush* TSmGDIPPicture::CreateTextureBrush(WrapMode Mode)
{
    TGPTextureBrush* brush = nullptr;
    // The brush stays null when the callback does not run, as for an empty picture.
    Decode([&](TGPImage& image, IStream*) { brush = new TGPTextureBrush(&image, Mode); });
    return brush;
}

}  // namespace dcs::smooth
