// The main window: everything it shows and plays comes from its stored layout (the pager
// with its seven pages and their controls, the timers, the form resizer, the gesture
// components and the whole audio graph with its pin links), its handlers are bound there
// by name, start-up prepares the sessions, and closing it or showing its Exit page ends
// the program.
#pragma once

#include "app/AutoPage.h"
#include "app/BuiltInPresets.h"
#include "app/ControlViews.h"
#include "app/DataPictures.h"
#include "app/MainWindowModel.h"
#include "app/ManualPage.h"
#include "app/PresetSessions.h"
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUAudioOut.h"
#include "components/audio/AUSignalGen.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Gestures.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/Timer.h"
#include "ui/controls/SmoothButton.h"
#include "ui/controls/SmoothTabPage.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/resize/FormResizer.h"

#include <array>
#include <memory>

namespace dcs {

using smooth::TSmoothButton;
using smooth::TSmoothTabPage;
using smooth::TSmoothTabPager;

// The stored controls of one preset page, by their role.
struct TPresetPageControls {
    TSmoothTabPage* Page = nullptr;
    TSmoothTrackBar* SetTime = nullptr;
    TSmoothTrackBar* Plate = nullptr;
    TSmoothTrackBar* Audio = nullptr;
    TSmoothLedLabel* TimeLed = nullptr;
    TSmoothLedLabel* PlateLed = nullptr;
    TSmoothLedLabel* AudioLed = nullptr;
    TSmoothLabel* Streaming = nullptr;
    TSmoothButton* Stop = nullptr;
    TSmoothButton* PainManagement = nullptr;
};

class TForm1 : public TForm {
    DCS_CLASS(TForm1, TForm)

    // Registers the handlers by name, then reads the stored layout: the components come
    // up linked by their pins' full names and the generators stored enabled start;
    // FormCreate runs afterwards.
    explicit TForm1(TComponent* AOwner);
    ~TForm1() override;
    // Finds the stored components the fields name and puts the sessions over them.
    void Loaded() override;
    void BeforeDestruction() override;

    // Start-up: folders from the environment, the companion buttons, "pre.data" from the
    // current directory, 52 preset inputs at gain 0.5 on each output mixer, the default
    // countdowns and the Auto defaults.
    void FormCreate(TObject* Sender);
    // Both end the program: every running preset player is deleted, then the
    // application is told to terminate.
    void FormClose(TObject* Sender, TCloseAction& Action);
    void pgExitShow(TObject* Sender);
    // The preset pages' own show and exit events do nothing.
    void pgGeneralShow(TObject*) {}
    void pgGeneralExit(TObject*) {}
    void pgSportsShow(TObject*) {}
    void pgSportsExit(TObject*) {}
    void pgMedShow(TObject*) {}
    void pgMedExit(TObject*) {}
    // Shows the pain-relief window, modeless; pressed again it stays the one window.
    void btnPainOpenClick(TObject* Sender);

    // The preset pages. Each of the 46 toggles' "<name>Click" and each page slider's
    // "<name>PositionChanging" / "<name>PositionChanged" is registered from the tables of
    // PresetToggles and of the pages.
    void btnStopClick(TObject*) { Sessions->StopClick(ppEssentials); }
    void btnStopSClick(TObject*) { Sessions->StopClick(ppSports); }
    void btnStopMClick(TObject*) { Sessions->StopClick(ppMedical); }
    void tm1Timer(TObject*) { Sessions->TimerTick(stPain); }
    void tmEssTimer(TObject*) { Sessions->TimerTick(stEssentials); }
    void tmSpTimer(TObject*) { Sessions->TimerTick(stSports); }
    void tmMedTimer(TObject*) { Sessions->TimerTick(stMedical); }

    // Companions, the updater and the maker's web site.
    void btnZanterClick(TObject* Sender);
    void btnOsmerClick(TObject* Sender);
    void btnZanterMClick(TObject* Sender) { btnZanterClick(Sender); }
    void btnOsmerMClick(TObject* Sender) { btnOsmerClick(Sender); }
    void btnUpdateClick(TObject* Sender);
    void btnWebsiteClick(TObject* Sender);

    // The Auto page.
    void btnSXStartClick(TObject*) { Auto->StartClick(); }
    void btnSXStopClick(TObject*) { Auto->StopClick(); }
    void tbSXTimePositionChanging(TObject*, double APosition) { Auto->TimeChanged(APosition); }
    void tbSXTimePositionChanged(TObject*, double APosition) { Auto->TimeChanged(APosition); }
    void imSXHeadClick(TObject*) { Auto->ZoneTap(azHead); }
    void imSXBodyClick(TObject*) { Auto->ZoneTap(azBody); }
    void imSXLegsClick(TObject*) { Auto->ZoneTap(azLegs); }
    // The right swipe on the body figure: whole body. The image's gesture leaves Handled
    // as it came.
    void imSXBodyGesture(TObject*, const TGestureEventInfo&, bool&) { Auto->WholeBody(); }
    void Action1Execute(TObject*) { Auto->WholeBody(); }
    void btnUltraClick(TObject*) { Auto->IntensityClick(inUltra); }
    void btnHighClick(TObject*) { Auto->IntensityClick(inHigh); }
    void btnMediumClick(TObject*) { Auto->IntensityClick(inMedium); }
    void btnLowClick(TObject*) { Auto->IntensityClick(inLow); }
    void tmWBTimer(TObject*) { Auto->TimerTick(azWholeBody); }
    void tmUBTimer(TObject*) { Auto->TimerTick(azHead); }
    void tmCoreTimer(TObject*) { Auto->TimerTick(azBody); }
    void tmLBTimer(TObject*) { Auto->TimerTick(azLegs); }
    // Published for a selector of the intensity by index (0 to 3); no control of the
    // window is bound to it.
    void spIntensitySelectedValueChanged(TObject*, double AValue) { Auto->IntensitySelected(AValue); }

    // The Manual page.
    void btnManStartClick(TObject*) { Manual->StartClick(); }
    void btnManStopClick(TObject*) { Manual->StopClick(); }
    void tmManTimer(TObject*) { Manual->TimerTick(); }
    void tbSetManFreqPositionChanging(TObject*, double APosition) { Manual->FrequencyChanged(APosition); }
    void tbSetManFreqPositionChanged(TObject*, double APosition) { Manual->FrequencyChanged(APosition); }
    void tbPlateManPositionChanging(TObject*, double APosition) { Manual->PlateChanged(APosition); }
    void tbPlateManPositionChanged(TObject*, double APosition) { Manual->PlateChanged(APosition); }
    void tbSetTimeManPositionChanging(TObject*, double APosition) { Manual->TimeChanged(APosition); }
    void tbSetTimeManPositionChanged(TObject*, double APosition) { Manual->TimeChanged(APosition); }

    // The stored components the handlers use.
    TSmoothTabPager* pgr1 = nullptr;
    TSmoothTabPage* SXPage = nullptr;
    TSmoothTabPage* pgManual = nullptr;
    TSmoothTabPage* pgGeneral = nullptr;
    TSmoothTabPage* pgSports = nullptr;
    TSmoothTabPage* pgMed = nullptr;
    TSmoothTabPage* pgAbout = nullptr;
    TSmoothTabPage* pgExit = nullptr;
    // The preset pages (Essentials, Sports, Medical) and their 46 toggles, in the order
    // of PresetToggles.
    std::array<TPresetPageControls, PresetPageCount> PresetPages {};
    std::array<TSmoothToggleButton*, PresetToggleCount> PresetToggleButtons {};
    // Auto page.
    TSmoothLedLabel* ledSXTime = nullptr;
    TSmoothTrackBar* tbSXTime = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* imSXHead = nullptr;
    TImage* imSXBody = nullptr;
    TImage* imSXLegs = nullptr;
    TSmoothButton* btnSXStart = nullptr;
    TSmoothButton* btnSXStop = nullptr;
    TSmoothButton* btnZanter = nullptr;
    TSmoothButton* btnOsmer = nullptr;
    TSmoothToggleButton* btnUltra = nullptr;
    TSmoothToggleButton* btnHigh = nullptr;
    TSmoothToggleButton* btnMedium = nullptr;
    TSmoothToggleButton* btnLow = nullptr;
    // Manual page.
    TSmoothLedLabel* ledManFreq = nullptr;
    TSmoothTrackBar* tbSetManFreq = nullptr;
    TSmoothLedLabel* ledPlateMan = nullptr;
    TSmoothTrackBar* tbPlateMan = nullptr;
    TSmoothLedLabel* ledTimeMan = nullptr;
    TSmoothTrackBar* tbSetTimeMan = nullptr;
    TSmoothButton* btnManStart = nullptr;
    TSmoothButton* btnManStop = nullptr;
    TSmoothButton* btnOsmerM = nullptr;
    TSmoothButton* btnZanterM = nullptr;
    // Timers.
    TTimer* tm1 = nullptr;
    TTimer* tmEss = nullptr;
    TTimer* tmSp = nullptr;
    TTimer* tmMed = nullptr;
    TTimer* tmMan = nullptr;
    TTimer* tmWB = nullptr;
    TTimer* tmUB = nullptr;
    TTimer* tmCore = nullptr;
    TTimer* tmLB = nullptr;
    TFormResizer* FormResizer1 = nullptr;
    TAction* Action1 = nullptr;
    TGestureManager* GestureManager1 = nullptr;
    // The audio objects the handlers drive.
    TAUSignalGen* sg338 = nullptr;
    TAUSignalGen* sgSX = nullptr;
    TAUSignalGen* sgmL = nullptr;
    TAUAudioMixer* mixer = nullptr;
    TAUAudioMixer* mixerRD = nullptr;
    TAUAudioMixer* mixSX = nullptr;
    TAUAudioMixer* mixMan = nullptr;
    TAUAudioMixer* mixLeft = nullptr;
    TAUAudioMixer* mixRight = nullptr;
    TAUAudioOut* out1 = nullptr;
    TAUAudioOut* outDR = nullptr;
    TAUAudioOut* outSX = nullptr;
    TAUAudioOut* outMan = nullptr;
    TAUAudioOut* outLeft = nullptr;
    TAUAudioOut* outRight = nullptr;

    // The generator pairs sg1/sgr1 .. sg20/sgr20 the pain-relief window plays, with the
    // record of the preset applied to them in Model.
    TPresetPairs PresetPairs;

    // The window's own members, which the sessions share.
    TMainWindowModel Model;
    // The data folder's zone pictures, decoded once for this window and the pain window.
    TDataPictures DataPictures;
    // The sessions the handlers run, over the stored controls.
    std::unique_ptr<TPresetSessions> Sessions;
    std::unique_ptr<TAutoPage> Auto;
    std::unique_ptr<TManualPage> Manual;

private:
    void RegisterHandlers();
    void BindFields();
    void BindPresetPairs();
    void BindSessions();
    template <class T> void FreeComponentsOf();
    void ShutDown();

    TControlViews FViews;
};

extern TForm1* Form1;

// The program's main routine: the application object, the main window, the message
// loop; an exception that escapes is shown and the routine still answers 0.
int RunProgram();

}  // namespace dcs
