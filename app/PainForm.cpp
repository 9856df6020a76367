/*
 * Builds the "Body Pain" window around a TPainSession. The constructor registers the named
 * handlers, and Loaded binds the stored fields. FormCreate wraps the controls in views, borrows
 * the main window's generator pairs, output, data folder and pictures, and prepares the session.
 * The header's handlers forward to that session, so none of them may fire before FormCreate has
 * made it.
 */
#include "app/PainForm.h"

#include "app/DataPictures.h"
#include "app/MainForm.h"
#include "app/StoredBindings.h"
#include "ui/controls/SmoothPanel.h"

#include <string>

namespace dcs {

namespace forms {
bool Link_TForm2();  // the embedded form resource
}

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner)
{
    forms::Link_TForm2();
    using TNotifyHandler = void (TForm2::*)(TObject*);
    using TSliderHandler = void (TForm2::*)(TObject*, double);
    // Two tables are needed because notify events and slider events have different member
    // signatures; each goes to RegisterMemberHandlers with its own event type.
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
    // Clears the global only while it still points at this window, so a newer window stays in
    // place.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Loaded()
{
    TForm::Loaded();
    TForm2& f = *this;
    DCS_BIND_STORED_FIELDS(f, imHead, imBody, imLegs, lblBodySelect, Label5, Label4, tbSetTimePain, Label1, ledTimePain,
                           tbPlatePain, Label2, ledPlatePain, tbAudioPain, Label3, ledAudioPain, btnBodyPainStart,
                           btnPainStop, btnHome, SmoothPanel1, FormResizer1, tmB);
}

void TForm2::FormCreate(TObject*)
{
    TForm1* main = Form1;
    // Without the main window there are no generator pairs or output to play on, so creation fails
    // with EComponentError.
    if (main == nullptr)
        throw EComponentError("The pain-relief window needs the main window");
    // LoadPicture keeps references to the main window's data folder and pictures and a pointer to
    // this form, so the main window must outlive the session.
    TPainSessionView view {
        .Time = FViews.Make<TSliderControlView>(tbSetTimePain),
        .Plate = FViews.Make<TSliderControlView>(tbPlatePain),
        .Audio = FViews.Make<TSliderControlView>(tbAudioPain),
        .TimeLed = FViews.Make<TLedControlView>(ledTimePain),
        .PlateLed = FViews.Make<TLedControlView>(ledPlatePain),
        .AudioLed = FViews.Make<TLedControlView>(ledAudioPain),
        .Timer = tmB,
        .LoadPicture =
            [this, &folder = main->Model.DataFolder, &pictures = main->DataPictures](TPainZone AZone,
                                                                                      const std::string& AFile) {
                pictures.Load(ZoneImage(AZone), folder, AFile);
            },
    };
    // The session plays on the main window's PresetPairs and out1 but keeps its zones, countdown
    // and running flag in this form's Model.
    Session = std::make_unique<TPainSession>(TPainAudio {main->PresetPairs, main->out1}, std::move(view), Model);
    // Runs once the session exists: every zone goes off and the sliders' levels reach the pairs.
    Session->Prepare();
}

TImage* TForm2::ZoneImage(TPainZone AZone) const
{
    // Any zone that is neither head nor body maps to the legs image.
    return AZone == pzHead ? imHead : AZone == pzBody ? imBody : imLegs;
}

void TForm2::btnHomeClick(TObject*) { Close(); }

}  // namespace dcs
