/*
 * Implements fonts, graphics held as cairo image surfaces, bitmaps, pictures, and the canvas that
 * draws through cairo and Pango. Decoded pixels are premultiplied and owned by the surface itself.
 * Graphics copied from one another share the surface unless the source says its pixels change, and
 * a bitmap makes its own copy before its canvas first draws on a shared one. Graphics stream as
 * one binary Data property holding their file bytes; a picture puts its graphic's class name
 * before those bytes so that reading can make the right class.
 */
#include "platform/controls/Graphics.h"

#include "platform/base/Streams.h"
#include "platform/classes/Streaming.h"
#include "platform/controls/GraphicFormats.h"
#include "platform/controls/GraphicsInternal.h"
#include "platform/gdi/FontSystem.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureFiles.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

namespace dcs {

namespace {

// $00BBGGRR of any colour; clNone and clDefault are black.
uint32_t PlainRGB(TColor Color)
{
    if (Color == clNone || Color == clDefault)
        return 0;
    // The mask drops the top byte, leaving only the three colour bytes.
    return static_cast<uint32_t>(ColorToRGB(Color)) & 0xFFFFFF;
}

}  // namespace

uint32_t ColorToARGB(TColor Color)
{
    uint32_t c = PlainRGB(Color);
    // Red and blue swap places and alpha is set opaque: $00336699 (red $99, blue $33) becomes
    // $FF996633.
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void RegisterColorIdents();  // ColorNames.cpp

namespace {
// Stored forms write colours by name.
const bool kColorIdentsRegistered = (RegisterColorIdents(), true);
}  // namespace

// ---------------------------------------------------------------------------------
// TFont

namespace {
// The names follow TFontStyle's order, so name i stands for bit i of Style.
const TEnumInfo kFontStyles {"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
}

void TFont::DeclareProperties(TClassBuilder<TFont>& P)
{
    P.Integer("Color", &TFont::FColor, &TFont::SetColor, "TColor").Default(clWindowText);
    P.Integer("Height", &TFont::FHeight, &TFont::SetHeight);
    // Made non-empty, so an emptied name is written too (left out, it read back as made).
    P.String("Name", &TFont::FName, &TFont::SetName).NoDefault();
    P.Set("Style", "TFontStyles", kFontStyles, &TFont::FStyle, &TFont::SetStyle).Default(0);
}

// Each setter below calls Changed only when the value actually differs.
void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TFont::SetName(const std::string& V)
{
    if (V != FName) {
        FName = V;
        Changed();
    }
}

void TFont::SetHeight(int V)
{
    if (V != FHeight) {
        FHeight = V;
        Changed();
    }
}

// Converts the pixel height to points at the font's own resolution. Height -16 at 96 ppi gives
// -lround(-16*72/96) = 12; a positive (cell) height gives a negative size.
int TFont::Size() const { return -static_cast<int>(std::lround(FHeight * 72.0 / FPixelsPerInch)); }

// SetSize(9) at 96 ppi gives lround(9*96/72) = 12, stored as height -12.
void TFont::SetSize(int V) { SetHeight(-static_cast<int>(std::lround(V * FPixelsPerInch / 72.0))); }

void TFont::SetColor(TColor V)
{
    if (V != FColor) {
        FColor = V;
        Changed();
    }
}

void TFont::SetStyle(TFontStyles V)
{
    if (V != FStyle) {
        FStyle = V;
        Changed();
    }
}

void TFont::Assign(TPersistent* Source)
{
    if (auto* f = As<TFont>(Source)) {
        // The difference is measured before copying, so OnChange fires only when something
        // changed, and only once.
        bool diff = f->FName != FName || f->FHeight != FHeight || f->FColor != FColor || f->FStyle != FStyle;
        FName = f->FName;
        FHeight = f->FHeight;
        FColor = f->FColor;
        FStyle = f->FStyle;
        if (diff)
            Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------
// TGraphic

namespace {

// The surface cairo made, or null (the failed one destroyed) when it could not make it:
// a graphic too large for a surface, or out of memory, is empty.
cairo_surface_t* MadeOrNull(cairo_surface_t* S)
{
    if (cairo_surface_status(S) == CAIRO_STATUS_SUCCESS)
        return S;
    cairo_surface_destroy(S);
    return nullptr;
}

// Only this object's address serves as the key; its contents are never read.
const cairo_user_data_key_t kOwnPixels {};

void FreeOwnPixels(void* Pixels) { delete static_cast<std::vector<uint32_t>*>(Pixels); }

// A surface over Pixels (W by H premultiplied ARGB32, rows without padding), which owns
// them from then on; null, and the pixels freed, when it cannot be made.
cairo_surface_t* SurfaceOwning(std::unique_ptr<std::vector<uint32_t>> Pixels, int W, int H)
{
    cairo_surface_t* s = nullptr;
    const int stride = W * int(sizeof(uint32_t));
    // The surface can point straight into the vector only when cairo's stride for W equals 4*W;
    // otherwise no surface is made, and the pixels are freed on return.
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, W) == stride)
        s = MadeOrNull(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Pixels->data()),
                                                           CAIRO_FORMAT_ARGB32, W, H, stride));
    // With the user data attached, cairo calls FreeOwnPixels when the surface is destroyed, so
    // release hands ownership of the vector to the surface.
    if (s && cairo_surface_set_user_data(s, &kOwnPixels, Pixels.get(), FreeOwnPixels) == CAIRO_STATUS_SUCCESS) {
        Pixels.release();
        return s;
    }
    // If attaching fails, the surface is destroyed first, and then the unique_ptr frees the
    // pixels.
    if (s)
        cairo_surface_destroy(s);
    return nullptr;
}

// A surface of its own with S's pixels, or null when there is no room for them. Its
// pixels are taken as decoded pixels are, from the program's own heap.
cairo_surface_t* CopyOf(cairo_surface_t* S)
{
    const int w = cairo_image_surface_get_width(S), h = cairo_image_surface_get_height(S);
    std::unique_ptr<std::vector<uint32_t>> pixels;
    try {
        // bad_alloc is caught so that a picture with no room answers null instead of throwing.
        pixels = std::make_unique<std::vector<uint32_t>>(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    cairo_surface_t* copy = SurfaceOwning(std::move(pixels), w, h);
    if (copy) {
        cairo_t* cr = cairo_create(copy);
        cairo_set_source_surface(cr, S, 0, 0);
        // SOURCE replaces the new pixels, alpha included, instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return copy;
}

}  // namespace

TGraphic::~TGraphic()
{
    if (FSurface)
        cairo_surface_destroy(FSurface);
}

int TGraphic::Width() const { return FSurface ? cairo_image_surface_get_width(FSurface) : 0; }
int TGraphic::Height() const { return FSurface ? cairo_image_surface_get_height(FSurface) : 0; }

void TGraphic::Draw(TCanvas* ACanvas, const TRect& R)
{
    cairo_t* cr = ACanvas ? ACanvas->Handle() : nullptr;
    if (!cr || !FSurface || R.IsEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
    cairo_clip(cr);
    cairo_translate(cr, R.Left, R.Top);
    // Maps the whole surface onto R: a 100×50 picture drawn into a 200×200 rectangle is scaled by
    // 2 across and by 4 down.
    cairo_scale(cr, double(R.Width()) / cairo_image_surface_get_width(FSurface),
                double(R.Height()) / cairo_image_surface_get_height(FSurface));
    cairo_set_source_surface(cr, FSurface, 0, 0);
    // Scaled, the edge pixels would be blended with the nothing beyond the picture and
    // fade: two pictures stretched edge to edge showed a light seam where they meet.
    // Padding repeats the edge pixels instead, and the clip keeps them inside R.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TGraphic::SetSurface(cairo_surface_t* S)
{
    // SurfaceReplacing runs first, so a subclass can drop whatever draws on the old surface before
    // it is destroyed.
    SurfaceReplacing();
    if (FSurface)
        cairo_surface_destroy(FSurface);
    // S's reference is taken over; null leaves the graphic empty.
    FSurface = S;
    Changed();
}

void TGraphic::SetSize(int W, int H)
{
    // A non-positive width or height makes the graphic empty.
    if (W <= 0 || H <= 0) {
        SetSurface(nullptr);
        return;
    }
    SetSurface(MadeOrNull(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H)));
}

namespace {

cairo_status_t WriteBytes(void* Closure, const unsigned char* Data, unsigned int Len)
{
    static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Len);
    return CAIRO_STATUS_SUCCESS;
}

uint32_t Premultiply(uint32_t Argb)
{
    uint32_t a = Argb >> 24;
    if (a == 255)
        return Argb;
    // Each channel is scaled by alpha with rounding: alpha 128 and channel 200 give
    // (200*128+127)/255 = 100.
    auto ch = [&](int shift) { return ((((Argb >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

}  // namespace

uint32_t StraightPixel(uint32_t Premultiplied)
{
    uint32_t a = Premultiplied >> 24;
    // A fully transparent pixel becomes all zero, since its colour cannot be recovered; an opaque
    // pixel is returned unchanged.
    if (a == 255 || a == 0)
        return a ? Premultiplied : 0;
    auto ch = [&](int shift) {
        // Divides by alpha with rounding and clamps to 255: channel 100 at alpha 128 gives
        // (25500+64)/128 = 199.
        return std::min<uint32_t>(255, (((Premultiplied >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
    };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

bool TGraphic::DecodeToSurface(const uint8_t* Data, size_t Size)
{
    imaging::TDecodedImage img;
    // Null data answers UnknownFormat without asking the codecs.
    FDecodeResult = Data ? imaging::DecodeImage(Data, Size, img) : imaging::TCodecResult::UnknownFormat;
    if (FDecodeResult != imaging::TCodecResult::Ok)
        return false;
    // The decoded pixels become the surface's own, premultiplied where they lie (rows of
    // 32-bit pixels are what the surface keeps): a copy held the picture twice at once.
    auto pixels = std::make_unique<std::vector<uint32_t>>(std::move(img.Pixels));
    for (uint32_t& p : *pixels)
        p = Premultiply(p);
    cairo_surface_t* s = SurfaceOwning(std::move(pixels), img.Width, img.Height);
    if (!s) {
        // Any failure to make the surface, including a stride that does not match, is reported as
        // out of memory.
        FDecodeResult = imaging::TCodecResult::OutOfMemory;
        return false;
    }
    SetSurface(s);
    return true;
}

bool TGraphic::LoadFromBytes(const uint8_t* Data, size_t Size) { return DecodeToSurface(Data, Size); }

std::string TGraphic::SaveToPngBytes() const
{
    std::string out;
    if (FSurface)
        cairo_surface_write_to_png_stream(FSurface, WriteBytes, &out);
    return out;
}

std::vector<uint8_t> TGraphic::SaveToBytes() const
{
    std::string png = SaveToPngBytes();
    // Graphics without their own format save as PNG.
    return {png.begin(), png.end()};
}

void TGraphic::LoadFromFile(const std::string& FileName)
{
    std::vector<uint8_t> bytes;
    // Whether the file cannot be read or cannot be decoded, the error is the same EInvalidGraphic
    // naming this class.
    if (!imaging::ReadKnownPictureFile(FileName, bytes) || !LoadFromBytes(bytes.data(), bytes.size()))
        throw EInvalidGraphic("\"" + FileName + "\" is no picture of class " + ClassName());
}

void TGraphic::SaveToFile(const std::string& FileName) const
{
    std::vector<uint8_t> bytes = SaveToBytes();
    std::ofstream f(FileName, std::ios::binary);
    // A failure to open the file and a failure to write it are both reported as "Cannot create
    // file".
    if (!f || !f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())))
        throw EFCreateError("Cannot create file \"" + FileName + "\"");
}

void TGraphic::Assign(TPersistent* Source)
{
    if (auto* g = As<TGraphic>(Source); g && !g->FSurface && !g->Empty()) {
        // A graphic that keeps its picture otherwise (no surface) hands over its file,
        // decoded here into pixels.
        std::vector<uint8_t> bytes = g->SaveToBytes();
        // If decoding fails, the graphic ends up empty instead of keeping its old picture.
        if (!DecodeToSurface(bytes.data(), bytes.size()))
            SetSurface(nullptr);
        return;
    }
    if (auto* g = As<TGraphic>(Source)) {
        // Pixels that never change are shared: a picture shown in several images was held
        // once for each.
        cairo_surface_t* s = !g->FSurface ? nullptr
            : g->PixelsChange()           ? CopyOf(g->FSurface)
                                          : cairo_surface_reference(g->FSurface);
        SetSurface(s);
        return;
    }
    TPersistent::Assign(Source);
}

namespace {

std::vector<uint8_t> ReadRest(TStream& S)
{
    // Reads from the current position to the end; a position past the size gives no bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(S.Size() - S.Position(), 0)));
    if (!bytes.empty())
        S.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

}  // namespace

void TGraphic::DefineProperties(TFiler& Filer)
{
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& S) {
            std::vector<uint8_t> bytes = ReadRest(S);
            if (!LoadFromBytes(bytes.data(), bytes.size()))
                throw EReadError("The stored picture is no picture this program reads");
        },
        [this](TStream& S) {
            std::vector<uint8_t> bytes = SaveToBytes();
            S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        },
        !Empty());
}

// ---------------------------------------------------------------------------------
// TBitmap

TBitmap::~TBitmap()
{
    if (FCr)
        cairo_destroy(FCr);
}

void TBitmap::SurfaceReplacing()
{
    // The canvas drew on the surface going away: it starts again on the next one.
    if (FCanvas)
        FCanvas->SetHandle(nullptr);
    if (FCr)
        cairo_destroy(FCr);
    // The next Canvas call makes a new context on the new surface.
    FCr = nullptr;
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>();
    // A context is made lazily, and only when there is a surface; without one, the canvas is
    // returned with no handle and draws nothing.
    if (FSurface && !FCr) {
        // Pixels assigned from another graphic are still its own too: drawn on, they are
        // this bitmap's alone. Without room for them the canvas draws nothing, where it
        // drew on the pixels the other picture shows (a kept zone picture turned red in
        // both windows); the next call tries again.
        if (cairo_surface_get_reference_count(FSurface) > 1) {
            cairo_surface_t* own = CopyOf(FSurface);
            if (!own)
                return FCanvas.get();
            cairo_surface_destroy(FSurface);
            FSurface = own;
        }
        // cairo_create takes its own reference on the surface.
        FCr = cairo_create(FSurface);
        FCanvas->SetHandle(FCr);
    }
    return FCanvas.get();
}

std::vector<uint8_t> TBitmap::SaveToBytes() const
{
    int w = Width(), h = Height();
    // A 54-byte header (14-byte file header plus 40-byte info header) followed by 4 bytes per
    // pixel: a 2×2 bitmap makes 70 bytes.
    std::vector<uint8_t> file(54 + size_t(w) * h * 4);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(-h));  // top-down rows
    // One plane, 32 bits per pixel.
    file[26] = 1;
    file[28] = 32;
    put32(34, uint32_t(size_t(w) * h * 4));
    put32(38, 3780);
    put32(42, 3780);
    if (FSurface) {
        cairo_surface_flush(FSurface);
        const uint8_t* px = cairo_image_surface_get_data(FSurface);
        int stride = cairo_image_surface_get_stride(FSurface);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
            for (int x = 0; x < w; ++x)
                put32(54 + (size_t(y) * w + x) * 4, StraightPixel(row[x]));
        }
    }
    return file;
}

// ---------------------------------------------------------------------------------
// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

namespace {

// A new, empty graphic of the same class as G.
std::unique_ptr<TGraphic> SameClass(const TGraphic& G)
{
    TClass c = G.ClassType();
    // Uses the class's own creator. Without one, or when it makes no graphic, the object is
    // deleted and a plain TGraphic is made instead.
    TObject* o = c->PlainCreator() ? c->PlainCreator()() : nullptr;
    if (auto* g = dynamic_cast<TGraphic*>(o))
        return std::unique_ptr<TGraphic>(g);
    delete o;
    return std::make_unique<TGraphic>();
}

}  // namespace

void TPicture::SetGraphic(TGraphic* Value)
{
    // An empty value clears the picture; OnChange fires in either case.
    if (!Value || Value->Empty()) {
        FGraphic.reset();
    } else {
        // A fresh graphic of Value's class is made, so the picture owns its own graphic and Value
        // stays the caller's.
        auto g = SameClass(*Value);
        g->Assign(Value);
        FGraphic = std::move(g);
    }
    if (OnChange)
        OnChange(this);
}

void TPicture::LoadFromFile(const std::string& FileName)
{
    std::vector<uint8_t> bytes;
    imaging::TCodecResult why = imaging::TCodecResult::UnknownFormat;
    std::unique_ptr<TGraphic> g;
    // When the file cannot be read, why stays UnknownFormat.
    if (imaging::ReadKnownPictureFile(FileName, bytes))
        g = GraphicFromBytes(bytes.data(), bytes.size(), &why);
    if (!g)
        throw EInvalidGraphic(PictureRefusal(FileName, why));
    // The graphic is replaced only on success; a failure throws and keeps the old one.
    FGraphic = std::move(g);
    if (OnChange)
        OnChange(this);
}

void TPicture::Assign(TPersistent* Source)
{
    if (auto* p = As<TPicture>(Source)) {
        SetGraphic(p->Graphic());
        return;
    }
    if (auto* g = As<TGraphic>(Source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::DefineProperties(TFiler& Filer)
{
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& S) {
            std::vector<uint8_t> bytes = ReadRest(S);
            // The layout is one length byte n, then n bytes of class name, then the graphic's file
            // bytes: for "TBitmap", n is 7.
            size_t n = bytes.empty() ? 0 : bytes[0];
            if (bytes.empty() || 1 + n > bytes.size())
                throw EReadError("The stored picture has no graphic class");
            std::string cls(bytes.begin() + 1, bytes.begin() + 1 + long(n));
            TClass c = GetClass(cls);
            std::unique_ptr<TObject> o(
                c && c->InheritsFrom(TGraphic::StaticClass()) && c->PlainCreator() ? c->PlainCreator()() : nullptr);
            auto* g = dynamic_cast<TGraphic*>(o.get());
            if (!g)
                throw EReadError("Unknown graphic class \"" + cls + "\" in a stored picture");
            if (!g->LoadFromBytes(bytes.data() + 1 + n, bytes.size() - 1 - n))
                throw EReadError("The stored picture is no picture this program reads");
            // Ownership passes to FGraphic only after a successful load; if anything throws before
            // that, o frees the graphic.
            o.release();
            FGraphic.reset(g);
            if (OnChange)
                OnChange(this);
        },
        [this](TStream& S) {
            std::string cls = FGraphic->ClassName();
            // The class name's length is stored in a single byte.
            uint8_t n = uint8_t(cls.size());
            S.WriteBuffer(&n, 1);
            S.WriteBuffer(cls.data(), n);
            std::vector<uint8_t> bytes = FGraphic->SaveToBytes();
            S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        },
        FGraphic != nullptr);
}

// ---------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(cairo_t* Cr) : FCr(Cr) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetColor(TColor C)
{
    uint32_t rgb = PlainRGB(C);
    // $00BBGGRR holds red in the low byte.
    cairo_set_source_rgb(FCr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
}

void TCanvas::FillRect(const TRect& R)
{
    // Nothing is filled for a clear brush or a clNone brush colour.
    if (!FCr || Brush.Style == bsClear || Brush.Color == clNone)
        return;
    SetColor(Brush.Color);
    cairo_rectangle(FCr, R.Left, R.Top, R.Width(), R.Height());
    cairo_fill(FCr);
}

void TCanvas::FrameRect(const TRect& R)
{
    if (!FCr || R.IsEmpty())
        return;
    // Draws a 1-pixel line at half-pixel offsets, so it covers exactly the outer ring of R's
    // pixels, in the brush colour.
    SetColor(Brush.Color);
    cairo_set_line_width(FCr, 1);
    cairo_rectangle(FCr, R.Left + 0.5, R.Top + 0.5, R.Width() - 1, R.Height() - 1);
    cairo_stroke(FCr);
}

void TCanvas::Rectangle(const TRect& R)
{
    if (!FCr || R.IsEmpty())
        return;
    FillRect(R);
    SetColor(Pen.Color);
    cairo_set_line_width(FCr, Pen.Width);
    // Insetting by half the pen width keeps the whole stroke inside R.
    double inset = Pen.Width / 2.0;
    cairo_rectangle(FCr, R.Left + inset, R.Top + inset, R.Width() - Pen.Width, R.Height() - Pen.Width);
    cairo_stroke(FCr);
}

void TCanvas::Ellipse(const TRect& R)
{
    if (!FCr || R.IsEmpty())
        return;
    cairo_save(FCr);
    cairo_translate(FCr, R.Left + R.Width() / 2.0, R.Top + R.Height() / 2.0);
    cairo_scale(FCr, R.Width() / 2.0, R.Height() / 2.0);
    cairo_arc(FCr, 0, 0, 1, 0, 2 * M_PI);
    // The path is built in the scaled space, and the restore puts the pen back in unscaled space,
    // so the stroke width is not stretched with the ellipse.
    cairo_restore(FCr);
    if (Brush.Style != bsClear) {
        SetColor(Brush.Color);
        cairo_fill_preserve(FCr);
    }
    SetColor(Pen.Color);
    cairo_set_line_width(FCr, Pen.Width);
    cairo_stroke(FCr);
}

void TCanvas::MoveTo(int X, int Y) { FPen = {X, Y}; }

void TCanvas::LineTo(int X, int Y)
{
    if (FCr) {
        SetColor(Pen.Color);
        cairo_set_line_width(FCr, Pen.Width);
        cairo_move_to(FCr, FPen.X + 0.5, FPen.Y + 0.5);
        cairo_line_to(FCr, X + 0.5, Y + 0.5);
        cairo_stroke(FCr);
    }
    // The pen position moves even when there is no context.
    FPen = {X, Y};
}

gdi::TFontSpec TCanvas::FontSpec() const
{
    gdi::TFontSpec spec;
    std::string family = gdi::ResolveFontFamily(FFont.Name());
    if (!family.empty())
        spec.Family = family;
    int h = FFont.Height();
    // A positive height is the cell height: the em is what is left after the leading.
    spec.PixelSize = h < 0 ? -h : h * 0.8;
    spec.Bold = FFont.Style() & (1u << fsBold);
    spec.Italic = FFont.Style() & (1u << fsItalic);
    spec.Underline = FFont.Style() & (1u << fsUnderline);
    spec.StrikeOut = FFont.Style() & (1u << fsStrikeOut);
    return spec;
}

void TCanvas::TextOut(int X, int Y, const std::string& Text)
{
    if (!FCr || Text.empty())
        return;
    PangoLayout* layout = gdi::CreateTextLayout(FontSpec(), Text);
    if (Brush.Style != bsClear) {
        SetColor(Brush.Color);
        // The background is filled to the text's width and the font's height before the text is
        // drawn.
        cairo_rectangle(FCr, X, Y, TextWidth(Text), TextHeight(Text));
        cairo_fill(FCr);
    }
    SetColor(FFont.Color());
    cairo_move_to(FCr, X, Y);
    pango_cairo_show_layout(FCr, layout);
    // Clears the path so that a later fill or stroke does not include the text.
    cairo_new_path(FCr);
    g_object_unref(layout);
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text)
{
    if (!FCr)
        return;
    cairo_save(FCr);
    cairo_rectangle(FCr, R.Left, R.Top, R.Width(), R.Height());
    cairo_clip(FCr);
    TextOut(X, Y, Text);
    cairo_restore(FCr);
}

int TCanvas::TextWidth(const std::string& Text)
{
    PangoLayout* layout = gdi::CreateTextLayout(FontSpec(), Text);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<int>(std::ceil(gdi::FromPango(logical.width)));
}

int TCanvas::TextHeight(const std::string&)
{
    double ascent = 0, descent = 0;
    gdi::FontMetrics(FontSpec(), &ascent, &descent);
    // The height comes from the font's metrics alone, whatever the text.
    return static_cast<int>(std::ceil(ascent + descent));
}

void TCanvas::Draw(int X, int Y, TGraphic* G)
{
    if (FCr && G && !G->Empty())
        G->Draw(this, TRect::Bounds(X, Y, G->Width(), G->Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* G)
{
    if (FCr && G && !G->Empty() && !R.IsEmpty())
        G->Draw(this, R);
}

}  // namespace dcs
