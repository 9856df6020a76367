// What the drag and dock tests log of the objects and states their handlers see.
#pragma once

#include "platform/controls/Controls.h"

#include <string>

namespace dcs::testing {

// A component by name; another object as "object", none as "nil".
inline std::string NameOf(TObject* O)
{
    auto* c = dynamic_cast<TComponent*>(O);
    return c ? c->Name() : O ? "object" : "nil";
}

inline const char* const kDragStates[] = {"enter", "leave", "move"};

}  // namespace dcs::testing
