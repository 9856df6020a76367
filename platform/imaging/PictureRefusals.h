// The words a refused picture is named in: the rule that refused it and the rule's limit.
#pragma once

#include "platform/imaging/ImageCodecs.h"

#include <string>

namespace dcs::imaging {

// "The picture "FileName" ..." and the rule of Why, one IsRefusedAsTooLarge tells, with
// its limit; empty for any other answer.
std::string RuleRefusal(const std::string& FileName, TCodecResult Why);

// The same for a file larger than any picture file (kMaxPictureFileBytes).
std::string FileSizeRefusal(const std::string& FileName);

}  // namespace dcs::imaging
