#include "ui/controls/EncodedPicture.h"

#include "ui/controls/PictureDecode.h"
#include "ui/controls/RawResources.h"

namespace dcs::smooth {

void TEncodedPicture::Changed()
{
    if (OnChange)
        OnChange(this);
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
    FIsEmpty = FData.empty();
    Changed();
    GetImageSizes();
}

bool TEncodedPicture::CopyGraphic(TGraphic* Graphic, TPersistent* Source)
{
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
        TakeResource(*bytes);
}

void TEncodedPicture::LoadFromURL(const std::string& Url)
{
    LoadPictureFromURL(
        Url, [&](const std::string& name) { LoadFromResourceName(name); },
        [&](const std::string& file) { LoadFromFile(file); });
}

void TEncodedPicture::SaveToStream(TStream* Stream) const { WriteBytes(Stream, FData); }

}  // namespace dcs::smooth
