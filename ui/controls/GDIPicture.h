// The simpler picture of the hint windows: encoded bytes decoded for every draw, drawn at
// a point or stretched into a rectangle; its size always comes from decoding. GUI
// thread only.
#pragma once

#include "ui/controls/EncodedPicture.h"
#include "ui/controls/GPGraphics.h"

namespace dcs::smooth {

class TGDIPPicture : public TEncodedPicture {
    DCS_CLASS(TGDIPPicture, TEncodedPicture)

    TGDIPPicture() = default;

    bool DoubleBuffered = false;
    TColor BackgroundColor = clNone;

    // Nil clears (OnChange, then OnClear); another TGDIPPicture is copied and a framework
    // bitmap kept in its stored form; anything else, other graphics and the other
    // picture class included, leaves this one empty without events.
    void Assign(TPersistent* Source) override;
    // Also a stream of size 0: the picture is then not empty but has no data.
    void LoadFromStream(TStream* Stream);
    // On a framework canvas, stretched to Rect; a BMP without the colour of its
    // bottom-left pixel.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void DrawImage(TGPGraphics* Graphics, int X, int Y);
    void DrawImageRect(TGPGraphics* Graphics, int X, int Y, int W, int H);

    // Stored with the form as "Data": the encoded bytes as they are.
    void DefineProperties(TFiler& Filer) override;

protected:
    // Even no bytes make the picture not empty.
    void TakeBytes(std::vector<uint8_t> Bytes) override { SetData(std::move(Bytes)); }
    // Decoded for the size.
    void SizeFile(const std::string&) override { GetImageSizes(); }

private:
    void SetData(std::vector<uint8_t> Bytes);
};

}  // namespace dcs::smooth
