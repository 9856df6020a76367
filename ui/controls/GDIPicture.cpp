/*
 * Holds a picture as encoded bytes and decodes them through DecodePictureBytes on every draw, onto
 * a framework canvas or a GDI+ graphics. Assign, SetData, LoadFromStream and the streamed "Data"
 * property all set FData and FIsEmpty. SetData also measures the image and signals a change, while
 * the streamed load does neither.
 */
#include "ui/controls/GDIPicture.h"

#include "platform/classes/Streaming.h"
#include "platform/controls/Graphics.h"
#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/PictureDecode.h"

namespace dcs::smooth {

void TGDIPPicture::Assign(TPersistent* Source)
{
    // A null source clears the picture.
    if (!Source) {
        Clear();
        return;
    }
    // Marked empty first, so a source that matches neither branch leaves the picture empty.
    FIsEmpty = true;
    // A bitmap, or the graphic of a picture, in its own file form (BMP for a bitmap).
    if (CopyGraphic(dynamic_cast<TBitmap*>(Source), Source))
        return;
    if (auto* p = dynamic_cast<TGDIPPicture*>(Source))
        CopyBytes(*p);
}

void TGDIPPicture::SetData(std::vector<uint8_t> Bytes)
{
    FData = std::move(Bytes);
    // Even an empty vector makes the picture not empty.
    FIsEmpty = false;
    // Measured before Changed, so listeners see the new size.
    GetImageSizes();
    Changed();
}

void TGDIPPicture::LoadFromStream(TStream* Stream)
{
    if (!Stream)
        return;
    SetData(ReadStreamBytes(*Stream));
}

void TGDIPPicture::DefineProperties(TFiler& Filer)
{
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& S) {
            // Loaded as it is: no measuring, no events.
            FData = ReadRestBytes(S);
            FIsEmpty = false;
        },
        [this](TStream& S) { SaveToStream(&S); }, !FIsEmpty);
}

void TGDIPPicture::Draw(TCanvas* ACanvas, const TRect& R)
{
    // Without a canvas handle nothing is drawn and nothing is decoded.
    if (FIsEmpty || !ACanvas || !ACanvas->Handle())
        return;
    DecodePictureBytes(FData, [&](TGPImage& image) {
        TCanvasGraphics g(*ACanvas);
        if (image.GetFormat() == ifBMP) {
            // As a framework bitmap stretches itself transparent, keyed by its bottom-left
            // pixel.
            DrawKeyed(g.Get(), image, TGPRectF {REAL(R.Left), REAL(R.Top), REAL(R.Width()), REAL(R.Height())},
                      BottomLeftColor(image));
            return;
        }
        // A non-BMP draw also updates the stored size from the decoded image.
        FWidth = int(image.GetWidth());
        FHeight = int(image.GetHeight());
        g->DrawImageRect(&image, R.Left, R.Top, R.Width(), R.Height());
    });
}

void TGDIPPicture::DrawImage(TGPGraphics* Graphics, int X, int Y)
{
    if (!FIsEmpty)
        DecodePictureBytes(FData, [&](TGPImage& image) { Graphics->DrawImage(&image, X, Y); });
}

void TGDIPPicture::DrawImageRect(TGPGraphics* Graphics, int X, int Y, int W, int H)
{
    if (!FIsEmpty)
        DecodePictureBytes(FData, [&](TGPImage& image) { Graphics->DrawImageRect(&image, X, Y, W, H); });
}

}  // namespace dcs::smooth
