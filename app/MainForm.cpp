/*
 * Builds the main window around its stored layout. The constructor registers every handler by name
 * before the layout is read. Loaded then binds the named fields, the preset generator pairs, and
 * the sessions with the Auto and Manual pages over views of those controls. FormCreate fills the
 * model and the preset mixers. BeforeDestruction drops the sessions and pages before freeing the
 * generators and then the mixers. Closing the window or showing the Exit page deletes the preset
 * players and terminates the application.
 */
#include "app/MainForm.h"

#include "app/Companions.h"
#include "app/DataPictures.h"
#include "app/PainForm.h"
#include "app/StoredBindings.h"

#include "platform/base/Environment.h"

namespace dcs {

namespace forms {
// Called at the very start of the constructor, before any handler is registered.
bool Link_TForm1();  // the embedded form resource
}

// Null until something assigns the window; nothing in this file sets it.
TForm1* Form1 = nullptr;

namespace {

// The stored names of each preset page's controls, by page.
struct TPresetPageNames {
    // One stored component name per role of TPresetPageControls, read field by field in
    // BindFields.
    const char* Page;
    const char* SetTime;
    const char* Plate;
    const char* Audio;
    const char* TimeLed;
    const char* PlateLed;
    const char* AudioLed;
    const char* Streaming;
    const char* Stop;
    const char* PainManagement;
};
// Row p is bound to PresetPages[p] in BindFields and serves TPresetPage(p) in RegisterHandlers, so
// the rows must stay in page order.
constexpr std::array<TPresetPageNames, PresetPageCount> kPresetPageNames {{
    {"pgGeneral", "tbSetTime", "tbPlate", "tbAudio", "ledTime", "ledPlate", "ledAudio", "lblPreset", "btnStop",
     "btnPainOpen"},
    {"pgSports", "tbSetTimeS", "tbPlateS", "tbAudioS", "ledTimeS", "ledPlateS", "ledAudioS", "lblSPreset", "btnStopS",
     "btnPainSports"},
    {"pgMed", "tbSetTimeM", "tbPlateM", "tbAudioM", "ledTimeM", "ledPlateM", "ledAudioM", "lblMPreset", "btnStopM",
     "btnPainMedPage"},
}};

using TNotifyHandler = void (TForm1::*)(TObject*);
using TSliderHandler = void (TForm1::*)(TObject*, double);

// The handlers the stored layout binds, each by its own name.
constexpr std::pair<const char*, TNotifyHandler> kNotifyHandlers[] = {
    DCS_STORED_HANDLER(TForm1, FormCreate),       DCS_STORED_HANDLER(TForm1, pgExitShow),
    DCS_STORED_HANDLER(TForm1, pgGeneralShow),    DCS_STORED_HANDLER(TForm1, pgGeneralExit),
    DCS_STORED_HANDLER(TForm1, pgSportsShow),     DCS_STORED_HANDLER(TForm1, pgSportsExit),
    DCS_STORED_HANDLER(TForm1, pgMedShow),        DCS_STORED_HANDLER(TForm1, pgMedExit),
    DCS_STORED_HANDLER(TForm1, btnPainOpenClick), DCS_STORED_HANDLER(TForm1, btnStopClick),
    DCS_STORED_HANDLER(TForm1, btnStopSClick),    DCS_STORED_HANDLER(TForm1, btnStopMClick),
    DCS_STORED_HANDLER(TForm1, tm1Timer),         DCS_STORED_HANDLER(TForm1, tmEssTimer),
    DCS_STORED_HANDLER(TForm1, tmSpTimer),        DCS_STORED_HANDLER(TForm1, tmMedTimer),
    DCS_STORED_HANDLER(TForm1, btnZanterClick),   DCS_STORED_HANDLER(TForm1, btnOsmerClick),
    DCS_STORED_HANDLER(TForm1, btnZanterMClick),  DCS_STORED_HANDLER(TForm1, btnOsmerMClick),
    DCS_STORED_HANDLER(TForm1, btnUpdateClick),   DCS_STORED_HANDLER(TForm1, btnWebsiteClick),
    DCS_STORED_HANDLER(TForm1, btnSXStartClick),  DCS_STORED_HANDLER(TForm1, btnSXStopClick),
    DCS_STORED_HANDLER(TForm1, imSXHeadClick),    DCS_STORED_HANDLER(TForm1, imSXBodyClick),
    DCS_STORED_HANDLER(TForm1, imSXLegsClick),    DCS_STORED_HANDLER(TForm1, Action1Execute),
    DCS_STORED_HANDLER(TForm1, btnUltraClick),    DCS_STORED_HANDLER(TForm1, btnHighClick),
    DCS_STORED_HANDLER(TForm1, btnMediumClick),   DCS_STORED_HANDLER(TForm1, btnLowClick),
    DCS_STORED_HANDLER(TForm1, tmWBTimer),        DCS_STORED_HANDLER(TForm1, tmUBTimer),
    DCS_STORED_HANDLER(TForm1, tmCoreTimer),      DCS_STORED_HANDLER(TForm1, tmLBTimer),
    DCS_STORED_HANDLER(TForm1, btnManStartClick), DCS_STORED_HANDLER(TForm1, btnManStopClick),
    DCS_STORED_HANDLER(TForm1, tmManTimer),
};
// Slider events carry the new position, so they need the two-argument handler type and a table of
// their own.
constexpr std::pair<const char*, TSliderHandler> kSliderHandlers[] = {
    DCS_STORED_HANDLER(TForm1, tbSXTimePositionChanging),     DCS_STORED_HANDLER(TForm1, tbSXTimePositionChanged),
    DCS_STORED_HANDLER(TForm1, tbSetManFreqPositionChanging), DCS_STORED_HANDLER(TForm1, tbSetManFreqPositionChanged),
    DCS_STORED_HANDLER(TForm1, tbPlateManPositionChanging),   DCS_STORED_HANDLER(TForm1, tbPlateManPositionChanged),
    DCS_STORED_HANDLER(TForm1, tbSetTimeManPositionChanging), DCS_STORED_HANDLER(TForm1, tbSetTimeManPositionChanged),
    DCS_STORED_HANDLER(TForm1, spIntensitySelectedValueChanged),
};

}  // namespace

// The handlers are registered here, before the stored layout is read, since the layout binds its
// events by these names.
TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
    forms::Link_TForm1();
    RegisterHandlers();
}

TForm1::~TForm1() = default;

void TForm1::RegisterHandlers()
{
    // Each table entry becomes a method under its name; the template argument picks the event
    // type.
    RegisterMemberHandlers<TNotifyEvent>(*this, kNotifyHandlers);
    RegisterMemberHandlers<smooth::TSmoothTrackBarValueChanged>(*this, kSliderHandlers);
    // These two events have signatures of their own, so they are wrapped one by one.
    RegisterMethod("FormClose", TCloseEvent([this](TObject* S, TCloseAction& A) { FormClose(S, A); }));
    RegisterMethod("imSXBodyGesture", TGestureEvent([this](TObject* S, const TGestureEventInfo& I, bool& H) {
                       imSXBodyGesture(S, I, H);
                   }));
    // Each preset toggle's click holds or lets go of its preset.
    for (int row = 0; row < PresetToggleCount; ++row)
        RegisterMethod(std::string(PresetToggles[size_t(row)].Name) + "Click",
                       TNotifyEvent([this, row](TObject*) { Sessions->ToggleClick(row); }));
    // Each preset page's three sliders: the set time, and the plate and audio gains.
    for (int p = 0; p < PresetPageCount; ++p) {
        // Example: page 0 registers tbSetTimePositionChanging and tbSetTimePositionChanged,
        // calling SetTimeChanging and SetTimeChanged with that page.
        const TPresetPageNames& n = kPresetPageNames[size_t(p)];
        const auto page = TPresetPage(p);
        // The member pointers pair each slider with its Changing and Changed handler on the
        // sessions.
        const struct {
            const char* Slider;
            void (TPresetSessions::*Changing)(TPresetPage, double);
            void (TPresetSessions::*Changed)(TPresetPage, double);
        } sliders[] = {
            {n.SetTime, &TPresetSessions::SetTimeChanging, &TPresetSessions::SetTimeChanged},
            {n.Plate, &TPresetSessions::PlateChanging, &TPresetSessions::PlateChanged},
            {n.Audio, &TPresetSessions::AudioChanging, &TPresetSessions::AudioChanged},
        };
        for (const auto& s : sliders) {
            // Sessions is read when the event fires, not now: it is still empty here and only made
            // in BindSessions.
            RegisterMethod(std::string(s.Slider) + "PositionChanging",
                           smooth::TSmoothTrackBarValueChanged(
                               [this, page, f = s.Changing](TObject*, double V) { (Sessions.get()->*f)(page, V); }));
            RegisterMethod(std::string(s.Slider) + "PositionChanged",
                           smooth::TSmoothTrackBarValueChanged(
                               [this, page, f = s.Changed](TObject*, double V) { (Sessions.get()->*f)(page, V); }));
        }
    }
}

void TForm1::Loaded()
{
    TForm::Loaded();
    // The order matters: the sessions take the field pointers that BindFields sets, so
    // BindSessions must come last.
    BindFields();
    BindPresetPairs();
    BindSessions();
}

void TForm1::BindFields()
{
    TForm1& f = *this;
    // Each field is bound to the stored component of its own name.
    DCS_BIND_STORED_FIELDS(f, pgr1, SXPage, pgManual, pgGeneral, pgSports, pgMed, pgAbout, pgExit);
    for (int p = 0; p < PresetPageCount; ++p) {
        const TPresetPageNames& n = kPresetPageNames[size_t(p)];
        TPresetPageControls& c = PresetPages[size_t(p)];
        BindStoredField(f, c.Page, n.Page);
        BindStoredField(f, c.SetTime, n.SetTime);
        BindStoredField(f, c.Plate, n.Plate);
        BindStoredField(f, c.Audio, n.Audio);
        BindStoredField(f, c.TimeLed, n.TimeLed);
        BindStoredField(f, c.PlateLed, n.PlateLed);
        BindStoredField(f, c.AudioLed, n.AudioLed);
        BindStoredField(f, c.Streaming, n.Streaming);
        BindStoredField(f, c.Stop, n.Stop);
        BindStoredField(f, c.PainManagement, n.PainManagement);
    }
    // Toggle row r binds the component named PresetToggles[r].Name, the same name whose Click
    // handler RegisterHandlers made.
    for (int row = 0; row < PresetToggleCount; ++row)
        BindStoredField(f, PresetToggleButtons[size_t(row)], PresetToggles[size_t(row)].Name);
    DCS_BIND_STORED_FIELDS(f, ledSXTime, tbSXTime, Panel1, imSXHead, imSXBody, imSXLegs, btnSXStart, btnSXStop,
                           btnZanter, btnOsmer, btnUltra, btnHigh, btnMedium, btnLow, ledManFreq, tbSetManFreq,
                           ledPlateMan, tbPlateMan, ledTimeMan, tbSetTimeMan, btnManStart, btnManStop, btnOsmerM,
                           btnZanterM, tm1, tmEss, tmSp, tmMed, tmMan, tmWB, tmUB, tmCore, tmLB, FormResizer1, Action1,
                           GestureManager1, sg338, sgSX, sgmL, mixer, mixerRD, mixSX, mixMan, mixLeft, mixRight, out1,
                           outDR, outSX, outMan, outLeft, outRight);
}

void TForm1::BindPresetPairs()
{
    for (int k = 0; k < PresetPairCount; ++k) {
        // k = 0 binds sg1 and sgr1, k = 1 binds sg2 and sgr2, and so on.
        BindStoredField(*this, PresetPairs.Sg[size_t(k)], "sg" + std::to_string(k + 1));
        BindStoredField(*this, PresetPairs.Sgr[size_t(k)], "sgr" + std::to_string(k + 1));
    }
    // Pointers into Model, a member of the same window, so they live as long as PresetPairs.
    PresetPairs.Name = &Model.PresetName;
    PresetPairs.Frequencies = &Model.PresetFrequencies;
}

void TForm1::BindSessions()
{
    // The sessions share Model by reference and get the preset mixers, the outputs and the sg338
    // generator.
    Sessions = std::make_unique<TPresetSessions>(TSessionAudio {mixLeft, mixRight, out1, outDR, sg338}, Model);
    Sessions->BindTimer(stPain, tm1);
    Sessions->BindTimer(stEssentials, tmEss);
    Sessions->BindTimer(stSports, tmSp);
    Sessions->BindTimer(stMedical, tmMed);
    for (int row = 0; row < PresetToggleCount; ++row)
        Sessions->BindToggle(row, FViews.Make<TToggleControlView>(PresetToggleButtons[size_t(row)]));
    for (int p = 0; p < PresetPageCount; ++p) {
        const TPresetPageControls& c = PresetPages[size_t(p)];
        Sessions->BindPage(TPresetPage(p),
                           {FViews.Make<TLedControlView>(c.TimeLed), FViews.Make<TLedControlView>(c.PlateLed),
                            FViews.Make<TLedControlView>(c.AudioLed), FViews.Make<TLabelControlView>(c.Streaming),
                            FViews.Make<TSliderControlView>(c.SetTime)});
    }

    TAutoPageView autoView;
    autoView.Time = FViews.Make<TSliderControlView>(tbSXTime);
    autoView.TimeLed = FViews.Make<TLedControlView>(ledSXTime);
    const std::array<TSmoothToggleButton*, IntensityCount> intensity {btnUltra, btnHigh, btnMedium, btnLow};
    for (int i = 0; i < IntensityCount; ++i)
        autoView.Intensity[size_t(i)] = FViews.Make<TToggleControlView>(intensity[size_t(i)]);
    // Indexed by zone, so StartClick enables the timer whose tick handler passes that same zone
    // back to TimerTick.
    autoView.ZoneTimers[azHead] = tmUB;
    autoView.ZoneTimers[azBody] = tmCore;
    autoView.ZoneTimers[azLegs] = tmLB;
    autoView.ZoneTimers[azWholeBody] = tmWB;
    // The Auto page greys out the Manual tab while it runs and enables it again on Stop.
    autoView.SetManualTabEnabled = [this](bool AValue) { pgManual->SetTabEnabled(AValue); };
    autoView.LoadPicture = [this](TAutoZone AZone, const std::string& AFile) {
        // Indexed in the head, body, legs order of the Auto page's picture table; the page calls
        // this only for those three zones, never for whole body.
        TImage* images[] = {imSXHead, imSXBody, imSXLegs};
        // The load result is dropped: a picture that cannot be loaded leaves the image as it was.
        DataPictures.Load(images[size_t(AZone)], Model.DataFolder, AFile);
    };
    // The page owns its moved view, whose lambdas capture this window.
    Auto = std::make_unique<TAutoPage>(TAutoAudio {sgSX, mixSX, outSX}, std::move(autoView), Model);

    TManualPageView manualView;
    manualView.Plate = FViews.Make<TSliderControlView>(tbPlateMan);
    manualView.Time = FViews.Make<TSliderControlView>(tbSetTimeMan);
    manualView.FrequencyLed = FViews.Make<TLedControlView>(ledManFreq);
    manualView.PlateLed = FViews.Make<TLedControlView>(ledPlateMan);
    manualView.TimeLed = FViews.Make<TLedControlView>(ledTimeMan);
    manualView.Timer = tmMan;
    // The Manual page does the same to the Auto tab.
    manualView.SetAutoTabEnabled = [this](bool AValue) { SXPage->SetTabEnabled(AValue); };
    Manual = std::make_unique<TManualPage>(TManualAudio {sgmL, outMan}, std::move(manualView), Model);
}

void TForm1::BeforeDestruction()
{
    // Pages and sessions go first, as they hold raw pointers to the components freed below.
    Auto.reset();
    Manual.reset();
    Sessions.reset();
    // The audio graph goes from its sources down, so no mixer is unlinked from an input
    // that still streams into it while its own clock mixes.
    FreeComponentsOf<TAUSignalGen>();
    FreeComponentsOf<TAUAudioMixer>();
    TForm::BeforeDestruction();
}

// Collects first and frees afterwards, so the loop walks the component list before any component
// is freed.
template <class T> void TForm1::FreeComponentsOf()
{
    std::vector<TComponent*> doomed;
    for (int i = 0; i < ComponentCount(); ++i)
        if (As<T>(Components(i)))
            doomed.push_back(Components(i));
    for (TComponent* c : doomed)
        Free(c);
}

void TForm1::FormCreate(TObject*)
{
    // Zone pictures are loaded from DataFolder later, so this must be set before any zone tap.
    Model.DataFolder = GetEnvironmentVariable("APPDATA") + "\\Dorvaquent";
    Model.ProgramFilesFolder = GetEnvironmentVariable("PROGRAMFILES");
    // The companion buttons are stored disabled; a program found enables its two.
    const TCompanionPresence found = FindCompanions(Model.ProgramFilesFolder);
    Model.SecondCompanionInMakerFolder = found.SecondCompanionInMakerFolder;
    for (TSmoothButton* b : {btnZanter, btnZanterM})
        b->SetEnabled(found.Zanterhol);
    for (TSmoothButton* b : {btnOsmer, btnOsmerM})
        b->SetEnabled(found.Osmerlaine);
    LoadPresetTable("pre.data", Model.FrequencyTable);
    // Each preset gets one channel on both side mixers at gain 0.5 and starts unselected; channel
    // i is then read back by index i.
    for (int i = 0; i < PresetCount; ++i) {
        mixLeft->Channels()->Add();
        mixRight->Channels()->Add();
        Model.Selected[size_t(i)] = false;
        mixLeft->Channels()->GetItem(i)->SetCoefficient(0.5);
        mixRight->Channels()->GetItem(i)->SetCoefficient(0.5);
    }
    Model.BaseAmplitude = 3000.0;
    // 20, the same value the Auto page resets to without a time slider.
    for (SessionCountdown& c : Model.Countdowns)
        c.Reset(20);
    Model.ManualCountdown.Reset(20);
    // Whole body starts chosen, so Start works without a zone tap first.
    Model.AutoZone[azWholeBody] = true;
    // The "Medium" intensity, which the stored intensity toggles start on.
    mixSX->Channels()->GetItem(0)->SetCoefficient(0.6);
}

void TForm1::btnPainOpenClick(TObject*)
{
    // Null when the pain window does not exist; nothing happens then.
    if (Form2)
        Form2->Show();
}

void TForm1::btnZanterClick(TObject*) { LaunchZanterhol(Model.ProgramFilesFolder); }

void TForm1::btnOsmerClick(TObject*) { LaunchOsmerlaine(Model.ProgramFilesFolder, Model.SecondCompanionInMakerFolder); }

void TForm1::btnUpdateClick(TObject*) { LaunchUpdater(); }

void TForm1::btnWebsiteClick(TObject*) { OpenMakerWebSite(); }

// Each step is guarded, so shutting down still works when the sessions were never made or no
// application object exists.
void TForm1::ShutDown()
{
    if (Sessions)
        Sessions->DeleteAllPlayers();
    if (Application)
        Application->Terminate();
}

void TForm1::FormClose(TObject*, TCloseAction&) { ShutDown(); }

void TForm1::pgExitShow(TObject*) { ShutDown(); }

}  // namespace dcs
