// The pain-relief window "Body Pain": its stored controls bound to the pain-relief
// session, which plays on the main window's twenty generator pairs and its output out1.
// The session goes on while the window is hidden.
//
// GUI thread only.
#pragma once

#include "app/ControlViews.h"
#include "app/PainSession.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/Timer.h"
#include "ui/controls/SmoothButton.h"
#include "ui/controls/SmoothLedLabel.h"
#include "ui/controls/SmoothTrackBar.h"
#include "ui/resize/FormResizer.h"

#include <memory>

namespace dcs {

namespace smooth {
class TSmoothPanel;
}

class TForm2 : public TForm {
    DCS_CLASS(TForm2, TForm)

    // Registers the handlers by name and reads the stored window: its controls, timer
    // and form resizer.
    explicit TForm2(TComponent* AOwner);
    ~TForm2() override;
    // Finds the stored components the fields name.
    void Loaded() override;

    // Binds the session to the controls and to the main window in the global Form1,
    // which must exist first; then the zones go off with their pictures (best-effort)
    // and the sliders' levels are applied to the generator pairs.
    void FormCreate(TObject* Sender);
    void imHeadClick(TObject*) { Session->ZoneTap(pzHead); }
    void imBodyClick(TObject*) { Session->ZoneTap(pzBody); }
    void imLegsClick(TObject*) { Session->ZoneTap(pzLegs); }
    void btnBodyPainStartClick(TObject*) { Session->StartClick(); }
    void btnPainStopClick(TObject*) { Session->StopClick(); }
    // Hides the window; a running session goes on.
    void btnHomeClick(TObject* Sender);
    void tbSetTimePainPositionChanging(TObject*, double APosition) { Session->TimeChanged(APosition); }
    void tbSetTimePainPositionChanged(TObject*, double APosition) { Session->TimeChanged(APosition); }
    // A move and a click beside the thumb alike: the level shown is the level played.
    void tbPlatePainPositionChanging(TObject*, double APosition) { Session->PlateChanged(APosition); }
    void tbAudioPainPositionChanging(TObject*, double APosition) { Session->AudioChanged(APosition); }
    void tbPlatePainPositionChanged(TObject*, double APosition) { Session->PlateChanged(APosition); }
    void tbAudioPainPositionChanged(TObject*, double APosition) { Session->AudioChanged(APosition); }
    // Bound to no control; sets the plate LED only.
    void tbPlatePositionChanged(TObject*, double APosition) { Session->ShowPlateLevel(APosition); }
    void tmBTimer(TObject*) { Session->TimerTick(); }

    TImage* imHead = nullptr;
    TImage* imBody = nullptr;
    TImage* imLegs = nullptr;
    TLabel* lblBodySelect = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label4 = nullptr;
    smooth::TSmoothTrackBar* tbSetTimePain = nullptr;
    TLabel* Label1 = nullptr;
    smooth::TSmoothLedLabel* ledTimePain = nullptr;
    smooth::TSmoothTrackBar* tbPlatePain = nullptr;
    TLabel* Label2 = nullptr;
    smooth::TSmoothLedLabel* ledPlatePain = nullptr;
    smooth::TSmoothTrackBar* tbAudioPain = nullptr;
    TLabel* Label3 = nullptr;
    smooth::TSmoothLedLabel* ledAudioPain = nullptr;
    smooth::TSmoothButton* btnBodyPainStart = nullptr;
    smooth::TSmoothButton* btnPainStop = nullptr;
    smooth::TSmoothButton* btnHome = nullptr;
    smooth::TSmoothPanel* SmoothPanel1 = nullptr;
    TFormResizer* FormResizer1 = nullptr;
    TTimer* tmB = nullptr;

    // The zones, the countdown and the running flag.
    TPainWindowModel Model;
    // The session the handlers run, over the stored controls; made by FormCreate.
    std::unique_ptr<TPainSession> Session;

private:
    TImage* ZoneImage(TPainZone AZone) const;

    TControlViews FViews;
};

extern TForm2* Form2;

}  // namespace dcs
