// What a form designer gives the form it edits. A form's components are in designer
// state when they are being designed; the controls then hear from the designer through
// this hook. The program itself never designs: tests set one to see the design paths.
#pragma once

#include "platform/win/Messages.h"

namespace dcs {

class TControl;

class IDesignerHook {
public:
    virtual ~IDesignerHook() = default;
    // Something on the form changed that the designer should save.
    virtual void Modified() = 0;
    // Whether the designer takes Message (a mouse message of a control in designer
    // state) for itself; the control then does not see it. A designer asks the control
    // with CM_DESIGNHITTEST whether it wants the message.
    virtual bool IsDesignMsg(TControl* Sender, TMessage& Message) = 0;
};

}  // namespace dcs
