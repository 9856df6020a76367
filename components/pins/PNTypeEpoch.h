// What a pin's answer to a retyping of its link depends on besides the link's type: the
// data-type dependencies declared between pins, and the types pins list. A retyping
// leaves out the links whose pins were told their type already while neither changed.
#pragma once

#include <cstdint>

namespace dcs {

// Changes whenever a data-type dependency is declared or dropped, or a pin's types change.
uint64_t PNTypeEpoch();
void PNTypesChanged();
// Counts data-type dependencies declared (ADelta 1) and dropped (-1), and changes the epoch.
void PNCountDataTypeDependency(int ADelta);
// Whether some pin declares a data-type dependency now: a pin's answer may then depend on
// other pins' links.
bool PNDataTypeDependencies();

}  // namespace dcs
