// The link between a control and its action: the control's caption, enabled state, hint
// and visibility follow the action's. A control class whose link takes more names its
// own link class (GetActionLinkClass).
#pragma once

#include "platform/controls/ActnList.h"
#include "platform/controls/Controls.h"

namespace dcs {

class TControlActionLink : public TActionLink {
    DCS_CLASS(TControlActionLink, TActionLink)

    TControlActionLink() = default;
    TControl* Client() const { return FClient; }
    // The control the link serves (not owned: the control owns the link).
    virtual void AssignClient(TControl* AClient) { FClient = AClient; }

    void SetCaption(const std::string& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const std::string& Value) override;
    void SetVisible(bool Value) override;

private:
    TControl* FClient = nullptr;
};

}  // namespace dcs
