// The button face and status badge painters the smooth buttons and tabs share.
// GUI thread only.
#pragma once

#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "ui/controls/GDIPPainters.h"
#include "ui/controls/GDIPPictureContainer.h"
#include "ui/controls/StoreChanged.h"

#include <memory>
#include <string>

namespace dcs::smooth {

enum TGDIPButtonLayout : int32_t {
    blPictureLeft,
    blPictureRight,
    blPictureBottom,
    blPictureTop,
    blNone
};
enum TSmAlignment : int32_t {
    taLeftJustify,
    taRightJustify,
    taCenter
};
using TFontStoredEvent = std::function<void(TObject* Sender, bool& IsStored)>;

// A layout turned for vertical text.
TGDIPButtonLayout TurnedLayout(TGDIPButtonLayout Layout, bool RightToLeft);

// The face of a smooth button or tab: caption font and alignment, picture placement,
// glow and rounding, and the image sources the face may take its picture from.
class TGDIPButton : public TPersistent, public TChangeNotifier<TGDIPButton> {
    DCS_CLASS(TGDIPButton, TPersistent)

    TGDIPButton();
    ~TGDIPButton() override;

    int GlowPercentage = 100;
    TSmAlignment Alignment = taCenter;
    TSmAlignment PictureAlignment = taRightJustify;
    bool PictureStretch = false;
    TPictureMode PictureStretchMode = pmNormal;
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TGDIPButtonLayout Layout = blPictureLeft;
    int Spacing = 3;
    int ShiftDown = 1;
    // Published; the owner's hooks are the Owner... ones below.
    TNotifyEvent OnChange;
    TNotifyEvent OnFontChange;
    TFontStoredEvent OnIsFontStored;
    // The owning control's own hooks, not published: each told before its event.
    TNotifyEvent OwnerChanged;
    TNotifyEvent OwnerFontChanged;
    TFontStoredEvent OwnerIsFontStored;
    TColor FocusColor = clBlack;
    bool SimpleLayout() const { return FSimpleLayout; }
    void SetSimpleLayout(bool Value);
    // References, not owned.
    TGDIPPictureContainer* PictureContainer = nullptr;
    TCustomImageList* ImageList = nullptr;
    int ImageIndex = -1;
    std::string PictureName;
    std::string DisabledPictureName;
    int DisabledImageIndex = -1;
    int Rounding() const { return FRounding; }
    void SetRounding(int Value);
    bool WordWrapping = true;

    // Copies the appearance settings (not the rounding, references, indexes or names).
    void Assign(TPersistent* Source) override;
    // Tells the owner, then OnChange, unless an update is under way.
    void Changed();
    // A font copied in as the owner's doing: the change repaints, but neither the
    // owner's font hook nor OnFontChange hears of it.
    void TakeFontQuietly(TFont* Value);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    bool IsFontStored() const;
    // Owners forward their component notifications: a removed container or image list
    // is forgotten.
    void DoNotification(TComponent* AOwner, TComponent* AComponent, TOperation AOperation);

    void Draw(TGPGraphics* g, const std::string& Caption, int x, int y, int Width, int Height, int VerticalSpacing,
              int HorizontalSpacing, TColor Color, TColor ColorDown, TColor BevelColor, TColor TextColor, bool Shadow,
              bool Down, bool Bevel, bool VerticalText, bool RightToLeft, TFillRoundingType RoundingType,
              TSmGDIPPicture* APicture, int TextW, int TextH, bool WW, int AImageIndex,
              const std::string& APictureName);

    static void DeclareProperties(TClassBuilder<TGDIPButton>& P);

private:
    std::unique_ptr<TFont> FFont;
    bool FSimpleLayout = false;
    int FRounding = 8;
    int FUpdateCount = 0;
    bool FFontQuiet = false;
};

// The look of a status badge: its fill, font, side spacing and glossy top.
class TGDIPStatus : public TPersistent, public TChangeNotifier<TGDIPStatus> {
    DCS_CLASS(TGDIPStatus, TPersistent)

    TGDIPStatus();
    ~TGDIPStatus() override;
    TGDIPFill* Fill() const { return FFill.get(); }
    void SetFill(TGDIPFill* Value) { FFill->Assign(Value); }
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    // Published; the owner's hook is OwnerChanged, told first.
    TNotifyEvent OnChange;
    TNotifyEvent OwnerChanged;
    int Spacing = 0;
    bool Glow = true;
    bool AutoSize = true;
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }

    void Assign(TPersistent* Source) override;
    void CalculateSize(TGPGraphics* g, const std::string& Caption);
    void Draw(TGPGraphics* g, int x, int y, int Width, int Height, bool AutoSize, const std::string& Caption);

    void Changed();

    static void DeclareProperties(TClassBuilder<TGDIPStatus>& P);

private:
    std::unique_ptr<TGDIPFill> FFill;
    std::unique_ptr<TFont> FFont;
    int FWidth = 0, FHeight = 0;
};

}  // namespace dcs::smooth
