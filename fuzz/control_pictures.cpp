// Links: dcs_ui_controls
//
// The controls' pictures on arbitrary bytes; the first byte picks the way in. 0: a
// picture file as an image control loads it (the class its content picks), drawn and
// saved, which must load again at the same size. 1: the same bytes as the stored
// Picture.Data of a window's image, which either is a read error or writes back as it
// reads. 2: the smooth controls' two picture classes loading the bytes from a stream,
// measuring, drawing (colour-keyed too) and tiling them. A crash, a hang, a sanitizer
// report or a picture past the picture size rule is a finding. Seeds: the decoder
// fixtures behind each way's byte, in corpus/control_pictures/.
#include "platform/base/Streams.h"
#include "platform/classes/TextForm.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/GraphicFormats.h"
#include "platform/imaging/ImageCodecs.h"
#include "ui/controls/GDIPFill.h"
#include "ui/controls/GDIPicture.h"
#include "ui/controls/SmGDIPPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace dcs;
using namespace dcs::smooth;

namespace {

[[noreturn]] void Finding() { std::abort(); }

// Pictures past a million pixels are decoded once only: every draw decodes afresh, and
// the size rule lets a few kilobytes of runs stand for 2^25 pixels.
bool Large(int64_t AWidth, int64_t AHeight) { return AWidth * AHeight > (int64_t(1) << 20); }

void FrameworkPicture(const std::vector<uint8_t>& Bytes)
{
    std::unique_ptr<TGraphic> g = GraphicFromBytes(Bytes.data(), Bytes.size());
    if (!g)
        return;
    if (!imaging::PictureSizeFits(g->Width(), g->Height()))
        Finding();
    if (Large(g->Width(), g->Height()))
        return;
    TBitmap canvas;
    canvas.SetSize(16, 16);
    canvas.Canvas()->StretchDraw(TRect {0, 0, 16, 16}, g.get());
    canvas.Canvas()->Draw(-3, -3, g.get());
    const std::vector<uint8_t> saved = g->SaveToBytes();
    std::unique_ptr<TGraphic> back = GraphicFromBytes(saved.data(), saved.size());
    if (!back || back->Width() != g->Width() || back->Height() != g->Height())
        Finding();
}

void StoredPicture(const std::vector<uint8_t>& Bytes)
{
    const std::string text = "object I: TImage\n  Picture.Data = {" + BytesToHex(Bytes) + "}\nend\n";
    TOwned<TImage> image(Create<TImage>(nullptr));
    try {
        ReadComponentFromText(text, image.get());
    } catch (const EReadError&) {
        return;
    }
    if (!imaging::PictureSizeFits(std::max(image->Picture()->Width(), 1), std::max(image->Picture()->Height(), 1)))
        Finding();
    const std::string written = ComponentToText(image.get());
    TOwned<TImage> again(Create<TImage>(nullptr));
    ReadComponentFromText(written, again.get());
    if (ComponentToText(again.get()) != written)
        Finding();
}

void SmoothPictures(const std::vector<uint8_t>& Bytes)
{
    static TGPBitmap bitmap(16, 16);
    static TGPGraphics g(&bitmap);
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    TSmGDIPPicture smooth;
    smooth.LoadFromStream(&stream);
    if (smooth.Width() != 0 && !imaging::PictureSizeFits(smooth.Width(), smooth.Height()))
        Finding();
    if (Large(smooth.Width(), smooth.Height()))
        return;
    smooth.GDIPDraw(&g, TGPRectF {0, 0, 16, 16});
    smooth.Transparent = true;
    smooth.GDIPDraw(&g, TRect {-2, -2, 14, 14});
    smooth.FillRect(&g, TGPRectF {0, 0, 16, 16});
    TGDIPPicture hint;
    hint.LoadFromStream(&stream);
    hint.DrawImage(&g, 1, 1);
    hint.DrawImageRect(&g, 0, 0, 16, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2 || Size > 65536)
        return 0;
    const std::vector<uint8_t> bytes(Data + 1, Data + Size);
    switch (Data[0] % 3) {
    case 0: FrameworkPicture(bytes); break;
    case 1: StoredPicture(bytes); break;
    default: SmoothPictures(bytes); break;
    }
    return 0;
}
