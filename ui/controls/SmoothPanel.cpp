/*
 * Paints a panel made of a fill, a caption line, HTML text and an optional resize grip, and can
 * drag its parent form or resize itself. Any settings change ends in Changed, which only marks the
 * cached bitmap stale and invalidates. Paint rebuilds the cache through DrawPanel when it is
 * marked stale or missing, then copies the cache to the canvas. DrawCaption reports the caption's
 * height to DrawHtml, which places the HTML below it and saves its rectangle in FHtmlr. The mouse
 * code and the hint code then hit-test anchors in that rectangle through GetAnchorAt. Styles,
 * colour tones and theme files all set the fill and the caption.
 */
#include "ui/controls/SmoothPanel.h"

#include "platform/base/Strings.h"
#include "platform/controls/Forms.h"
#include "platform/controls/PublishedMembers.h"
#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/DesignTime.h"
#include "ui/controls/HtmlText.h"
#include "ui/controls/IniFillFile.h"
#include "ui/controls/SmEnumInfo.h"

#include <algorithm>
#include <cmath>

namespace dcs::smooth {

using namespace panel;

// ---------------------------------------------------------------------------------
// TSmoothPanelCaption

namespace {
// The label's location names under the panel's type name.
const TEnumInfo kPanelLocations {"TSmoothPanelLocation", SmoothLabelLocationInfo().Names};
// The names are in the same order as the hints array in Paint, which is indexed by the stored
// value.
const TEnumInfo kPanelTextRenderings {"TSmoothPanelTextRenderingHint",
                                      {"tAntiAlias", "tAntiAliasGridFit", "tClearType"}};
}  // namespace

void TSmoothPanelCaption::DeclareProperties(TClassBuilder<TSmoothPanelCaption>& P)
{
    using C = TSmoothPanelCaption;
    P.String("Text", &C::Text, &C::SetText);
    P.Enum("Location", kPanelLocations, &C::Location, &C::SetLocation).Default(plTopLeft);
    P.Integer("Left", &C::Left, &C::SetLeft).Default(0);
    P.Integer("Top", &C::Top, &C::SetTop).Default(0);
    P.Object("Font", &C::Font, &C::SetFont);
    P.Object("Picture", &C::Picture, &C::SetPicture);
    // The ColorStart and ColorEnd defaults match the colours the constructor passes to the base,
    // so the two must stay in step.
    P.Integer("ColorStart", &C::ColorStart, &C::SetColorStart, "TColor").Default(0xB0721C);
    P.Integer("ColorEnd", &C::ColorEnd, &C::SetColorEnd, "TColor").Default(0x9F661A);
    P.Integer("OpacityStart", &C::OpacityStart, &C::SetOpacityStart, "Byte").Default(255);
    P.Integer("OpacityEnd", &C::OpacityEnd, &C::SetOpacityEnd, "Byte").Default(255);
    P.Enum("GradientType", SmGradientTypeInfo(), &C::GradientType, &C::SetGradientType).Default(gtVertical);
    P.Enum("HatchStyle", HatchStyleInfo(), &C::HatchStyle, &C::SetHatchStyle).Default(HatchStyleHorizontal);
    P.Integer("LineColor", &C::LineColor, &C::SetLineColor, "TColor").Default(0xB0721C);
    P.Boolean("Line", &C::Line, &C::SetLine).Default(true);
    P.Integer("BackgroundColor", &C::BackgroundColor, &C::SetBackgroundColor, "TColor").Default(clNone);
    P.Integer("BackgroundColorTo", &C::BackgroundColorTo, &C::SetBackgroundColorTo, "TColor").Default(clNone);
    P.Enum("TextRendering", kPanelTextRenderings, &C::TextRendering, &C::SetTextRendering).Default(tAntiAliasGridFit);
    P.String("HTMLText", &C::HTMLText, &C::SetHTMLText);
    P.Object("HTMLFont", &C::HTMLFont, &C::SetHTMLFont);
    P.Enum("HTMLLocation", kPanelLocations, &C::HTMLLocation, &C::SetHTMLLocation).Default(plCenterCenter);
    P.Integer("HTMLLeft", &C::HTMLLeft, &C::SetHTMLLeft).Default(0);
    P.Integer("HTMLTop", &C::HTMLTop, &C::SetHTMLTop).Default(0);
    P.Integer("HTMLURLColor", &C::HTMLURLColor, &C::SetHTMLURLColor, "TColor").Default(0xFF0000);
    P.Integer("HTMLShadowColor", &C::HTMLShadowColor, &C::SetHTMLShadowColor, "TColor").Default(0x808080);
    P.Integer("HTMLShadowOffset", &C::HTMLShadowOffset, &C::SetHTMLShadowOffset).Default(5);
    P.Event("OnChange", &C::OnChange);
}

TSmoothPanelCaption::TSmoothPanelCaption(TSmoothPanel* AOwner)
    : TSmoothGradientCaption(0xB0721C, 0x9F661A), FOwner(AOwner), FFont(std::make_unique<TFont>()),
      FHTMLFont(std::make_unique<TFont>())
{
    FFont->SetName("Tahoma");
    FFont->SetSize(12);
    FHTMLFont->SetName("Tahoma");
    // The font hooks are attached after the initial name and size are set, so setting up the fonts
    // never calls the owner while the owner is still constructing its FCaption.
    FFont->OnChange = [this](TObject*) { Changed(); };
    FHTMLFont->OnChange = [this](TObject*) { Changed(); };
}

TSmoothPanelCaption::~TSmoothPanelCaption() = default;

void TSmoothPanelCaption::Changed()
{
    // Only the owning panel is told; OnChange is not fired from here.
    if (FOwner)
        FOwner->CaptionChange();
}

void TSmoothPanelCaption::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothPanelCaption*>(Source);
    if (!s || s == this)
        return;
    FText = s->FText;
    FLocation = s->FLocation;
    AssignBrush(*s);
    FPicture->Assign(s->FPicture.get());
    FHTMLText = s->FHTMLText;
    FHTMLLocation = s->FHTMLLocation;
    FHTMLLeft = s->FHTMLLeft;
    FHTMLTop = s->FHTMLTop;
    FHTMLURLColor = s->FHTMLURLColor;
    FHTMLShadowColor = s->FHTMLShadowColor;
    FHTMLShadowOffset = s->FHTMLShadowOffset;
    FHTMLFont->Assign(s->FHTMLFont.get());
    FFont->Assign(s->FFont.get());
    FLine = s->FLine;
    // The whole copy ends in one call to Changed.
    Changed();
}

// ---------------------------------------------------------------------------------
// Layout helpers

TPoint PanelPosition(TSmoothPanelLocation Location, int w, int h, const TGPRectF& R)
{
    // Location is read as a 3-by-3 grid in enum order: column = value % 3, row = value / 3. For
    // example, with value 4 (middle row, middle column), R = {0,0,256,128}, w = 100 and h = 20: X
    // = max(156,0)/2 = 78 and Y = (128-20)/2 = 54. The right and bottom positions use R's size,
    // with R.X acting only as a lower bound. Both callers handle plCustom before they get here.
    const int X = RoundHalfEven(R.X), Y = RoundHalfEven(R.Y), Wd = RoundHalfEven(R.Width), Ht = RoundHalfEven(R.Height);
    const int column = Location % 3, row = Location / 3;
    TPoint p;
    p.X = column == 0 ? X : column == 1 ? std::max(Wd - w, X) / 2 : std::max(Wd - w, X);
    p.Y = row == 0 ? Y : row == 1 ? (Ht - h) / 2 : Ht - h;
    return p;
}

// ---------------------------------------------------------------------------------
// TSmoothPanel

void TSmoothPanel::DeclareProperties(TClassBuilder<TSmoothPanel>& P)
{
    // The Default of true matches the SetDoubleBuffered(true) call in the constructor.
    P.Inherited("DoubleBuffered").Default(true);
    P.Boolean("CanMove", &TSmoothPanel::FCanMove, &TSmoothPanel::SetCanMove).Default(false);
    P.Boolean("Resizable", &TSmoothPanel::FResizable, &TSmoothPanel::SetResizable).Default(false);
    P.Boolean("ResizeHandle", &TSmoothPanel::FResizeHandle, &TSmoothPanel::SetResizeHandle).Default(true);
    P.Integer("ResizeHandleColor", &TSmoothPanel::FResizeHandleColor, &TSmoothPanel::SetResizeHandleColor, "TColor")
        .Default(clBlack);
    P.Integer("ResizeHandleOpacity", &TSmoothPanel::FResizeHandleOpacity, &TSmoothPanel::SetResizeHandleOpacity, "Byte")
        .Default(255);
    P.Integer("ResizeHandleSize", &TSmoothPanel::FResizeHandleSize, &TSmoothPanel::SetResizeHandleSize).Default(17);
    P.Boolean("Transparent", &TSmoothPanel::FTransparent, &TSmoothPanel::SetTransparent).Default(true);
    P.Object("Caption", &TSmoothPanel::Caption, &TSmoothPanel::SetCaption);
    P.Object("Fill", &TSmoothPanel::Fill, &TSmoothPanel::SetFill);
    P.Component("Images", &TSmoothPanel::FImages, &TSmoothPanel::SetImages);
    P.Object("OfficeHint", &TSmoothPanel::OfficeHint, &TSmoothPanel::SetOfficeHint);
    P.Component("PictureContainer", &TSmoothPanel::FContainer, &TSmoothPanel::SetPictureContainer);
    P.String("Version", &TSmoothPanel::Version, &TSmoothPanel::SetVersion);
    P.Event("OnAnchorClick", &TSmoothPanel::OnAnchorClick, nullptr, "TAnchorClickEvent");
    P.Event("OnDraw", &TSmoothPanel::OnDraw, nullptr, "TPanelDrawEvent");
    P.Event("OnEndMoveSize", &TSmoothPanel::OnEndMoveSize);
    published::Padding(P);
    published::DockEvents(P);
    published::DockSiteEvents(P);
}

TSmoothPanel::TSmoothPanel(TComponent* AOwner)
    : TCustomControl(AOwner), FCaption(std::make_unique<TSmoothPanelCaption>(this)),
      FFill(std::make_unique<TGDIPFill>()), FOfficeHint(std::make_unique<TSmHintInfo>())
{
    FWidth = 256;
    FHeight = 128;
    // csAcceptsControls lets child controls be placed on the panel.
    FControlStyle |= csAcceptsControls;
    SetDoubleBuffered(true);
    // A fill change only needs the cache rebuilt, so the hook goes straight to Changed.
    FFill->OwnerChanged = [this](TObject*) { Changed(); };
    // A panel placed in the designer takes the tsOffice2007Luna style right away. The remaining
    // design defaults wait for the first window handle.
    FDesignDefaultsPending = IsPlacedInDesigner(this);
    if (FDesignDefaultsPending)
        SetComponentStyle(tsOffice2007Luna);
}

void TSmoothPanel::CreateWnd()
{
    TCustomControl::CreateWnd();
    if (!FDesignDefaultsPending || !HandleAllocated())
        return;
    // The flag is cleared first, so a recreated window does not apply these defaults again. Shadow
    // offset and rounding are changed in one update batch.
    FDesignDefaultsPending = false;
    FFill->BeginUpdate();
    FFill->SetShadowOffset(10);
    FFill->SetRounding(10);
    FFill->EndUpdate();
    FCaption->SetText(Name());
}

TSmoothPanel::~TSmoothPanel() = default;

HRESULT TSmoothPanel::QueryInterface(const TGUID& IID, void** Obj)
{
    // Only ISmStyle and ISmTones are answered; any other IID gets E_NOINTERFACE.
    return GetInterfaceOf<ISmStyle, ISmTones>(this, IID, Obj) ? S_OK : E_NOINTERFACE;
}

void TSmoothPanel::Changed()
{
    // No drawing happens here; the next Paint rebuilds the bitmap.
    refreshcache = true;
    Invalidate();
}

void TSmoothPanel::SetCaption(TSmoothPanelCaption* V)
{
    // A null or self argument copies nothing, but the panel is still told that its caption
    // changed.
    if (V && V != FCaption.get())
        FCaption->Assign(V);
    CaptionChange();
}

void TSmoothPanel::SetFill(TGDIPFill* V)
{
    if (V && V != FFill.get())
        FFill->Assign(V);
    Changed();
}

void TSmoothPanel::SetPictureContainer(TGDIPPictureContainer* V)
{
    // The free notification moves to the new container, so Notification can clear the pointer when
    // that container is destroyed.
    if (FContainer)
        FContainer->RemoveFreeNotification(this);
    FContainer = V;
    if (V)
        V->FreeNotification(this);
    Changed();
}

void TSmoothPanel::SetImages(TCustomImageList* V)
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = V;
    if (V)
        V->FreeNotification(this);
    Changed();
}

void TSmoothPanel::SetCursor(TCursor V)
{
    TControl::SetCursor(V);
    // FoldCursor is the cursor the mouse code goes back to. The hover cursors are set through
    // TControl::SetCursor directly, so they do not overwrite it.
    FoldCursor = V;
}

void TSmoothPanel::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothPanel*>(Source);
    if (!s) {
        // A source of another type is handed to the base class's Assign.
        TCustomControl::Assign(Source);
        return;
    }
    FCaption->Assign(s->FCaption.get());
    FFill->Assign(s->FFill.get());
    FTransparent = s->FTransparent;
    Changed();
}

void TSmoothPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Nothing is cleared while the panel itself is being destroyed.
    if (Operation != TOperation::opRemove || ComponentState().Contains(csDestroying))
        return;
    if (AComponent == FContainer)
        FContainer = nullptr;
    if (AComponent == FImages)
        FImages = nullptr;
}

void TSmoothPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The size is compared before the base class applies the new bounds. A pure move keeps the
    // cache, because the cache is drawn in panel coordinates.
    const bool resized = AWidth != Width() || AHeight != Height();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        Changed();
}

// ---------------------------------------------------------------------------------
// Painting

void TSmoothPanel::EraseBackground(TCanvas& Canvas, const TRect& R)
{
    // Transparent: the parent, painted before the panel, shows around the fill.
    if (!FTransparent)
        TCustomControl::EraseBackground(Canvas, R);
}

void TSmoothPanel::Paint()
{
    // Panels 1 pixel wide or high skip the cache entirely, but OnDraw still runs.
    if (Width() > 1 && Height() > 1) {
        if (refreshcache || !FCache) {
            refreshcache = false;
            // The bitmap is recreated at the current size on every rebuild, which is why a resize
            // must call Changed.
            FCache = std::make_unique<TGPBitmap>(Width(), Height(), PixelFormat32bppARGB);
            TGPGraphics g(FCache.get());
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            static const TextRenderingHint hints[] = {TextRenderingHintAntiAlias, TextRenderingHintAntiAliasGridFit,
                                                      TextRenderingHintClearTypeGridFit};
            g.SetTextRenderingHint(hints[FCaption->TextRendering()]);
            DrawPanel(&g);
        }
        TCanvasGraphics g(*Canvas());
        g->SetSmoothingMode(SmoothingModeAntiAlias);
        g->DrawImage(FCache.get(), 0, 0);
    }
    // OnDraw paints over the cached image on every paint, not only when the cache is rebuilt.
    if (OnDraw)
        OnDraw(this, Canvas(), ClientRect());
}

int TSmoothPanel::HtmlInset() const
{
    // The shadow offset counts only when a shadow colour is set. For example, offset 10 and border
    // width 1 give an inset of 12.
    const int s = FFill->ShadowColor() != clNone ? FFill->ShadowOffset() : 0;
    return s + 2 * FFill->BorderWidth();
}

void TSmoothPanel::DrawPanel(TGPGraphics* g)
{
    // 1. Fill; without a border it reaches a pixel past every edge.
    const bool border = FFill->BorderColor() != clNone && FFill->BorderWidth() != 0;
    const TGPRectF outer = border ? TGPRectF {0, 0, REAL(Width() - 1), REAL(Height() - 1)}
                                  : TGPRectF {-1, -1, REAL(Width() + 1), REAL(Height() + 1)};
    // The rectangle returned by the fill is the content area used by the caption and the HTML
    // text.
    TGPRectF F = FFill->Fill(g, outer);
    // 2. Caption.
    int captionHeight = 0;
    // With no caption text, captionHeight stays 0 and the HTML text starts at the top.
    if (!FCaption->Text().empty())
        DrawCaption(g, F, captionHeight);
    // 3. HTML text.
    if (!FCaption->HTMLText().empty())
        DrawHtml(g, F, captionHeight);
    // 4. Grip.
    if (FResizable && FResizeHandle) {
        const TGPRectF G = GripRect();
        TGPPen pen(ARGBFromColor(FResizeHandleOpacity, FResizeHandleColor), 1);
        // The grip is three diagonal strokes. With a grip of size 17, the outer stroke runs from
        // (X+12.75, Y+17) to (X+17, Y+4.25).
        for (REAL k : {REAL(0.75), REAL(0.5), REAL(0.25)})
            g->DrawLine(&pen, G.X + k * G.Width, G.Y + G.Height, G.X + G.Width, G.Y + (1 - k) * G.Height);
    }
}

void TSmoothPanel::DrawCaption(TGPGraphics* g, TGPRectF& F, int& CaptionHeight)
{
    TSmoothPanelCaption* c = FCaption.get();
    std::unique_ptr<TGPFont> font(g->MakeFont(FontDesc(*c->Font())));
    TGPStringFormat format(0);
    const std::u16string text = UTF8ToUTF16(c->Text());
    // Room taken by the fill's picture beside the caption.
    TGPRectF T = F;
    REAL cut = 0;
    TSmGDIPPicture* pic = FFill->Picture();
    // A fill picture in a corner takes room from a caption in the same corner's row. A left
    // picture moves the caption right and sets cut; a right picture narrows the area. Centre
    // locations are never shifted.
    if (!pic->Empty()) {
        const REAL pw = REAL(FFill->PictureSize() == psCustom ? FFill->PictureWidth() : pic->Width());
        const bool topRow = c->Location() == plTopLeft || c->Location() == plTopRight;
        const bool bottomRow = c->Location() == plBottomLeft || c->Location() == plBottomRight;
        const TFillPicturePosition pp = FFill->PicturePosition();
        if ((pp == ppTopLeft && topRow) || (pp == ppBottomLeft && bottomRow)) {
            T.X += pw;
            cut = pw;
        } else if ((pp == ppTopRight && topRow) || (pp == ppBottomRight && bottomRow)) {
            T.Width -= pw;
        }
    }
    TGPRectF box {};
    // The measuring width takes cut off again, because a left picture moved T.X without shrinking
    // T.Width.
    g->MeasureString(text, -1, font.get(), TGPRectF {T.X, T.Y, T.Width - cut, T.Height}, &format, box);
    const int w = RoundHalfEven(box.Width), h = RoundHalfEven(box.Height);
    // The rounded measured height is passed back for DrawHtml to place the HTML text under the
    // caption.
    CaptionHeight = h;
    const TPoint pos = c->Location() == plCustom ? TPoint {c->Left(), c->Top()} : PanelPosition(c->Location(), w, h, T);
    const int x = pos.X, y = pos.Y;
    // This range test relies on plBottomLeft through plBottomRight being consecutive in the enum.
    const bool bottom = c->Location() >= plBottomLeft && c->Location() <= plBottomRight;
    // Caption bar.
    if (c->BackgroundColor() != clNone) {
        TGDIPFill bar;
        bar.SetColor(c->BackgroundColor());
        bar.SetColorTo(c->BackgroundColorTo());
        bar.SetColorMirror(clNone);
        bar.SetColorMirrorTo(clNone);
        bar.SetRounding(FFill->Rounding());
        bar.SetBorderWidth(0);
        const TFillRoundingType rt = FFill->RoundingType();
        TFillRoundingType barRounding = rtNone;
        // The bar is rounded only on the panel's rounded side that matches the caption. For
        // example, rtBoth with a bottom caption gives rtBottom, and rtTop with a bottom caption
        // gives rtNone.
        if (!bottom && (rt == rtTop || rt == rtBoth))
            barRounding = rtTop;
        else if (bottom && (rt == rtBottom || rt == rtBoth))
            barRounding = rtBottom;
        bar.SetRoundingType(barRounding);
        // A custom caption's bar runs from the top down to the bottom of the text. Otherwise the
        // bar starts one pixel above the text and is one pixel taller.
        if (c->Location() == plCustom)
            bar.Fill(g, TGPRectF {0, 0, T.Width - cut, REAL(y) + box.Height});
        else
            bar.Fill(g, TGPRectF {0, REAL(y - 1), T.Width - cut, box.Height + 1});
    }
    // Text brush.
    const ARGB start = ARGBFromColor(c->OpacityStart(), c->ColorStart());
    // A ColorEnd of clNone reuses the start colour, which gives a single-colour brush.
    const ARGB end = ARGBFromColor(c->OpacityEnd(), c->ColorEnd() == clNone ? c->ColorStart() : c->ColorEnd());
    const REAL fx = REAL(x), fy = REAL(y);
    std::unique_ptr<TGPBrush> brush(NewTextBrush(
        c->GradientType(), start, end, TGPRectF {fx, fy, box.Width, box.Height}, c->HatchStyle(), c->Picture()));
    // Without a brush no text is drawn, but the line below is still drawn.
    if (brush) {
        const REAL s = REAL(FFill->ShadowColor() != clNone ? FFill->ShadowOffset() : 0);
        g->DrawString(text, -1, font.get(),
                      TGPRectF {fx, fy, REAL(RoundHalfEven(T.Width - 2 - cut)), REAL(Height()) - s - 1}, &format,
                      brush.get());
    }
    // Line under a top caption, over a bottom one.
    if (c->LineColor() != clNone && c->Line()) {
        TGPPen pen(ColorToARGB(c->LineColor()), 1);
        // The line is drawn 2 pixels above a bottom caption and just below a top one, from T.X+2
        // to T.Width-2.
        const REAL ly = bottom ? REAL(y - 2) : REAL(y + h);
        g->DrawLine(&pen, REAL(RoundHalfEven(T.X + 2)), ly, REAL(RoundHalfEven(T.Width - 2)), ly);
    }
}

THtmlParams TSmoothPanel::HtmlParams() const
{
    const TSmoothPanelCaption* c = FCaption.get();
    // Drawing and hit-testing both build their parameters here, so both lay the text out the same
    // way.
    THtmlParams p;
    p.Font = FontDesc(*c->HTMLFont());
    p.Images = FImages;
    p.Container = FContainer;
    p.ShadowColor = c->HTMLShadowColor();
    p.ShadowOffset = c->HTMLShadowOffset();
    p.URLColor = c->HTMLURLColor();
    p.LineSpacing = 2;
    return p;
}

void TSmoothPanel::DrawHtml(TGPGraphics* g, TGPRectF F, int Top)
{
    TSmoothPanelCaption* c = FCaption.get();
    THtmlParams p = HtmlParams();
    p.MeasureOnly = true;
    const int inset = HtmlInset();
    const bool custom = c->HTMLLocation() == plCustom;
    // The 10000-pixel height leaves the measuring pass unbounded in height.
    const TRect measureIn = custom ? TRect {0, Top, Width() - inset - c->HTMLLeft(), 10000}
                                   : TRect {c->HTMLLeft(), Top, Width() - inset, 10000};
    const THtmlResult m = DrawHtmlText(g, c->HTMLText(), measureIn, p);
    // The caption's height is taken off before positioning and added back to Y below. For example,
    // with height 128, caption height 20 and HTML height 30, a centred text lands at (108-30)/2 +
    // 20 = 59.
    F.Height -= REAL(Top);
    const TPoint pos =
        custom ? TPoint {c->HTMLLeft(), c->HTMLTop()} : PanelPosition(c->HTMLLocation(), m.XSize, m.YSize, F);
    // FHtmlr keeps the drawn rectangle for GetAnchorAt. A custom location uses HTMLTop as given,
    // without the caption height.
    FHtmlr = custom ? TRect::Bounds(pos.X, pos.Y, Width() - inset - c->HTMLLeft(), m.YSize)
                    : TRect::Bounds(pos.X, pos.Y + Top, m.XSize, m.YSize);
    p.MeasureOnly = false;
    DrawHtmlText(g, c->HTMLText(), FHtmlr, p);
}

TGPRectF TSmoothPanel::GripRect() const
{
    // The grip sits at the bottom right. It is moved in by the shadow offset, whether or not a
    // shadow colour is set, by a third of the rounding, and by 3 more pixels when there is no
    // rounding. For example, on a 256-wide panel with offset 10, size 17 and rounding 10, X =
    // 256-10-17-3.33 = 225.67.
    const REAL less = FFill->Rounding() == 0 ? 3 : 0;
    const REAL x = REAL(Width() - FFill->ShadowOffset() - FResizeHandleSize) - REAL(FFill->Rounding()) / 3 - less;
    const REAL y = REAL(Height() - FFill->ShadowOffset() - FResizeHandleSize) - REAL(FFill->Rounding()) / 3 - less;
    return {x, y, REAL(FResizeHandleSize), REAL(FResizeHandleSize)};
}

bool TSmoothPanel::IsMoveArea(TPoint P) const
{
    const TRect r = ClientRect();
    // The move band is the top 20 pixels, strictly inside the client rectangle's left and right
    // edges.
    return P.Y < 20 && P.X > r.Left && P.X < r.Right;
}

std::string TSmoothPanel::GetAnchorAt(int X, int Y, bool Focus)
{
    // FHtmlr comes from the last cache rebuild, so the hit test follows what was last painted.
    if (FCaption->HTMLText().empty() || !FHtmlr.Contains({X, Y}))
        return {};
    // A 1-by-1 bitmap gives the graphics needed for a layout that only hit-tests.
    TGPBitmap bmp(1, 1);
    TGPGraphics g(&bmp);
    THtmlParams p = HtmlParams();
    p.X = X;
    p.Y = Y;
    p.HitTestOnly = true;
    const THtmlResult r = DrawHtmlText(&g, FCaption->HTMLText(), FHtmlr, p);
    if (!r.Hit)
        return {};
    // A Focus call is for hints and returns the link's title; otherwise it returns the anchor.
    return Focus ? r.Title : r.Anchor;
}

// ---------------------------------------------------------------------------------
// Mouse

void TSmoothPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // FOnAnchor was set by the last MouseMove, so a click with no earlier move over the link fires
    // nothing.
    if (FOnAnchor) {
        const std::string anchor = GetAnchorAt(X, Y, false);
        if (!anchor.empty() && OnAnchorClick)
            OnAnchorClick(this, anchor);
    }
    const TGPRectF G = GripRect();
    if (FResizable && X >= G.X && X <= G.X + G.Width && Y >= G.Y && Y <= G.Y + G.Height) {
        FMouseDown = true;
        // The mouse is captured so that moves outside the panel keep resizing until MouseUp.
        SetMouseCapture(true);
        FOldPos = {X, Y};
        return;
    }
    // The platform has no caption hit test: the top band moves the window itself.
    if (FCanMove && !ComponentState().Contains(csDesigning) && IsMoveArea({X, Y}) && ParentForm()) {
        FMoving = true;
        // Screen coordinates are used because the form moves under the cursor, which would shift
        // client coordinates.
        FMoveFrom = ClientToScreen({X, Y});
    }
}

void TSmoothPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FMouseDown) {
        // The size grows by the mouse movement since the last event. For example, width 256, last
        // X 240 and X 250 give a width of 266.
        const int w = X + Width() - FOldPos.X, h = Y + Height() - FOldPos.Y;
        FOldPos = {X, Y};
        SetBounds(Left(), Top(), w, h);
        return;
    }
    if (FMoving) {
        const TPoint now = ClientToScreen({X, Y});
        TCustomForm* f = ParentForm();
        f->SetBounds(f->Left() + now.X - FMoveFrom.X, f->Top() + now.Y - FMoveFrom.Y, f->Width(), f->Height());
        FMoveFrom = now;
        return;
    }
    // Hovering over an anchor shows the hand cursor, the grip shows the diagonal sizing cursor,
    // and anywhere else restores the saved cursor.
    FOnAnchor = !GetAnchorAt(X, Y, false).empty();
    const TGPRectF G = GripRect();
    if (FOnAnchor)
        TControl::SetCursor(crHandPoint);
    else if (FResizable && X >= G.X && X <= G.X + G.Width && Y >= G.Y && Y <= G.Y + G.Height)
        TControl::SetCursor(crSizeNWSE);
    else
        TControl::SetCursor(FoldCursor);
}

void TSmoothPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FMouseDown) {
        FMouseDown = false;
        SetMouseCapture(false);
    }
    if (FMoving) {
        FMoving = false;
        // OnEndMoveSize fires only after a form move, not after a grip resize.
        if (OnEndMoveSize)
            OnEndMoveSize(this);
    }
    TControl::SetCursor(FoldCursor);
}

void TSmoothPanel::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_HINTSHOW) {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        const std::string title = GetAnchorAt(info->CursorPos.X, info->CursorPos.Y, true);
        // A link's title takes the place of the panel's Hint while the cursor is over that link.
        info->HintStr = title.empty() ? Hint() : title;
        info->ReshowTimeout = 0;
        // A nonzero result cancels the hint when there is no text to show.
        Message.Result = info->HintStr.empty() ? 1 : 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------
// Themes and styles

void TSmoothPanel::SaveToTheme(const std::string& FileName)
{
    TIniFile ini(FileName);
    TIniFillFile file(ini);
    // The fill and the caption are kept in separate sections named after the theme ID.
    FFill->SaveToFile(file, GetThemeID() + ".Fill");
    FCaption->SaveToFile(file, GetThemeID() + ".Caption");
}

void TSmoothPanel::LoadFromTheme(const std::string& FileName)
{
    TIniFile ini(FileName);
    TIniFillFile file(ini);
    FFill->LoadFromFile(file, GetThemeID() + ".Fill");
    FCaption->LoadFromFile(file, GetThemeID() + ".Caption");
}

void TSmoothPanel::SetComponentStyle(TSmStyle AStyle)
{
    struct TRow {
        TColor Start, End, Line, Color, ColorTo, Mirror, MirrorTo, Border;
        bool Glow, Flat;
    };
    // The row is chosen by the style's value, so the rows must stay in TSmStyle's order up to
    // tsOffice2013Gray.
    static const TRow rows[] = {
        {0, 0, 0, 0xFDEADA, 0xE4AE88, clNone, clNone, 0xDFD2C5, false, false},
        {0, 0, 0, 0xF7F3F3, 0xE6D8D8, clNone, clNone, 0x927476, false, false},
        {0, 0, 0, 0xCFF0EA, 0x8CC0B1, clNone, clNone, 0x6B7760, false, false},
        {0, 0, 0, 0xFFFFFF, 0xC9D1D5, clNone, clNone, 0x808080, false, false},
        {0xB0721C, 0x9F661A, 0xB0721C, 0xFAF1E9, 0xEDD8C7, 0xEDD8C7, 0xFFF2E7, 0xE3B28D, false, false},
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xCFC6C1, 0xC5BBB4, 0xC5BBB4, 0xECECE5, 0, false, false},
        {0, 0, 0, clBtnFace, clBtnFace, clNone, clNone, 0, false, false},
        {0, 0, 0, 0xFFFFFF, 0xD9E9EC, clNone, clNone, 0x828F92, false, false},
        {0, 0, 0, 0, 0, 0, 0, 0, false, false},
        {0xB0721C, 0x9F661A, 0xB0721C, 0xF6F1EE, 0xE7DCD5, 0xE7DCD5, 0xF4F4EE, 0x74706F, false, false},
        {0, 0, 0xFDDE99, 0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDDE99, false, false},
        {0, 0, 0xCEA27D, 0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xCEA27D, false, false},
        {0, 0, 0, clBtnFace, clBtnFace, clNone, clNone, 0, false, false},
        {0x5B391E, 0x5B391E, 0x5B391E, 0xFDF6EF, 0xF0DAC7, clNone, clNone, 0xC7B29F, true, false},
        {0x5B391E, 0x5B391E, 0x5B391E, 0xFFFFFF, 0xEDE5E0, clNone, clNone, 0xD2CDC8, true, false},
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xBFBFBF, 0x919191, clNone, clNone, 0x6D6D6D, true, false},
        {0, 0, 0xE4E3E2, 0xFFFFFF, 0xFFFFFF, clNone, clNone, 0xE4E3E2, true, true},
        {0, 0, 0xD4D4D4, 0xFFFFFF, 0xFFFFFF, clNone, clNone, 0xD4D4D4, true, true},
        {0, 0, 0xC6C6C6, 0xFFFFFF, 0xFFFFFF, clNone, clNone, 0xC6C6C6, true, true},
        {0, 0, 0xABABAB, 0xFFFFFF, 0xFFFFFF, clNone, clNone, 0xABABAB, true, true},
    };
    // These fill settings apply to every style, tsCustom included. The batch makes the fill notify
    // once at EndUpdate.
    FFill->BeginUpdate();
    FFill->SetGradientType(gtVertical);
    FFill->SetGlow(gmNone);
    FFill->SetRounding(10);
    FFill->SetShadowColor(0x808080);
    if (AStyle != tsCustom && AStyle >= 0 && AStyle <= tsOffice2013Gray) {
        const TRow& r = rows[AStyle];
        FCaption->SetBackgroundColor(clNone);
        FCaption->SetBackgroundColorTo(clNone);
        FCaption->SetColorStart(r.Start);
        FCaption->SetColorEnd(r.End);
        FCaption->SetLineColor(r.Line);
        FFill->SetColor(r.Color);
        FFill->SetColorTo(r.ColorTo);
        FFill->SetColorMirror(r.Mirror);
        FFill->SetColorMirrorTo(r.MirrorTo);
        FFill->SetBorderColor(r.Border);
        // A mirror colour turns on a vertical mirror gradient.
        if (r.Mirror != clNone)
            FFill->SetGradientMirrorType(gtVertical);
        if (r.Glow)
            FFill->SetGlow(gmRadial);
        // Flat rows undo the rounding of 10 set above and remove the shadow offset.
        if (r.Flat) {
            FFill->SetRounding(0);
            FFill->SetShadowOffset(0);
        }
    }
    FFill->EndUpdate();
    Changed();
}

void TSmoothPanel::SetColorTones(const TColorTones& ATones)
{
    TSmoothPanelCaption* c = FCaption.get();
    // The caption bar and the text each get a single colour from the tones.
    c->SetBackgroundColor(ATones.Selected.BrushColor);
    c->SetBackgroundColorTo(ATones.Selected.BrushColor);
    c->SetColorStart(ATones.Selected.TextColor);
    c->SetColorEnd(ATones.Selected.TextColor);
    c->SetLineColor(ATones.Background.BorderColor);
    c->HTMLFont()->SetColor(ATones.Background.TextColor);
    c->Font()->SetName(DefaultFontName());
    Font()->SetName(DefaultFontName());
    Font()->SetColor(ATones.Background.TextColor);
    // The fill becomes one flat colour with square corners and no shadow, all set in one update
    // batch.
    FFill->BeginUpdate();
    FFill->SetColor(ATones.Background.BrushColor);
    FFill->SetColorTo(ATones.Background.BrushColor);
    FFill->SetColorMirror(ATones.Background.BrushColor);
    FFill->SetColorMirrorTo(ATones.Background.BrushColor);
    FFill->SetBorderColor(ATones.Background.BorderColor);
    FFill->SetRounding(0);
    FFill->SetShadowColor(clNone);
    FFill->EndUpdate();
    Changed();
}

}  // namespace dcs::smooth
