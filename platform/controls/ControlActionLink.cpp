/*
 * Passes the action's caption, enabled state, hint and visibility to the linked control's setters;
 * each does nothing while no control is assigned.
 */
#include "platform/controls/ControlActionLink.h"

namespace dcs {

void TControlActionLink::SetCaption(const std::string& Value)
{
    if (FClient)
        FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value)
{
    if (FClient)
        FClient->SetEnabled(Value);
}

void TControlActionLink::SetHint(const std::string& Value)
{
    if (FClient)
        FClient->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value)
{
    if (FClient)
        FClient->SetVisible(Value);
}

}  // namespace dcs
