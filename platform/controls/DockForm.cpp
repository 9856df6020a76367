/*
 * Makes the floating dock window a sizable tool window and dock site, which releases itself once
 * its last control leaves.
 */
#include "platform/controls/DockForm.h"

namespace dcs {

void TCustomDockForm::DeclareProperties(TClassBuilder<TCustomDockForm>& P)
{
    P.Inherited("BorderStyle").Default(bsSizeToolWin);
}

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner)
{
    SetBorderStyle(bsSizeToolWin);
    SetDockSite(true);
}

void TCustomDockForm::BeforeDestruction()
{
    Destroying();  // the window emptied here is not released again
    // Walks backwards because clearing a parent takes the control out of this list.
    for (int i = ControlCount() - 1; i >= 0; --i)
        if (TControl* c = Controls(i); c->Owner() != this)
            c->SetParent(nullptr);
    TCustomForm::BeforeDestruction();
}

void TCustomDockForm::WndProc(TMessage& Message)
{
    TCustomForm::WndProc(Message);
    // Release waits until no control remains and destruction has not begun.
    if (Message.Msg == CM_CONTROLLISTCHANGE && Message.LParam == 0 && ControlCount() == 0 &&
        !ComponentState().Contains(csDestroying))
        Release();
}

}  // namespace dcs
