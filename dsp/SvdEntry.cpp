/*
 * Registers a one-entry table for the SVD slot, declared with no fallback implementation.
 */
#include "dsp/SvdEntry.h"

namespace dcs {

namespace {
constexpr DspEntryDef kSvdEntry[] = {DCS_DSP_ENTRY_NO_FALLBACK(vpsSVD_64f_D2L)};
}  // namespace

void RegisterSvdEntry(DspRegistrar& r) { r.Add(kSvdEntry); }

}  // namespace dcs
