// A windowless label whose glyphs are filled with a gradient, hatch or picture brush,
// with an optional shadow caption under the main one, an optional fill behind the text,
// and sizing to its text. The application writes Caption.Text. GUI thread only.
#pragma once

#include "platform/controls/Controls.h"
#include "ui/controls/CaptionLocation.h"
#include "ui/controls/GDIPFill.h"
#include "ui/controls/SmStyleIF.h"
#include "ui/controls/SmoothGradientCaption.h"
#include "ui/controls/StoreChanged.h"

#include <memory>
#include <string>

namespace dcs::smooth {

class TSmoothLabel;

// The label's locations (the panel's too) and text renderings. The panel's renderings
// share the names with other values, so these are known only in the unit's namespace:
// label::plCenterCenter, label::tClearType.
namespace label {
using TSmoothLabelLocation = caption::TSmoothCaptionLocation;
using enum caption::TSmoothCaptionLocation;
enum TTextRenderingHint : int32_t {
    tAntiAlias,
    tClearType
};
}  // namespace label
using label::TSmoothLabelLocation;
using label::TTextRenderingHint;

class TSmoothLabelCaption : public TSmoothGradientCaption {
    DCS_CLASS(TSmoothLabelCaption, TSmoothGradientCaption)

    explicit TSmoothLabelCaption(TSmoothLabel* AOwner);
    static void DeclareProperties(TClassBuilder<TSmoothLabelCaption>& P);
    ~TSmoothLabelCaption() override;

    std::string Text() const { return FText; }
    // With the owner's AutoShadowCaption the shadow caption takes the same text.
    void SetText(const std::string& V);
    TSmoothLabelLocation Location() const { return FLocation; }
    void SetLocation(TSmoothLabelLocation V) { Change(FLocation, V); }
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* V);
    void SetPicture(TSmGDIPPicture* V);
    // Published for layouts that bind it, never fired: a change goes to the label directly.
    TNotifyEvent OnChange;

    void Assign(TPersistent* Source) override;
    // Tells the owning label.
    void Changed() override;

private:
    TSmoothLabel* FOwner;
    TSmoothLabelLocation FLocation = label::plCenterCenter;
    std::unique_ptr<TFont> FFont;
    std::string FText;
};

// The auto size of one extent: the measured size plus 2, rounded (halves to even).
int LabelAutoSizeExtent(double Measured);

class TSmoothLabel : public TGraphicControl, public TChangeNotifier<TSmoothLabel> {
    DCS_CLASS(TSmoothLabel, TGraphicControl)

    explicit TSmoothLabel(TComponent* AOwner);
    ~TSmoothLabel() override;

    bool AutoShadowCaption() const { return FAutoShadowCaption; }
    void SetAutoShadowCaption(bool V);
    // The label's own sizing to its caption (the framework's AutoSize stays off).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);
    TGDIPFill* Fill() const { return FFill.get(); }
    void SetFill(TGDIPFill* V);
    TSmoothLabelCaption* Caption() const { return FCaption.get(); }
    void SetCaption(TSmoothLabelCaption* V);
    TSmoothLabelCaption* CaptionShadow() const { return FCaptionShadow.get(); }
    void SetCaptionShadow(TSmoothLabelCaption* V);
    bool CaptionShadowVisible() const { return FCaptionShadowVisible; }
    void SetCaptionShadowVisible(bool V) { Change(FCaptionShadowVisible, V); }
    int CaptionShadowOffsetLeft() const { return FCaptionShadowOffsetLeft; }
    void SetCaptionShadowOffsetLeft(int V) { Change(FCaptionShadowOffsetLeft, V); }
    int CaptionShadowOffsetTop() const { return FCaptionShadowOffsetTop; }
    void SetCaptionShadowOffsetTop(int V) { Change(FCaptionShadowOffsetTop, V); }
    std::string Version() const { return "1.6.0.2"; }
    void SetVersion(const std::string&) {}
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool V) { Change(FTransparent, V); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool V) { Change(FWordWrap, V); }
    TTextRenderingHint TextRendering() const { return FTextRendering; }
    void SetTextRendering(TTextRenderingHint V) { Change(FTextRendering, V); }
    TNotifyEvent OnChange;

    void Assign(TPersistent* Source) override;
    void DrawLabel(TCanvas& ACanvas);
    void DrawCaption(TSmoothLabelCaption* c, TGPGraphics* g, const TGPRectF& r, float OffsetX, float OffsetY);
    // Sizes the label to its main caption, whatever AutoSize says.
    void UpdateSize();
    void SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                     int ImageQualityPercentage);

    std::string GetThemeID() const { return "TSmoothLabel"; }
    void SaveToTheme(const std::string&) {}
    void LoadFromTheme(const std::string&) {}
    void SetComponentStyle(TSmStyle) {}

    void CaptionChange(TObject* Sender);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

    static void DeclareProperties(TClassBuilder<TSmoothLabel>& P);

protected:
    void Paint() override;
    // The captions' fonts and the shadow's offset scale with the label.
    void ChangeScale(int M, int D) override;

private:
    friend TChangeNotifier;
    void Changed();

    bool FAutoSizing = false;
    std::unique_ptr<TSmoothLabelCaption> FCaption;
    bool FTransparent = true;
    std::unique_ptr<TGDIPFill> FFill;
    bool FWordWrap = false;
    TTextRenderingHint FTextRendering = label::tAntiAlias;
    std::unique_ptr<TSmoothLabelCaption> FCaptionShadow;
    bool FCaptionShadowVisible = false;
    int FCaptionShadowOffsetTop = 1;
    int FCaptionShadowOffsetLeft = 1;
    bool FAutoSize = false;
    bool FAutoShadowCaption = true;
};

}  // namespace dcs::smooth
