// The window a control floats in when a dock drag drops it where no dock site takes it.
// It is a top-level window of the program's own (a tool window the size of the
// control), a dock site itself, and goes away once no control is left in it. GUI thread
// only.
#pragma once

#include "platform/controls/Forms.h"

namespace dcs {

class TCustomDockForm : public TCustomForm {
    DCS_CLASS(TCustomDockForm, TCustomForm)

    explicit TCustomDockForm(TComponent* AOwner);
    // A control that another component owns is handed back without a parent, not freed
    // with the window.
    void BeforeDestruction() override;
    void WndProc(TMessage& Message) override;

    static void DeclareProperties(TClassBuilder<TCustomDockForm>& P);
};

}  // namespace dcs
