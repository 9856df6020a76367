// The walk over a component's published sub-objects that names pins and finds the pins
// a pin may be linked to. Private to the pin framework's sources.
#pragma once

#include "platform/classes/Classes.h"

#include <functional>
#include <string>

namespace dcs {

// Gets each object a published class property holds, with its path ("Format.OutputPin"),
// and answers true to end the walk.
using TPublishedObjectVisit = std::function<bool(TObject* AValue, const std::string& APath)>;

// Visits the published class properties of AObject and, through persistent sub-objects
// (not components, not pins), theirs, at most 20 deep. Answers whether a visit ended it.
bool WalkPublishedObjects(TObject* AObject, const TPublishedObjectVisit& AVisit, const std::string& APrefix = "",
                          int ADepth = 0);

}  // namespace dcs
