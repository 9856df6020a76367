// Walks a window's control tree: every control under it, whatever owns it.
#pragma once

#include "platform/controls/Controls.h"

#include <vector>

namespace dcs::apptest {

// Calls AVisit(control, its parent) for every control below AWindow.
template <class TVisit> void ForEachControl(TWinControl& AWindow, TVisit AVisit)
{
    std::vector<TWinControl*> parents {&AWindow};
    while (!parents.empty()) {
        TWinControl* p = parents.back();
        parents.pop_back();
        for (int i = 0; i < p->ControlCount(); ++i) {
            TControl* c = p->Controls(i);
            AVisit(c, p);
            if (auto* w = As<TWinControl>(c))
                parents.push_back(w);
        }
    }
}

}  // namespace dcs::apptest
