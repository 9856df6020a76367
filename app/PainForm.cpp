#include "app/PainForm.h"

#include "app/DataPictures.h"
#include "app/MainForm.h"
#include "app/MainFormPresets.h"
#include "app/StoredBindings.h"
#include "platform/controls/Dialogs.h"
#include "ui/controls/SmoothPanel.h"

#include <string>

namespace dcs {

namespace forms {
bool Link_TForm2();  // the embedded form resource
}

TForm2* Form2 = nullptr;

const char* const PainFinishedText = "Your current session has been completed...";
const char* const PainFinishedCaption = "Dorvaquent Pain Relief Session Finished";

using namespace smooth;

namespace {

struct TZoneCombination {
    TPainZones Zones;
    uint32_t Preset;
};
// Head, body, legs.
constexpr std::array<TZoneCombination, 7> Combinations {{
    {{true, false, false}, 7},  // Head and Neck Pain
    {{false, true, false}, 8},  // Back And Body Pain
    {{false, false, true}, 9},  // Lower Body Pain
    {{true, true, false}, 10},  // Head and Body Pain
    {{true, false, true}, 11},  // Head and Lower Body Pain
    {{false, true, true}, 12},  // Body and Lower Body Pain
    {{true, true, true}, 13},   // All Pain
}};

struct TZonePictureNames {
    const char* On;
    const char* Off;
};
constexpr std::array<TZonePictureNames, PainZoneCount> ZonePictures {{
    {"HeadOn.jpg", "HeadOff.jpg"},
    {"BodyOn.jpg", "BodyOff.jpg"},
    {"LegsOn.jpg", "LegsOff.jpg"},
}};

constexpr double LevelToAmplitude = 10;

}  // namespace

std::optional<uint32_t> PainPresetFor(const TPainZones& AZones)
{
    for (const TZoneCombination& c : Combinations)
        if (c.Zones == AZones)
            return c.Preset;
    return std::nullopt;
}

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner)
{
    forms::Link_TForm2();
    using TNotifyHandler = void (TForm2::*)(TObject*);
    using TSliderHandler = void (TForm2::*)(TObject*, double);
    const std::pair<const char*, TNotifyHandler> notify[] = {
        DCS_STORED_HANDLER(TForm2, FormCreate),
        DCS_STORED_HANDLER(TForm2, imHeadClick),
        DCS_STORED_HANDLER(TForm2, imBodyClick),
        DCS_STORED_HANDLER(TForm2, imLegsClick),
        DCS_STORED_HANDLER(TForm2, btnBodyPainStartClick),
        DCS_STORED_HANDLER(TForm2, btnPainStopClick),
        DCS_STORED_HANDLER(TForm2, btnHomeClick),
        DCS_STORED_HANDLER(TForm2, tmBTimer),
    };
    const std::pair<const char*, TSliderHandler> sliders[] = {
        DCS_STORED_HANDLER(TForm2, tbSetTimePainPositionChanging),
        DCS_STORED_HANDLER(TForm2, tbSetTimePainPositionChanged),
        DCS_STORED_HANDLER(TForm2, tbPlatePainPositionChanging),
        DCS_STORED_HANDLER(TForm2, tbPlatePainPositionChanged),
        DCS_STORED_HANDLER(TForm2, tbAudioPainPositionChanging),
        DCS_STORED_HANDLER(TForm2, tbAudioPainPositionChanged),
        DCS_STORED_HANDLER(TForm2, tbPlatePositionChanged),
    };
    RegisterMemberHandlers<TNotifyEvent>(*this, notify);
    RegisterMemberHandlers<smooth::TSmoothTrackBarValueChanged>(*this, sliders);
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Loaded()
{
    TForm::Loaded();
    TForm2& f = *this;
    BindStoredField(f, imHead, "imHead");
    BindStoredField(f, imBody, "imBody");
    BindStoredField(f, imLegs, "imLegs");
    BindStoredField(f, lblBodySelect, "lblBodySelect");
    BindStoredField(f, Label5, "Label5");
    BindStoredField(f, Label4, "Label4");
    BindStoredField(f, tbSetTimePain, "tbSetTimePain");
    BindStoredField(f, Label1, "Label1");
    BindStoredField(f, ledTimePain, "ledTimePain");
    BindStoredField(f, tbPlatePain, "tbPlatePain");
    BindStoredField(f, Label2, "Label2");
    BindStoredField(f, ledPlatePain, "ledPlatePain");
    BindStoredField(f, tbAudioPain, "tbAudioPain");
    BindStoredField(f, Label3, "Label3");
    BindStoredField(f, ledAudioPain, "ledAudioPain");
    BindStoredField(f, btnBodyPainStart, "btnBodyPainStart");
    BindStoredField(f, btnPainStop, "btnPainStop");
    BindStoredField(f, btnHome, "btnHome");
    BindStoredField(f, SmoothPanel1, "SmoothPanel1");
    BindStoredField(f, FormResizer1, "FormResizer1");
    BindStoredField(f, tmB, "tmB");
}

void TForm2::FormCreate(TObject*)
{
    FMain = Form1;
    if (FMain == nullptr)
        throw EComponentError("The pain-relief window needs the main window");
    PainZone = {};
    for (int z = 0; z < PainZoneCount; ++z)
        LoadZonePicture(TPainZone(z));
    // The generator pairs come up at the main window's stored levels (500 and 1000),
    // while the LEDs show 50 for both: applied here, what plays is what they show.
    SetPairAmplitudes(true, tbPlatePain->Position());
    SetPairAmplitudes(false, tbAudioPain->Position());
}

TImage* TForm2::ZoneImage(TPainZone AZone) const
{
    return AZone == pzHead ? imHead : AZone == pzBody ? imBody : imLegs;
}

void TForm2::LoadZonePicture(TPainZone AZone)
{
    const TZonePictureNames& names = ZonePictures[size_t(AZone)];
    LoadDataPicture(ZoneImage(AZone), FMain->DataFolder, PainZone[size_t(AZone)] ? names.On : names.Off);
}

void TForm2::ZoneTap(TPainZone AZone)
{
    PainZone[size_t(AZone)] = !PainZone[size_t(AZone)];
    LoadZonePicture(AZone);
    btnBodyPainStartClick(this);
}

void TForm2::ResetCountdown() { Countdown.Reset(tbSetTimePain->Position()); }

void TForm2::btnBodyPainStartClick(TObject*)
{
    if (PainSessionRunning)
        btnPainStopClick(this);
    ResetCountdown();
    const std::optional<uint32_t> preset = PainPresetFor(PainZone);
    if (!preset)
        return;
    ApplyPreset(*FMain, *preset);
    tmB->SetEnabled(true);
    FMain->out1->SetEnabled(true);
    PainSessionRunning = true;
}

void TForm2::btnPainStopClick(TObject*)
{
    FMain->out1->SetEnabled(false);
    tmB->SetEnabled(false);
    PainSessionRunning = false;
    ResetCountdown();
    ledTimePain->Caption()->SetValue(tbSetTimePain->Position() * 100);
}

void TForm2::btnHomeClick(TObject*) { Close(); }

void TForm2::tbSetTimePainPositionChanging(TObject*, double APosition)
{
    if (PainSessionRunning)
        btnPainStopClick(this);
    ledTimePain->Caption()->SetValue(APosition * 100);
    Countdown.Seconds = int32_t(tbSetTimePain->Position() * 60);
    Countdown.Minutes = int32_t(tbSetTimePain->Position());
}

void TForm2::SetPairAmplitudes(bool APlate, double APosition)
{
    const TPresetPairs pairs = PresetPairsOf(*FMain);
    const int32_t amplitude = int32_t(APosition * LevelToAmplitude);
    for (TAUSignalGen* gen : APlate ? pairs.Sg : pairs.Sgr)
        gen->SetAmplitude(amplitude);
}

void TForm2::tbPlatePainPositionChanging(TObject*, double APosition)
{
    ledPlatePain->Caption()->SetValue(APosition);
    SetPairAmplitudes(true, APosition);
}

void TForm2::tbAudioPainPositionChanging(TObject*, double APosition)
{
    ledAudioPain->Caption()->SetValue(APosition);
    SetPairAmplitudes(false, APosition);
}

void TForm2::tbPlatePositionChanged(TObject*, double APosition) { ledPlatePain->Caption()->SetValue(APosition); }

void TForm2::tmBTimer(TObject*)
{
    Countdown.Step();
    const int32_t second = Countdown.Seconds % 60;
    ledTimePain->Caption()->SetValue(Countdown.Minutes * 100 + second);
    if (Countdown.Minutes == 0 && second == 0) {
        btnPainStopClick(this);
        MessageBoxW(0, PainFinishedText, PainFinishedCaption, MB_OK);
    }
}

}  // namespace dcs
