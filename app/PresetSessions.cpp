/*
 * Runs the three preset pages' players on the left and right mixers. Each toggle row holds the
 * player of its preset index. A player is created for the first holder and deleted with the last,
 * so rows that share an index share one player. Four timers map onto the pages through PageOf, and
 * each steps its own countdown in the model. In the final minute the sound moves from Out1 to
 * OutDR while the Sg338 tone fades, and at the end the page stops.
 */
#include "app/PresetSessions.h"

#include "platform/controls/Dialogs.h"

namespace dcs {

const std::array<const char*, PresetPageCount> StreamingTexts {
    "Streaming Your Essential Selection(s)...",
    "Streaming Your Sports Selection(s)...",
    "Streaming Your Medical Selection(s)...",
};
const char* const ResonanceText = "Adjusting Your Earth Resonance and Alpha Wave Balance...";

namespace {

// StopClick restores Sg338 to 1000, and each last-minute tick lowers it by 16, so three such ticks
// leave 952.
constexpr int32_t kResonanceAmplitude = 1000;
constexpr int32_t kResonanceFade = 16;

TPresetPage PageOf(TSessionTimer ATimer)
{
    switch (ATimer) {
    // The pain timer counts on the Essentials page; stMedical and any other value fall through to
    // Medical.
    case stPain:
    case stEssentials: return ppEssentials;
    case stSports: return ppSports;
    case stMedical: break;
    }
    return ppMedical;
}

}  // namespace

TPresetSessions::TPresetSessions(TSessionAudio AAudio, TMainWindowModel& AModel) : FAudio(AAudio), FModel(AModel) {}

TPresetSessions::~TPresetSessions() { DeleteAllPlayers(); }

void TPresetSessions::DeleteAllPlayers()
{
    // Deletes every player without calling Stop and zeroes every count and hold flag, so
    // afterwards no row holds anything.
    for (PRSX*& player : Players) {
        delete player;
        player = nullptr;
    }
    FHolders.fill(0);
    FHolding.fill(false);
}

void TPresetSessions::Hold(int ARow)
{
    // Several rows may name the same preset index: FHolders counts the rows holding each index,
    // and FHolding marks each row.
    const int p = PresetToggles[size_t(ARow)].Index;
    // Only the first holder builds and starts a player; later holders just raise the count.
    if (FHolders[size_t(p)] == 0) {
        // A player is stored only once it is complete: a failing construction leaves
        // the slot and the counts as they were.
        auto* player = new PRSX(p, FModel.FrequencyTable, FAudio.MixLeft, FAudio.MixRight);
        player->Start();
        delete Players[size_t(p)];
        Players[size_t(p)] = player;
    }
    ++FHolders[size_t(p)];
    FHolding[size_t(ARow)] = true;
}

void TPresetSessions::LetGo(int ARow)
{
    const int p = PresetToggles[size_t(ARow)].Index;
    // A row that isn't holding returns here, so a repeated release never drives the count below
    // its real holders.
    if (!FHolding[size_t(ARow)])
        return;
    FHolding[size_t(ARow)] = false;
    // Only the last holder stops the player, and the slot is cleared before Stop and delete.
    if (--FHolders[size_t(p)] > 0)
        return;
    if (PRSX* player = Players[size_t(p)]) {
        Players[size_t(p)] = nullptr;
        player->Stop();
        delete player;
    }
}

bool TPresetSessions::PageHasOtherHolder(TPresetPage APage, int AExceptRow) const
{
    // Looks for other rows of the same page that still hold a player; any such row keeps the
    // page's countdown running.
    for (int row = 0; row < PresetToggleCount; ++row)
        if (row != AExceptRow && PresetToggles[size_t(row)].Page == APage && FHolding[size_t(row)])
            return true;
    return false;
}

void TPresetSessions::ToggleClick(int ARow)
{
    // at() throws for a row outside the table.
    const TPresetToggleInfo& info = PresetToggles.at(size_t(ARow));
    TTimer* timer = FTimers[size_t(info.Timer)];
    if (FToggles[size_t(ARow)]->Down()) {
        // A row that already holds is not counted twice.
        if (!FHolding[size_t(ARow)])
            Hold(ARow);
        FModel.Selected[size_t(info.Index)] = true;
        // A timer that is already running is left as it is.
        if (timer && !timer->Enabled())
            timer->SetEnabled(true);
    } else {
        LetGo(ARow);
        // The index stays selected while another row still holds it.
        FModel.Selected[size_t(info.Index)] = FHolders[size_t(info.Index)] > 0;
        // The "Muscle Pain" toggle pauses its countdown, but a Medical page whose other
        // presets still play goes on counting for them.
        if (info.PausesTimer && timer && (info.Timer == stPain || !PageHasOtherHolder(info.Page, ARow)))
            timer->SetEnabled(false);
    }
    UpdateStreamingLabels();
}

void TPresetSessions::UpdateStreamingLabels()
{
    // One selection on any page shows the streaming label on all three pages; with none, every
    // label is hidden.
    bool any = false;
    for (bool s : FModel.Selected)
        any |= s;
    for (int page = 0; page < PresetPageCount; ++page)
        if (ILabelView* label = FPages[size_t(page)].Streaming) {
            label->SetVisible(any);
            if (any)
                label->SetText(StreamingTexts[size_t(page)]);
        }
}

void TPresetSessions::StopClick(TPresetPage APage)
{
    const TPresetPageView& view = FPages[size_t(APage)];
    if (view.Streaming)
        view.Streaming->SetVisible(false);
    FAudio.OutDR->SetEnabled(false);
    FAudio.Sg338->SetAmplitude(kResonanceAmplitude);
    FAudio.Out1->SetEnabled(false);
    // Uses 20 minutes when the page has no time slider.
    const double minutes = view.SetTime ? view.SetTime->Position() : 20.0;
    // Every timer of the page is stopped and reset, so Stop on Essentials resets both the pain and
    // the Essentials countdowns.
    for (int t = 0; t < SessionTimerCount; ++t)
        if (PageOf(TSessionTimer(t)) == APage) {
            if (FTimers[size_t(t)])
                FTimers[size_t(t)]->SetEnabled(false);
            FModel.Countdowns[size_t(t)].Reset(minutes);
        }
    ShowLed(view.Time, minutes * 100);
    // SessionRunning is the Auto and Manual pages' own: cleared here, their time sliders
    // no longer stopped a session that went on playing.
    for (int row = 0; row < PresetToggleCount; ++row) {
        // Each pressed toggle of the page is raised and then released through ToggleClick, so
        // player counts, Selected and the labels stay in step.
        IToggleView* toggle = FToggles[size_t(row)];
        if (PresetToggles[size_t(row)].Page == APage && toggle && toggle->Down()) {
            toggle->SetDown(false);
            ToggleClick(row);
        }
    }
}

void TPresetSessions::TimerTick(TSessionTimer ATimer)
{
    const TPresetPage page = PageOf(ATimer);
    const TPresetPageView& view = FPages[size_t(page)];
    SessionCountdown& c = FModel.Countdowns[size_t(ATimer)];
    c.Step();
    ShowLed(view.Time, c.LedValue());
    // For the whole last minute Out1 stays off and OutDR on, while Sg338 loses 16 on each tick.
    if (c.LastMinute()) {
        FAudio.Out1->SetEnabled(false);
        FAudio.OutDR->SetEnabled(true);
        FAudio.Sg338->SetAmplitude(FAudio.Sg338->Amplitude() - kResonanceFade);
        if (view.Streaming)
            view.Streaming->SetText(ResonanceText);
    }
    // Clears the text and switches OutDR off before StopClick, which restores Sg338 and releases
    // the page's toggles.
    if (c.Ended()) {
        if (view.Streaming)
            view.Streaming->SetText("");
        FAudio.OutDR->SetEnabled(false);
        StopClick(page);
        MessageBoxW(0, "Your current session has been completed...", "Dorvaquent Session Finished", MB_OK);
    }
}

void TPresetSessions::ShowLed(ILedView* ALed, double AValue)
{
    if (ALed)
        ALed->SetValue(AValue);
}

void TPresetSessions::SetGains(TAUAudioMixer* AMixer, double APosition)
{
    // Each of the first PresetCount channels gets position times 0.01, so 50 gives 0.5.
    for (int i = 0; i < PresetCount; ++i)
        AMixer->Channels()->GetItem(i)->SetCoefficient(APosition * 0.01);
}

// A click beside the thumb fires only the "changed" event, so both events stop the page
// and set the gains: the session always runs for the time and at the level shown.
void TPresetSessions::SetTimeChanging(TPresetPage APage, double APosition)
{
    // StopClick then overwrites this LED with the slider's own minutes when a time slider is
    // bound.
    ShowLed(FPages[size_t(APage)].Time, APosition * 100);
    StopClick(APage);
}

void TPresetSessions::SetTimeChanged(TPresetPage APage, double APosition) { SetTimeChanging(APage, APosition); }

void TPresetSessions::PlateChanging(TPresetPage APage, double APosition)
{
    ShowLed(FPages[size_t(APage)].Plate, APosition);
    // The Medical plate slider also shows its value on the Sports page.
    if (APage == ppMedical)
        ShowLed(FPages[ppSports].Plate, APosition);
    SetGains(FAudio.MixLeft, APosition);
}

void TPresetSessions::PlateChanged(TPresetPage APage, double APosition)
{
    ShowLed(FPages[size_t(APage)].Plate, APosition);
    // Unlike PlateChanging, this does not mirror the Medical value on the Sports LED.
    SetGains(FAudio.MixLeft, APosition);
}

void TPresetSessions::AudioChanging(TPresetPage APage, double APosition)
{
    ShowLed(FPages[size_t(APage)].Audio, APosition);
    SetGains(FAudio.MixRight, APosition);
}

// Does the same as AudioChanging: it updates the LED and the right mixer's gains.
void TPresetSessions::AudioChanged(TPresetPage APage, double APosition) { AudioChanging(APage, APosition); }

}  // namespace dcs
