// Linking by name, as a pin editor or a script links: the pins a pin may be linked to,
// each under the names its link texts show, and the LinkByName and TryLinkTo of every
// pin kind over them.
#pragma once

#include "components/pins/PNBasicPin.h"

#include <string>
#include <vector>

namespace dcs {

struct TPNLinkCandidate {
    TPNBasicPin* Pin = nullptr;
    std::string Name;       // display form: "mixer.InputPins.Pin [0]"
    std::string IdentName;  // ident form: "mixer.InputPins._Pin0"
};

// The pins APin may be linked to among those that the components of ARoot (nil: APin's
// own root), and the components they own in turn, publish, pins of pin lists included:
// each compatible with APin and, with ASkipDependent, none whose link would make the
// source end's data depend on itself. Named without the root, or with ARoot's name in
// front when ARoot is another root than APin's. Takes the link lock, and the sections of
// the pins it looks at one at a time; a component that fails to answer is passed over.
// The pins answered are not freed while the caller holds the link lock since the call.
std::vector<TPNLinkCandidate> CollectLinkCandidates(TPNBasicPin* APin, TComponent* ARoot, bool ASkipDependent);

// Connects APin to the first of those candidates that AName names, in either form, also
// with APin's own root name in front; one it is linked to already answers true. False
// when none does or the link is refused. An empty name disconnects APin. Under the link
// lock; the candidate is held while APin's old link is cut.
bool LinkToCandidate(TPNBasicPin* APin, TComponent* ARoot, const std::string& AName, bool ASkipDependent);

}  // namespace dcs
