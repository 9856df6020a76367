/*
 * Keeps a picture's encoded bytes as loaded and decodes them only to learn a size or to draw.
 * Every load ends with FData and FIsEmpty set, OnChange raised through Changed, and the size taken
 * by decoding (GetImageSizes) or by the subclass's SizeFile. Resource and stream bytes go through
 * the subclass's TakeBytes, so the subclass decides what they mean.
 */
#include "ui/controls/EncodedPicture.h"

#include "platform/classes/Resources.h"
#include "ui/controls/PictureDecode.h"
#include "ui/controls/RawResources.h"

namespace dcs::smooth {

void TEncodedPicture::DeclareProperties(TClassBuilder<TEncodedPicture>& P)
{
    P.Event("OnClear", &TEncodedPicture::OnClear);
}

void TEncodedPicture::Clear()
{
    FIsEmpty = true;
    FData.clear();
    Changed();
    if (OnClear)
        OnClear(this);
}

void TEncodedPicture::CopyBytes(const TEncodedPicture& Source)
{
    FData = Source.FData;
    // A source with no bytes leaves this picture empty too, and GetImageSizes then returns at
    // once.
    FIsEmpty = FData.empty();
    Changed();
    GetImageSizes();
}

bool TEncodedPicture::CopyGraphic(TGraphic* Graphic, TPersistent* Source)
{
    // A TPicture source stands in for its graphic, replacing whatever Graphic was passed.
    if (auto* holder = dynamic_cast<TPicture*>(Source))
        Graphic = holder->Graphic();
    if (!Graphic)
        return false;
    FData = Graphic->SaveToBytes();
    FIsEmpty = false;
    Changed();
    GetImageSizes();
    return true;
}

bool TEncodedPicture::GetImageSizes()
{
    // FWidth and FHeight change only inside the decode callback, so bytes that do not decode keep
    // the previous size.
    if (FIsEmpty)
        return false;
    return DecodePictureBytes(FData, [&](TGPImage& image) {
        FWidth = int(image.GetWidth());
        FHeight = int(image.GetHeight());
    });
}

void TEncodedPicture::LoadFromFile(const std::string& FileName)
{
    try {
        FData = ReadFileBytes(FileName);
        FIsEmpty = false;
        if (OnClear)
            OnClear(this);
        SizeFile(FileName);
        Changed();
    } catch (...) {
        FData.clear();
        FIsEmpty = true;
    }
}

void TEncodedPicture::LoadFromResourceName(const std::string& ResName)
{
    if (const std::vector<uint8_t>* bytes = FindRawResource(ResName))
        TakeBytes(*bytes);
}

void TEncodedPicture::LoadFromResourceID(int ResID)
{
    const std::vector<uint8_t>* bytes = FindRawResource(ResID);
    if (!bytes)
        throw EResNotFound("Resource " + std::to_string(ResID) + " not found");
    TakeBytes(*bytes);
}

bool TEncodedPicture::LoadFromBytes(const uint8_t* Data, size_t Size)
{
    // Size 0 passes an empty vector, so Data is not read. The result is true only when TakeBytes
    // kept exactly Size bytes and left the picture non-empty.
    TakeBytes(Size ? std::vector<uint8_t>(Data, Data + Size) : std::vector<uint8_t>());
    return !FIsEmpty && FData.size() == Size;
}

void TEncodedPicture::DrawKeyed(TGPGraphics* Graphics, TGPImage& Image, const TGPRectF& Dest, ARGB Key)
{
    TGPImageAttributes attr;
    attr.SetColorKey(Key, Key, ColorAdjustTypeDefault);
    Graphics->DrawImage(&Image, Dest, 0, 0, REAL(Image.GetWidth()), REAL(Image.GetHeight()), UnitPixel, &attr);
}

ARGB TEncodedPicture::BottomLeftColor(TGPImage& Image)
{
    ARGB c = 0;
    GdipBitmapGetPixel(static_cast<GpBitmap*>(Image.nativeImage), 0, INT(Image.GetHeight()) - 1, &c);
    return c;
}

void TEncodedPicture::LoadFromURL(const std::string& Url)
{
    LoadPictureFromURL(
        Url, [&](const std::string& name) { LoadFromResourceName(name); },
        [&](const std::string& file) { LoadFromFile(file); });
}

void TEncodedPicture::SaveToStream(TStream* Stream) const { WriteBytes(Stream, FData); }

}  // namespace dcs::smooth
