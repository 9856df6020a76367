// A mixer input's state: the operation sequences the mixer meets, driven through the
// operation table and the one transition, reach only the states the table allows; and
// the same sequences through the mixer itself, judged by what it reports and does.
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUInputOperation.h"
#include "components/audio/tests/StreamPinFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace dcs {
namespace {

using O = TAUInputOperation;
using E = TAUInputEvent;
using P = TAUInputPhase;

// One thing that happens to an input: an arriving operation, or the mixing's own event.
struct TMove {
    bool IsOperation;
    O Operation;
    E Event;
};
constexpr TMove Op(O AOperation) { return {true, AOperation, E::None}; }
constexpr TMove Ev(E AEvent) { return {false, O::Other, AEvent}; }

// What the component does to the input for AMove, in its order.
TAUInputState Drive(TAUInputState AState, TMove AMove, bool AStopsFully)
{
    if (!AMove.IsOperation)
        return StepInput(AState, AMove.Event);
    const TAUInputStep& step = InputStep(AMove.Operation);
    AState = StepInput(AState, step.Event);
    if (step.StopInput)
        AState = StepInput(AState, AStopsFully ? E::StopFull : E::Stop);
    return AState;
}

TEST(MixerInputState, OperationSequencesReachOnlyAllowedStates)
{
    struct Case {
        const char* Name;
        bool StopsFully;
        std::vector<TMove> Moves;
        P Phase;
        uint8_t Marks;
    };
    const Case cases[] = {
        {"started and mixed", false, {Op(O::StartWave), Ev(E::Prefilled)}, P::Streaming, imEnabled | imPrefilled},
        {"linked after the rate was fixed",
         false,
         {Ev(E::Delay), Op(O::StartWave), Ev(E::Join), Ev(E::Prefilled)},
         P::Streaming,
         imEnabled | imPrefilled},
        {"delayed and not started", false, {Ev(E::Delay), Ev(E::Join), Ev(E::Prefilled)}, P::Idle,
         imEnabled | imDelayed},
        {"paced, started, stopped, still mixed",
         false,
         {Op(O::PumpRequest), Op(O::StartWave), Ev(E::Delay), Ev(E::Prefilled), Op(O::Stop), Ev(E::Prefilled)},
         P::Stopped,
         imEnabled | imIgnored | imPrefilled},
        {"stopped fully", true, {Op(O::StartWave), Ev(E::Prefilled), Op(O::Stop)}, P::Idle, imEnabled | imIgnored},
        {"a start downstream refused, then again", false, {Op(O::StartWave), Op(O::StartWave)}, P::Streaming,
         imEnabled},
        {"a channel switched off while mixing", false, {Op(O::StartWave), Ev(E::Disable), Ev(E::Prefilled)},
         P::Streaming, imPrefilled},
        {"started paused, resumed", false, {Op(O::StartWavePaused), Op(O::Resume)}, P::Streaming,
         imEnabled | imResumed},
        {"paused", false, {Op(O::StartWave), Op(O::Pause)}, P::Streaming, imEnabled | imIgnored},
        {"file end", false, {Op(O::StartWave), Op(O::FileEnd)}, P::Streaming, imEnabled | imIgnored},
        {"a source that will not stream", false, {Ev(E::Activate), Op(O::Ignore)}, P::Idle, imEnabled | imIgnored},
        {"stopped, then activated", false, {Op(O::StartWave), Op(O::Stop), Op(O::Activate)}, P::Stopped, imEnabled},
        {"pump and other operations", false, {Op(O::StartPump), Op(O::PumpRequest), Op(O::Other)}, P::Idle,
         imEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAUInputState state;
        for (size_t i = 0; i < c.Moves.size(); ++i) {
            state = Drive(state, c.Moves[i], c.StopsFully);
            EXPECT_TRUE(InputStateAllowed(state)) << "after move " << i << ": " << state.Word();
        }
        EXPECT_EQ(state, TAUInputState(c.Phase, c.Marks)) << state.Word();
    }
}

// Beyond the sequences above: every state that any sequence of operations and mixing
// events reaches, whether the component stops its inputs fully or not.
TEST(MixerInputState, EveryReachableStateIsAllowed)
{
    std::vector<TMove> moves;
    for (int o = 0; o <= int(O::Other); ++o)
        moves.push_back(Op(O(o)));
    for (int e = 0; e <= int(E::Disable); ++e)
        moves.push_back(Ev(E(e)));
    for (bool stopsFully : {false, true}) {
        SCOPED_TRACE(stopsFully ? "inputs stop fully" : "inputs stay running");
        std::set<uint16_t> seen {TAUInputState().Word()};
        std::vector<TAUInputState> open {TAUInputState()};
        while (!open.empty()) {
            const TAUInputState state = open.back();
            open.pop_back();
            EXPECT_TRUE(InputStateAllowed(state)) << state.Word();
            for (const TMove& move : moves) {
                const TAUInputState next = Drive(state, move, stopsFully);
                if (seen.insert(next.Word()).second)
                    open.push_back(next);
            }
        }
        // And every allowed state is reached: an idle input's 16 sets of marks (no prefill)
        // and the 32 of each running phase.
        EXPECT_EQ(seen.size(), 16u + 32u + 32u);
    }
}

TEST(MixerInputState, OperationsFindTheirRows)
{
    using namespace streamtest;
    const TAUWaveFormatExtensible format = WaveHeader(1, 22050, 16);
    const std::pair<IntfPtr<IPNNotifyOperation>, O> cases[] = {
        {MakeOperation<TPNStartWaveOperation>(format, false), O::StartWave},
        {MakeOperation<TPNStartWaveOperation>(format, true), O::StartWavePaused},
        {MakeOperation<TPNStopOperation>(), O::Stop},
        {MakeOperation<TPNFileEndNoStopOperation>(), O::FileEnd},
        {MakeOperation<TPNSGResumeOperation>(), O::Resume},
        {MakeOperation<TPNSGPauseOperation>(), O::Pause},
        {MakeOperation<TPNIgnoreStreamOperation>(), O::Ignore},
        {MakeOperation<TPNStartRateOperation>(22050.0f), O::Other},
    };
    for (const auto& [operation, kind] : cases)
        EXPECT_EQ(ClassifyInputOperation(operation.Get()), kind) << int(kind);
}

// The same through the mixer itself: a mixer at 22050 Hz in cycles of 4 samples with
// input A on channel 0, which always streams, and input B on channel 1, driven by the
// case. What the mixer reports of B, and what it does: whether B, without samples,
// holds the cycle of A, and whether B's samples are heard in the mix.
class MixerInput : public streamtest::StreamPinTest {
protected:
    enum class Link {
        AfterTheStart,    // B linked once A has started the mixer
        BeforeTheStart,   // B linked, not started, when A starts the mixer
        UnlinkedAtStart,  // B's channel unlinked when A starts the mixer, linked after
    };
    enum class Step {
        Start,
        StartPaused,
        Pause,
        Resume,
        Stop,
        FileEnd,
        Activate,
        Feed,
        Disable
    };

    // A new mixer and sources, nothing recorded; the mixer's format fixed or taken from
    // its inputs.
    void Reset(bool AFormatFixed)
    {
        Mix.reset();
        Output.Clear();
        A = NewSource();
        B = NewSource();
        Mix.reset(Create<TAUAudioMixer>(nullptr));
        ASSERT_TRUE(Sink->Connect(Mix->OutputPin()));
        TAUOptionalAudioFormat* f = Mix->AudioFormat();
        f->SetEnabled(AFormatFixed);
        f->SetSampleRate(22050);
        f->SetBits(16);
        f->SetChannels(1);
        f->SetBufferSize(4);
    }
    TOwned<TAUPNAudioSourcePin> NewSource(TSGOperationEvent AEvent = nullptr)
    {
        return streamtest::Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(),
                                                     AEvent ? std::move(AEvent) : Upstream.Event());
    }
    void Make(Link ALink)
    {
        using namespace streamtest;
        Reset(true);
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(A.get()));
        if (ALink != Link::AfterTheStart)
            Mix->Channels()->Add();
        if (ALink == Link::BeforeTheStart) {
            ASSERT_TRUE(Mix->Input(1)->Connect(B.get()));
        }
        Send(A.get(), MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), false));
        ASSERT_TRUE(Mix->Running());
        if (ALink == Link::AfterTheStart)
            Mix->Channels()->Add();
        if (ALink != Link::BeforeTheStart) {
            ASSERT_TRUE(Mix->Input(1)->Connect(B.get()));
        }
    }
    static void Send(TAUPNAudioSourcePin* ASource, IntfPtr<IPNNotifyOperation> AOperation)
    {
        ASource->Notify(AOperation.Get());
    }
    static void Feed(TAUPNAudioSourcePin* ASource, int16_t AValue)
    {
        const std::vector<int16_t> samples(4, AValue);
        ASource->SubmitBuffer(
            IntfPtr<IAUAudioBuffer>(TAUAudioBuffer::CreateDataEx(samples.data(), 22050, 16, 1, 4, {spFrontLeft}))
                .Get());
    }
    void Do(Step AStep)
    {
        using namespace streamtest;
        switch (AStep) {
        case Step::Start: return Send(B.get(), MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), false));
        case Step::StartPaused:
            return Send(B.get(), MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), true));
        case Step::Pause: return Send(B.get(), MakeOperation<TPNSGPauseOperation>());
        case Step::Resume: return Send(B.get(), MakeOperation<TPNSGResumeOperation>());
        case Step::Stop: return Send(B.get(), MakeOperation<TPNStopOperation>());
        case Step::FileEnd: return Send(B.get(), MakeOperation<TPNFileEndNoStopOperation>());
        case Step::Activate: return Send(B.get(), MakeOperation<TPNActivateStreamOperation>());
        case Step::Feed: Feed(B.get(), 100); return Feed(A.get(), 1);
        case Step::Disable: return Mix->Channels()->GetItem(1)->SetEnabled(false);
        }
    }
    // The mixes sent so far, by their first sample.
    std::vector<int32_t> Mixes()
    {
        std::vector<int32_t> r;
        for (auto& op : Output.Ops())
            if (auto* b = OperationAs<TPNSuppliedBufferOperation>(op.Get()))
                r.push_back(IntfPtr<IAUAudioBuffer>(TAUAudioBuffer::CreateUniversal(b->Buffer.Get()))->GetSample(0, 0));
        return r;
    }

    streamtest::TRecorder Output, Upstream;
    TOwned<TAUPNAudioSinkPin> Sink = streamtest::Make<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(), Output.Event());
    void TearDown() override
    {
        Mix.reset();
        StreamPinTest::TearDown();
    }

    TOwned<TAUPNAudioSourcePin> A, B;
    TOwned<TAUAudioMixer> Mix;
};

TEST_F(MixerInput, TheMixerTakesAnInputThroughItsOperations)
{
    using S = Step;
    struct Case {
        const char* Name;
        Link Linked;
        std::vector<Step> Steps;
        P Phase;
        uint8_t Marks;
        bool Holds, Heard;
        bool Active;  // ignored, or linked and streaming
    };
    const Case cases[] = {
        {"started", Link::AfterTheStart, {S::Start}, P::Streaming, imEnabled, true, true, true},
        {"started and mixed",
         Link::AfterTheStart,
         {S::Start, S::Feed},
         P::Streaming,
         imEnabled | imPrefilled,
         true,
         true,
         true},
        // Not running when the rate was fixed: joins once it has a cycle's samples.
        {"linked, started late",
         Link::BeforeTheStart,
         {S::Start},
         P::Streaming,
         imEnabled | imDelayed,
         false,
         true,
         true},
        {"linked, started late, mixed",
         Link::BeforeTheStart,
         {S::Start, S::Feed},
         P::Streaming,
         imEnabled | imPrefilled,
         true,
         true,
         true},
        {"linked late, started",
         Link::UnlinkedAtStart,
         {S::Start},
         P::Streaming,
         imEnabled | imDelayed,
         false,
         true,
         true},
        {"linked, never started", Link::BeforeTheStart, {}, P::Idle, imEnabled | imDelayed, false, false, false},
        {"linked, never started, stopped",
         Link::BeforeTheStart,
         {S::Stop},
         P::Idle,
         imEnabled | imIgnored,
         false,
         false,
         true},
        {"paused", Link::AfterTheStart, {S::Start, S::Pause}, P::Streaming, imEnabled | imIgnored, false, true, true},
        {"started paused",
         Link::AfterTheStart,
         {S::StartPaused},
         P::Streaming,
         imEnabled | imIgnored,
         false,
         true,
         true},
        {"started paused, resumed",
         Link::AfterTheStart,
         {S::StartPaused, S::Resume},
         P::Streaming,
         imEnabled | imResumed,
         true,
         true,
         true},
        {"at its file's end",
         Link::AfterTheStart,
         {S::Start, S::FileEnd},
         P::Streaming,
         imEnabled | imIgnored,
         false,
         true,
         true},
        // A stopped input stays running: what it queued is heard, then silence.
        {"stopped",
         Link::AfterTheStart,
         {S::Start, S::Feed, S::Stop},
         P::Stopped,
         imEnabled | imIgnored,
         false,
         true,
         true},
        {"stopped, activated",
         Link::AfterTheStart,
         {S::Start, S::Stop, S::Activate},
         P::Stopped,
         imEnabled,
         false,
         true,
         false},
        // Ignored on its way from a stop, an input stays stopped: activated, it must not
        // wait for samples its source no longer sends.
        {"stopped, paused, activated",
         Link::AfterTheStart,
         {S::Start, S::Stop, S::Pause, S::Activate},
         P::Stopped,
         imEnabled,
         false,
         true,
         false},
        {"switched off", Link::AfterTheStart, {S::Start, S::Disable}, P::Streaming, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(c.Linked);
        if (HasFatalFailure())
            return;
        for (Step step : c.Steps)
            Do(step);
        EXPECT_EQ(Mix->Input(1)->State(), TAUInputState(c.Phase, c.Marks)) << Mix->Input(1)->State().Word();
        EXPECT_EQ(Mix->Input(1)->IsActive(), c.Active);
        // A's cycle without B's samples; then B's samples, and A's next cycle where the
        // first went out.
        const size_t before = Mixes().size();
        Feed(A.get(), 1);
        EXPECT_EQ(Mixes().size() == before, c.Holds);
        Feed(B.get(), 100);
        if (!c.Holds)
            Feed(A.get(), 1);
        const std::vector<int32_t> mixes = Mixes();
        ASSERT_FALSE(mixes.empty());
        EXPECT_EQ(mixes.back(), c.Heard ? 101 : 1);
        Mix.reset();
    }

    // Without a link an input counts as active only while it is ignored.
    Reset(true);
    Mix->Channels()->Add();
    TAUPNQueuedAudioSinkPin* unlinked = Mix->Input(0);
    EXPECT_FALSE(unlinked->IsActive());
    unlinked->StartRate(streamtest::WaveHeader(1, 22050, 16));
    ASSERT_TRUE(unlinked->Streaming());
    EXPECT_FALSE(unlinked->IsActive());
    unlinked->Apply(TAUInputEvent::Ignore);
    EXPECT_TRUE(unlinked->IsActive());
}

// An input linked but not started when the mixer takes its rate from its inputs: the
// mixer waits for its start, unless its source answers that it will not stream.
TEST_F(MixerInput, TheMixerWaitsForALinkedInputUnlessItsSourceWillNotStream)
{
    for (bool willNotStream : {false, true}) {
        SCOPED_TRACE(willNotStream ? "will not stream" : "streams later");
        Reset(false);
        B = NewSource([&](TPNBasicPin* ASender, const TGUID*, IPNNotifyOperation* AOperation, TPNNotifyState) {
            if (willNotStream && OperationAs<TPNQueryStreamOperation>(AOperation))
                ASender->Notify(MakeOperation<TPNIgnoreStreamOperation>().Get());
            return TPNNotifyResult {};
        });
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(A.get()));
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(B.get()));
        Send(A.get(), MakeOperation<TPNStartWaveOperation>(streamtest::WaveHeader(1, 22050, 16), false));
        EXPECT_EQ(Mix->Running(), willNotStream);
        // The source's answer goes on downstream, as the answer to a query from there would.
        const std::vector<IntfPtr<IPNNotifyOperation>> sent = Output.Ops();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](auto& op) { return OperationAs<TPNIgnoreStreamOperation>(op.Get()) != nullptr; }),
                  willNotStream ? 1 : 0);
        EXPECT_EQ(Mix->Input(1)->State(),
                  willNotStream ? TAUInputState(P::Idle, imEnabled | imIgnored | imDelayed)
                                : TAUInputState(P::Idle, imEnabled))
            << Mix->Input(1)->State().Word();
        Mix.reset();
    }
}

// With nothing linked, the mixer's output stands in for an input: a start from downstream
// starts the mixer at its format's rate and a stop stops it. Stopped, it starts anew, at
// the rate its format gives then, or not at all once the format leaves the rate to the
// inputs and none runs.
TEST_F(MixerInput, WithNothingLinkedItsOutputStartsAndStopsItAgain)
{
    Reset(true);
    const auto start = [&] {
        Sink->Notify(MakeOperation<TPNStartWaveOperation>(streamtest::WaveHeader(1, 22050, 16), false).Get());
    };
    start();
    EXPECT_TRUE(Mix->Running());
    Sink->Notify(MakeOperation<TPNStopOperation>().Get());
    EXPECT_FALSE(Mix->Running());
    Mix->AudioFormat()->SetSampleRate(44100);
    start();
    EXPECT_TRUE(Mix->Running());
    Sink->Notify(MakeOperation<TPNStopOperation>().Get());
    Mix->AudioFormat()->SetEnabled(false);
    start();
    EXPECT_FALSE(Mix->Running());
    // Each start from downstream asks for a pump first; the mixer's starts and stop follow.
    EXPECT_EQ(Output.Trace(), "OWXOWXO");
    std::vector<uint32_t> rates;
    for (const auto& op : Output.Ops())
        if (auto* wave = OperationAs<TPNStartWaveOperation>(op.Get()))
            rates.push_back(wave->WaveFormat.Format.nSamplesPerSec);
    EXPECT_EQ(rates, (std::vector<uint32_t> {22050, 44100}));
}

}  // namespace
}  // namespace dcs
