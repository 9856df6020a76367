// Making and cutting links:
//   - reading a window whose pins are linked by stored names: N generators read before the
//     mixer whose N inputs they feed (every link waits on placeholders until the mixer's
//     channels make the pins), then freeing the window. The main window holds two mixers
//     of 52 inputs and some 60 generators;
//   - linking one sink to an output and cutting it again;
//   - linking N sinks to one output, against its peer, linking N sinks each to an output
//     of its own: the same links and the same work per link when linking one more sink
//     costs the same however many the output has. After the run it prints, per N, one
//     output's time over own outputs' time (near 1; it grows with N where linking is
//     quadratic in the sinks of an output).
#include "bench/RatioReporter.h"
#include "components/pins/PNPinList.h"
#include "components/pins/PNPins.h"
#include "platform/classes/TextForm.h"
#include "testing/TestWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dcs {
namespace {

constexpr TGUID KBenchType = MakeGUID("{BE0C0000-0000-4000-8000-0000000000B1}");

class IBenchStream : public virtual IPNStream {
public:
    static constexpr TGUID IID = KBenchType;

protected:
    ~IBenchStream() = default;
};

template <class Base> class TBenchPin : public Base, public IBenchStream {
public:
    template <class... A> explicit TBenchPin(A&&... Args) : Base(std::forward<A>(Args)...)
    {
        this->AddType(KBenchType, {});
    }

protected:
    bool GetInterface(const TGUID& iid, void** obj) override
    {
        if (iid == KBenchType) {
            *obj = static_cast<IBenchStream*>(this);
            return true;
        }
        return Base::GetInterface(iid, obj);
    }
};

class TBenchGen : public TComponent {
    DCS_CLASS(TBenchGen, TComponent)
    explicit TBenchGen(TComponent* AOwner) : TComponent(AOwner), FOutputPin(Create<TBenchPin<TPNSourcePin>>(this, -1))
    {
    }
    ~TBenchGen() override { Free(FOutputPin); }
    static void DeclareProperties(TClassBuilder<TBenchGen>& P) { P.Object("OutputPin", &TBenchGen::FOutputPin); }
    TPNSourcePin* FOutputPin;
};

class TBenchMixer;

class TBenchChannel : public TCollectionItem {
    DCS_CLASS(TBenchChannel, TCollectionItem)
    explicit TBenchChannel(TCollection* ACollection);
    ~TBenchChannel() override;
    static void DeclareProperties(TClassBuilder<TBenchChannel>& P) { P.Object("InputPin", &TBenchChannel::FInputPin); }
    TPNSinkPin* FInputPin;
    TBenchMixer* FMixer;
};

class TBenchMixer : public TComponent {
    DCS_CLASS(TBenchMixer, TComponent)
    explicit TBenchMixer(TComponent* AOwner)
        : TComponent(AOwner), FInputPins(Create<TPNPinList>(this, true)),
          FChannels(Create<TOwnedCollection>(this, TBenchChannel::StaticClass()))
    {
    }
    ~TBenchMixer() override
    {
        Free(FChannels);
        Free(FInputPins);
    }
    static void DeclareProperties(TClassBuilder<TBenchMixer>& P)
    {
        P.Object("InputPins", &TBenchMixer::FInputPins);
        P.Object("Channels", &TBenchMixer::FChannels);
    }
    TPNPinList* FInputPins;
    TOwnedCollection* FChannels;
};

TBenchChannel::TBenchChannel(TCollection* ACollection)
    : TCollectionItem(ACollection),
      FMixer(static_cast<TBenchMixer*>(static_cast<TOwnedCollection*>(ACollection)->GetOwner()))
{
    FInputPin = Create<TBenchPin<TPNSinkPin>>(FMixer);
    FMixer->FInputPins->Add(FInputPin);
}

TBenchChannel::~TBenchChannel() { FMixer->FInputPins->Remove(FInputPin); }

std::string WindowText(int N)
{
    std::string t = "object Form1: TTestWindow\n";
    for (int i = 0; i < N; ++i) {
        std::string n = std::to_string(i);
        t += "  object sg" + n +
            ": TBenchGen\n    OutputPin.Form = Form1\n    OutputPin.SinkPins = ((Form1.mixer.InputPins._Pin" + n +
            " 'Form1.mixer.InputPins.Pin [" + n + "]'))\n  end\n";
    }
    t += "  object mixer: TBenchMixer\n    InputPins.Form = Form1\n    InputPins.Pins = (";
    for (int i = 0; i < N; ++i)
        t += (i ? " Form1.sg" : "Form1.sg") + std::to_string(i) + ".OutputPin";
    t += ")\n    Channels = <";
    for (int i = 0; i < N; ++i)
        t += "\n      item\n        InputPin.Form = Form1\n        InputPin.SourcePin = Form1.sg" + std::to_string(i) +
            ".OutputPin\n      end";
    t += ">\n  end\nend\n";
    return t;
}

void BM_ReadLinkedWindow(benchmark::State& state)
{
    int n = int(state.range(0));
    TMemoryStream bin;
    ObjectTextToBinary(WindowText(n), bin);
    for (auto _ : state) {
        bin.SetPosition(0);
        TComponent* form = ReadComponentFromStream(bin, nullptr);
        if (UnloadedPins::Count() != 0) {
            state.SkipWithError("a link was left waiting");
            Free(form);
            break;
        }
        Free(form);
    }
    state.SetItemsProcessed(state.iterations() * n);  // links
}
BENCHMARK(BM_ReadLinkedWindow)->Arg(10)->Arg(52)->Arg(104)->Unit(benchmark::kMillisecond);

// A bench pin that takes what it is sent (and drops it): a new link is announced to it.
template <class Base> class TTakingPin : public TBenchPin<Base> {
public:
    template <class... A> explicit TTakingPin(A&&... Args) : TBenchPin<Base>(std::forward<A>(Args)...)
    {
        this->AddType(KBenchType, TPNSubmit::Of<&TTakingPin::Take>(this));
    }
    TPNNotifyResult Take(IPNStream*, const TGUID*, IPNNotifyOperation*, TPNNotifyState) { return {}; }
};
using TBenchSource = TTakingPin<TPNSourcePin>;
using TBenchSink = TTakingPin<TPNSinkPin>;

void BM_LinkAndCut(benchmark::State& state)
{
    TOwned<TBenchSource> source(Create<TBenchSource>(nullptr, TPNLock::Create(), nullptr, -1));
    TOwned<TBenchSink> sink(Create<TBenchSink>(nullptr));
    for (auto _ : state) {
        source->Connect(sink.get());
        source->DisconnectFrom(sink.get());
    }
    if (source->SinkCount() != 0)
        state.SkipWithError("a link was left");
}
BENCHMARK(BM_LinkAndCut);

// Links N sinks to AOutputs outputs (one, or one each) per iteration; making the pins and
// freeing them is not timed.
void LinkSinks(benchmark::State& state, bool AOneOutput)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TOwned<TBenchSource>> sources;
        std::vector<TOwned<TBenchSink>> sinks;
        for (int i = 0; i < n; ++i) {
            if (i == 0 || !AOneOutput)
                sources.emplace_back(Create<TBenchSource>(nullptr, -1));
            sinks.emplace_back(Create<TBenchSink>(nullptr));
        }
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            sources[AOneOutput ? 0 : size_t(i)]->Connect(sinks[size_t(i)].get());
        state.PauseTiming();
        int links = 0;
        for (auto& s : sources)
            links += s->SinkCount();
        if (links != n)
            state.SkipWithError("a sink was left unlinked");
        sinks.clear();
        sources.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);  // links
}

}  // namespace
}  // namespace dcs

int main(int argc, char** argv)
{
    const std::vector<int> counts {1000, 2000, 10000};
    // Each of ours right before its peer, so both meet the same load.
    for (int n : counts) {
        benchmark::RegisterBenchmark("LinkSinks/OneOutput", [](benchmark::State& s) { dcs::LinkSinks(s, true); })
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("LinkSinks/OwnOutputs", [](benchmark::State& s) { dcs::LinkSinks(s, false); })
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-8s %14s %14s %10s\n", "sinks", "one output ms", "own outputs ms", "one/own");
    for (int n : counts) {
        const std::string suffix = "/" + std::to_string(n);
        const double* one = reporter.Time("LinkSinks/OneOutput" + suffix);
        const double* own = reporter.Time("LinkSinks/OwnOutputs" + suffix);
        if (one && own)
            std::printf("%-8d %14.1f %14.1f %10.2f\n", n, *one, *own, *one / *own);
    }
    benchmark::Shutdown();
    return 0;
}
