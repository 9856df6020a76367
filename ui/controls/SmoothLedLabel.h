// A windowless row of seven-segment characters showing one number or one date and time
// over a fill. The application writes Caption.Value; a write of the value already shown
// costs nothing. GUI thread only.
#pragma once

#include "platform/controls/Controls.h"
#include "ui/controls/GDIPPainters.h"
#include "ui/controls/SmStyleIF.h"
#include "ui/controls/SmoothGradientCaption.h"
#include "ui/controls/StoreChanged.h"

#include <memory>
#include <string>

namespace dcs::smooth {

class TSmoothLedLabel;
using TSmoothLedLabelValueType = TLedValueType;

class TSmoothLedLabelCaption : public TSmoothGradientCaption {
    DCS_CLASS(TSmoothLedLabelCaption, TSmoothGradientCaption)

    explicit TSmoothLedLabelCaption(TSmoothLedLabel* AOwner);
    static void DeclareProperties(TClassBuilder<TSmoothLedLabelCaption>& P);
    ~TSmoothLedLabelCaption() override;

    void SetPicture(TSmGDIPPicture* V);
    double Value() const { return FValue; }
    void SetValue(double V) { Change(FValue, V); }
    TColor ColorOff() const { return FColorOff; }
    void SetColorOff(TColor V) { Change(FColorOff, V); }
    uint8_t ColorOffOpacity() const { return FColorOffOpacity; }
    void SetColorOffOpacity(uint8_t V) { Change(FColorOffOpacity, V); }
    int Angle() const { return FAngle; }
    void SetAngle(int V) { Change(FAngle, V); }
    std::string Format() const { return FFormat; }
    void SetFormat(const std::string& V) { Change(FFormat, V); }
    std::string TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const std::string& V) { Change(FTimeFormat, V); }
    double TimeValue() const { return FTimeValue; }
    void SetTimeValue(double V) { Change(FTimeValue, V); }
    TSmoothLedLabelValueType ValueType() const { return FValueType; }
    void SetValueType(TSmoothLedLabelValueType V) { Change(FValueType, V); }

    // Published; fired on every change, before the owning label hears of it directly. The
    // label sets it to its own change handler, so a handler a stored form binds here takes
    // that one's place while the label still repaints.
    TNotifyEvent OnChange;

    // Copies every setting but the owner and OnChange, then notifies once.
    void Assign(TPersistent* Source) override;
    void Changed() override;

private:
    TSmoothLedLabel* FOwner;
    double FValue = 0;
    TColor FColorOff = 0x808080;
    uint8_t FColorOffOpacity = 255;
    int FAngle = 0;
    std::string FFormat = "000.00";
    std::string FTimeFormat = "hh:nn:ss";
    double FTimeValue = 0;
    TSmoothLedLabelValueType FValueType = vtNormal;
};

class TSmoothLedLabel : public TGraphicControl, public TChangeNotifier<TSmoothLedLabel> {
    DCS_CLASS(TSmoothLedLabel, TGraphicControl)

    explicit TSmoothLedLabel(TComponent* AOwner);
    ~TSmoothLedLabel() override;

    TGDIPFill* Fill() const { return FFill.get(); }
    void SetFill(TGDIPFill* V);
    TSmoothLedLabelCaption* Caption() const { return FCaption.get(); }
    void SetCaption(TSmoothLedLabelCaption* V);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool V) { Change(FTransparent, V); }
    std::string Version() const { return "1.1.0.3"; }
    void SetVersion(const std::string&) {}
    TNotifyEvent OnChange;

    void Assign(TPersistent* Source) override;
    // Paints the whole label on any canvas, in the label's own coordinates.
    void DrawLedLabel(TCanvas& ACanvas);
    void SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                     int ImageQualityPercentage);
    int Getcount() const { return FCount; }
    bool IsPainting() const { return FPainting; }

    std::string GetThemeID() const { return "TSmoothLedLabel"; }
    void SaveToTheme(const std::string&) {}
    void LoadFromTheme(const std::string&) {}
    void SetComponentStyle(TSmStyle) {}

    // Both the caption's and the fill's change hooks end here.
    void CaptionChanged(TObject* Sender);
    void WndProc(TMessage& Message) override;

    static void DeclareProperties(TClassBuilder<TSmoothLedLabel>& P);

protected:
    void Paint() override;

private:
    friend TChangeNotifier;
    void Changed();

    int FCount = 0;
    bool FPainting = false;
    bool FDesignTime = false;
    std::unique_ptr<TSmoothLedLabelCaption> FCaption;
    bool FTransparent = false;
    std::unique_ptr<TGDIPFill> FFill;
};

}  // namespace dcs::smooth
