#pragma once

#include "dsp/Registry.h"

// The singular value decomposition entry. The library has no built-in function for it:
// the slot holds the external library's export when one is installed, and null
// otherwise. Nothing here knows its argument list, so the slot is untyped; a caller that
// knows the external signature casts it.
namespace dcs {

DCS_DSP_DECLARE_NO_FALLBACK(void, vpsSVD_64f_D2L, ())

}  // namespace dcs
