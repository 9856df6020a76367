/*
 * Builds each enumeration's name table once, on first call, and returns that same instance to
 * every caller.
 */
#include "platform/controls/PublishedMembers.h"

namespace dcs {

const TEnumInfo& DragModeInfo()
{
    static const TEnumInfo info {"TDragMode", {"dmManual", "dmAutomatic"}};
    return info;
}

const TEnumInfo& DragKindInfo()
{
    static const TEnumInfo info {"TDragKind", {"dkDrag", "dkDock"}};
    return info;
}

}  // namespace dcs
