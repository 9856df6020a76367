/*
 * Registers names for the cursor values under the type name TCursor, so a stored form can set a
 * cursor property by name instead of by number.
 */
#include "platform/classes/IntegerIdents.h"
#include "platform/controls/ControlTypes.h"

namespace dcs {

// Stored forms name the cursors they set ("DragCursor = crHandPoint").
void RegisterCursorIdents()
{
    // Each name is spelled exactly as its constant, so stored text and code use the same words.
    RegisterIntegerIdents("TCursor",
                          {
                              {"crDefault", crDefault},
                              {"crArrow", crArrow},
                              {"crSizeNESW", crSizeNESW},
                              {"crSizeNS", crSizeNS},
                              {"crSizeNWSE", crSizeNWSE},
                              {"crSizeWE", crSizeWE},
                              {"crDrag", crDrag},
                              {"crNoDrop", crNoDrop},
                              {"crHandPoint", crHandPoint},
                          });
}

}  // namespace dcs
