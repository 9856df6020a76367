// The sample work of one sample width, looked up once where the width becomes known (a
// buffer's format, a stream's start) instead of being picked at every call. Each entry is
// that width's routine of AUSampleRoutines.h or its registry entry behind one signature
// that all four widths share, so a caller never names a width. The rules of each width
// (zero level, saturation, division by zero) are those of the routine behind the entry.
//
// Addresses, steps in bytes, regions (one column: width 1, height samples) and counts
// are passed on unchecked; a count or region of zero or less does nothing.
#pragma once

#include "dsp/DspTypes.h"

#include <cstddef>
#include <cstdint>

namespace dcs {

// The arithmetic entries of a table are indexed by the operation.
enum class TAUSampleOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div
};

struct TAUSampleKernels {
    using TColumnsFn = void (*)(const void* Src, int SrcStep, void* Dst, int DstStep, VpiSize Region);
    using TValueFn = void (*)(int32_t Value, void* Dst, int Len);
    using TValueToFn = void (*)(const void* Src, int32_t Value, void* Dst, int Len);
    using TColumnValueFn = void (*)(int32_t Value, void* Dst, int Step, VpiSize Region);
    using TGainFn = void (*)(void* Dst, int Step, VpiSize Region, double Coefficient);
    using TGainToFn = void (*)(const void* Src, void* Dst, int Step, VpiSize Region, double Coefficient);

    uint32_t Bits;   // 8, 16, 24 or 32
    uint32_t Bytes;  // Bits / 8

    // Dst := Dst op Src, column against column.
    TColumnsFn Combine[4];
    // Dst := Dst op Value over Len samples one after the other; and Dst := Src op Value.
    TValueFn Value[4];
    TValueToFn ValueTo[4];
    // Dst := Dst op Value down one column.
    TColumnValueFn ColumnValue[4];
    // A column := the low bytes of Value as they are (8 bits: no zero-level offset).
    TColumnValueFn SetColumn;
    // Len samples := Value (8 bits: Value around the zero level 127), and silence.
    TValueFn Fill;
    void (*Zero)(void* Dst, int Len);
    // Samples × Coefficient in place, and from Src into Dst.
    TGainFn Gain;
    TGainToFn GainTo;
    // A column into a column of each width, by that width's Bytes - 1 (To): converted
    // between full-scale values, or copied for the own width.
    TColumnsFn ConvertTo[4];
    // One sample as the audio buffer's GetSample answers it (24 bits: the three bytes
    // unsigned).
    int32_t (*Sample)(const void* Src);
    // Count samples of a column as numbers centred on 0 (8 bits: byte - 127).
    void (*ToIntegers)(const void* Src, int SrcStep, int32_t* Dst, int Count);

    TColumnsFn CombineBy(TAUSampleOp Op) const { return Combine[size_t(Op)]; }
    TValueFn ValueBy(TAUSampleOp Op) const { return Value[size_t(Op)]; }
    TValueToFn ValueToBy(TAUSampleOp Op) const { return ValueTo[size_t(Op)]; }
    TColumnValueFn ColumnValueBy(TAUSampleOp Op) const { return ColumnValue[size_t(Op)]; }
    TColumnsFn To(const TAUSampleKernels& Target) const { return ConvertTo[Target.Bytes - 1]; }
    TColumnsFn Copy() const { return ConvertTo[Bytes - 1]; }
};

namespace detail {
extern const TAUSampleKernels SampleKernels[4];
}  // namespace detail

// The kernels of a sample width of 8, 16, 24 or 32 bits; null for any other width.
// Inline: every buffer looks its widths up whenever its format is set.
inline const TAUSampleKernels* AUSampleKernels(uint32_t Bits)
{
    if (Bits % 8 != 0 || Bits < 8 || Bits > 32)
        return nullptr;
    return &detail::SampleKernels[Bits / 8 - 1];
}

}  // namespace dcs
