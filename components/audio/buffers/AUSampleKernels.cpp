/*
 * Builds the table of per-width sample kernels, one row each for 8, 16, 24 and 32 bits, and
 * converts a column between two widths through it. Each slot is an adaptor template bound to a
 * routine or registry entry. The adaptor turns the table's untyped addresses and 32-bit values
 * into the argument types that function takes, then appends its trailing constant. The 8-bit row
 * has its own fill, zero and in-place division helpers. Every row also gets a single-sample reader
 * and a converter to centred integers. ConvertSampleColumn picks the source and target rows and
 * runs the source row's conversion to the target width.
 */
#include "components/audio/buffers/AUSampleKernels.h"

#include "components/audio/buffers/AUSampleRoutines.h"
#include "dsp/DspCore.h"
#include "dsp/IntegerEntries.h"
#include "dsp/IntegerVectorEntries.h"
#include "dsp/MemoryEntries.h"

#include <cstring>

namespace dcs {

namespace {

// The table's untyped addresses and 32-bit values, handed to each routine or entry in the
// types it takes (a value as its low bytes), so that one adaptor per signature serves
// every width.
struct TIn {
    const void* P;
    // Converts to whatever pointer type the callee's parameter names, so one adaptor body compiles
    // against 8u, 16s, 32s and void* signatures alike.
    template <class T> operator const T*() const { return static_cast<const T*>(P); }
};
struct TOut {
    void* P;
    template <class T> operator T*() const { return static_cast<T*>(P); }
};
struct TLow {
    int32_t V;
    // For a narrower type only the low bytes survive: V = 0x1FF passed to a uint8_t parameter
    // arrives as 0xFF.
    template <class T> operator T() const { return static_cast<T>(V); }
};

// F is a routine or a registry entry; an entry is read at each call, so the table follows
// what the registry's start-up put there. Tail is what the routine takes after the shared
// arguments: the scale factor 0 or the algorithm hint 1, which the buffer passes everywhere.
template <auto& F, int... Tail> void Columns(const void* Src, int SrcStep, void* Dst, int DstStep, VpiSize Region)
{
    F(TIn {Src}, SrcStep, TOut {Dst}, DstStep, Region, Tail...);
}
template <auto& F, int... Tail> void Value(int32_t V, void* Dst, int Len) { F(TLow {V}, TOut {Dst}, Len, Tail...); }
template <auto& F, int... Tail> void ValueTo(const void* Src, int32_t V, void* Dst, int Len)
{
    F(TIn {Src}, TLow {V}, TOut {Dst}, Len, Tail...);
}
// Only the destination column is touched; Step is its byte stride and Region its width 1 by height
// samples.
template <auto& F, int... Tail> void ColumnValue(int32_t V, void* Dst, int Step, VpiSize Region)
{
    F(TLow {V}, TOut {Dst}, Step, Region, Tail...);
}
template <auto& F> void Zero(void* Dst, int Len) { F(TOut {Dst}, Len); }
template <auto& F> void Gain(void* Dst, int Step, VpiSize Region, double C) { F(TOut {Dst}, Step, Region, C); }
template <auto& F> void GainTo(const void* Src, void* Dst, int Step, VpiSize Region, double C)
{
    F(TIn {Src}, TOut {Dst}, Step, Region, C);
}

// The 8-bit registry entries know no zero level and no in-place division.
void DivValue8(int32_t V, void* Dst, int Len) { vpsDivC_8u_Sfs(TIn {Dst}, TLow {V}, TOut {Dst}, Len, 0); }
// Adding 127 places Value around the zero level, wrapping modulo 256 rather than saturating: V =
// -127 gives byte 0, V = 0 gives 127, V = 128 gives 255, V = 129 wraps to 0.
void Fill8(int32_t V, void* Dst, int Len) { vpsSet_8u(uint8_t(uint32_t(V) + 127), TOut {Dst}, Len); }
// Silence for 8 bits is the zero level 127, not zero bytes, so this fills rather than clearing
// memory.
void Zero8(void* Dst, int Len) { Fill8(0, Dst, Len); }

// memcpy because the sample may sit at an unaligned offset inside interleaved frames. The return
// widens by the type: int16_t is sign-extended, uint8_t zero-extended.
template <class T> int32_t Load(const void* Src)
{
    T v;
    std::memcpy(&v, Src, sizeof v);
    return v;
}
// Byte 0 gives -127, 127 gives 0, 255 gives 128.
int32_t Centred8(const void* Src) { return int32_t(*static_cast<const uint8_t*>(Src)) - 127; }
// Masking keeps the three bytes unsigned, whatever ReadSample24 puts in the top byte: -8388608 &
// 0xFFFFFF = 8388608.
int32_t Unsigned24(const void* Src) { return ReadSample24(Src) & 0xFFFFFF; }

template <int32_t (*Read)(const void*)> void ToIntegers(const void* Src, int SrcStep, int32_t* Dst, int Count)
{
    const auto* p = static_cast<const uint8_t*>(Src);
    // SrcStep is in bytes, so an interleaved channel is read in place; a Count of 0 or less writes
    // nothing.
    for (int k = 0; k < Count; ++k, p += SrcStep)
        Dst[k] = Read(p);
}

}  // namespace

// Rows must stay in width order 8, 16, 24, 32. AUSampleKernels indexes rows by Bits / 8 - 1, and
// To indexes ConvertTo by Target.Bytes - 1, so each row's own-width column must be its copy. The
// trailing 1 on narrowing conversions is the algorithm hint.
constinit const TAUSampleKernels detail::SampleKernels[4] = {
    {
        .Bits = 8,
        .Bytes = 1,
        .Combine = {Columns<AddSamples8, 0>, Columns<SubSamples8, 0>, Columns<MulSamples8, 0>, Columns<DivSamples8, 0>},
        .Value = {Value<vpsAddC_8u_ISfs, 0>, Value<vpsSubC_8u_ISfs, 0>, Value<vpsMulC_8u_ISfs, 0>, DivValue8},
        .ValueTo = {ValueTo<vpsAddC_8u_Sfs, 0>, ValueTo<vpsSubC_8u_Sfs, 0>, ValueTo<vpsMulC_8u_Sfs, 0>,
                    ValueTo<vpsDivC_8u_Sfs, 0>},
        .ColumnValue = {ColumnValue<vpiAddC_8u_C1IRSfs, 0>, ColumnValue<vpiSubC_8u_C1IRSfs, 0>,
                        ColumnValue<vpiMulC_8u_C1IRSfs, 0>, ColumnValue<vpiDivC_8u_C1IRSfs, 0>},
        .SetColumn = ColumnValue<vpiSet_8u_C1R>,
        .Fill = Fill8,
        .Zero = Zero8,
        .Gain = Gain<ScaleSamples8>,
        .GainTo = GainTo<ScaleSamplesTo8>,
        .ConvertTo = {Columns<vpiCopy_8u_C1R>, Columns<vpiScale_8u16s_C1R>, Columns<ConvertSamples8To24>,
                      Columns<vpiScale_8u32s_C1R>},
        .Sample = Load<uint8_t>,
        .ToIntegers = ToIntegers<Centred8>,
    },
    {
        .Bits = 16,
        .Bytes = 2,
        .Combine = {Columns<vpiAdd_16s_C1IRSfs, 0>, Columns<vpiSub_16s_C1IRSfs, 0>, Columns<vpiMul_16s_C1IRSfs, 0>,
                    Columns<vpiDiv_16s_C1IRSfs, 0>},
        .Value = {Value<vpsAddC_16s_ISfs, 0>, Value<vpsSubC_16s_ISfs, 0>, Value<vpsMulC_16s_ISfs, 0>,
                  Value<vpsDivC_16s_ISfs, 0>},
        .ValueTo = {ValueTo<vpsAddC_16s_Sfs, 0>, ValueTo<vpsSubC_16s_Sfs, 0>, ValueTo<vpsMulC_16s_Sfs, 0>,
                    ValueTo<vpsDivC_16s_Sfs, 0>},
        .ColumnValue = {ColumnValue<vpiAddC_16s_C1IRSfs, 0>, ColumnValue<vpiSubC_16s_C1IRSfs, 0>,
                        ColumnValue<vpiMulC_16s_C1IRSfs, 0>, ColumnValue<vpiDivC_16s_C1IRSfs, 0>},
        .SetColumn = ColumnValue<vpiSet_16s_C1R>,
        .Fill = Value<vpsSet_16s>,
        .Zero = Zero<vpsZero_16s>,
        .Gain = Gain<ScaleSamples16>,
        .GainTo = GainTo<ScaleSamplesTo16>,
        .ConvertTo = {Columns<vpiScale_16s8u_C1R, 1>, Columns<vpiCopy_16s_C1R>, Columns<ConvertSamples16To24>,
                      Columns<ConvertSamples16To32>},
        .Sample = Load<int16_t>,
        .ToIntegers = ToIntegers<Load<int16_t>>,
    },
    {
        .Bits = 24,
        .Bytes = 3,
        .Combine = {Columns<AddSamples24, 0>, Columns<SubSamples24, 0>, Columns<MulSamples24, 0>,
                    Columns<DivSamples24, 0>},
        .Value = {Value<AddConst24, 0>, Value<SubConst24, 0>, Value<MulConst24, 0>, Value<DivConst24, 0>},
        .ValueTo = {ValueTo<AddConstTo24, 0>, ValueTo<SubConstTo24, 0>, ValueTo<MulConstTo24, 0>,
                    ValueTo<DivConstTo24, 0>},
        .ColumnValue = {ColumnValue<AddConstStrided24, 0>, ColumnValue<SubConstStrided24, 0>,
                        ColumnValue<MulConstStrided24, 0>, ColumnValue<DivConstStrided24, 0>},
        .SetColumn = ColumnValue<SetSamplesStrided24>,
        .Fill = Value<FillSamples24>,
        .Zero = Zero<ZeroSamples24>,
        .Gain = Gain<ScaleSamples24>,
        .GainTo = GainTo<ScaleSamplesTo24>,
        .ConvertTo = {Columns<ConvertSamples24To8, 1>, Columns<ConvertSamples24To16, 1>, Columns<CopySamplesStrided24>,
                      Columns<ConvertSamples24To32>},
        .Sample = Unsigned24,
        .ToIntegers = ToIntegers<ReadSample24>,
    },
    {
        .Bits = 32,
        .Bytes = 4,
        .Combine = {Columns<AddSamples32, 0>, Columns<SubSamples32, 0>, Columns<MulSamples32, 0>,
                    Columns<DivSamples32, 0>},
        .Value = {Value<vpsAddC_32s_ISfs, 0>, Value<vpsSubC_32s_ISfs, 0>, Value<vpsMulC_32s_ISfs, 0>,
                  Value<dspDivC_32s_I>},
        .ValueTo = {ValueTo<vpsAddC_32s_Sfs, 0>, ValueTo<vpsSubC_32s_Sfs, 0>, ValueTo<vpsMulC_32s_Sfs, 0>,
                    ValueTo<dspDivC_32s>},
        .ColumnValue = {ColumnValue<AddConstStrided32, 0>, ColumnValue<SubConstStrided32, 0>,
                        ColumnValue<MulConstStrided32, 0>, ColumnValue<DivConstStrided32, 0>},
        .SetColumn = ColumnValue<vpiSet_32s_C1R>,
        .Fill = Value<vpsSet_32s>,
        .Zero = Zero<vpsZero_32s>,
        .Gain = Gain<ScaleSamples32>,
        .GainTo = GainTo<ScaleSamplesTo32>,
        .ConvertTo = {Columns<vpiScale_32s8u_C1R, 1>, Columns<ConvertSamples32To16, 1>,
                      Columns<ConvertSamples32To24, 1>, Columns<vpiCopy_32s_C1R>},
        .Sample = Load<int32_t>,
        .ToIntegers = ToIntegers<Load<int32_t>>,
    },
};

void ConvertSampleColumn(const void* Src, int SrcBits, int SrcStep, void* Dst, int DstBits, int DstStep, int Count)
{
    // The lookups come first, but the checks decide. An unsupported width yields null, and the
    // call then does nothing. It also returns without touching Dst for a count of 0 or less, or
    // for equal widths: no copy is made.
    const TAUSampleKernels* from = AUSampleKernels(uint32_t(SrcBits));
    const TAUSampleKernels* to = AUSampleKernels(uint32_t(DstBits));
    if (Count <= 0 || SrcBits == DstBits || !from || !to)
        return;
    // Example: 16 to 24 bits takes the 16-bit row's ConvertTo[2], which is Columns over
    // ConvertSamples16To24.
    const TAUSampleKernels::TColumnsFn convert = from->To(*to);
    // The samples travel as one column, width 1 and height Count, with both steps in bytes.
    convert(Src, SrcStep, Dst, DstStep, VpiSize {1, Count});
}

}  // namespace dcs
