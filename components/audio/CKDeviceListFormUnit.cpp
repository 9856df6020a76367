/*
 * Builds the device picker from its stored form resource. The constructors record which leading
 * rows to offer. AfterConstruction looks up the named controls once the resource is read and seeds
 * the list. Execute preselects a row by name, then shows the form modally. FindThreadTopWindow
 * searches the top-level windows for one tied to a given window's thread.
 */
#include "components/audio/CKDeviceListFormUnit.h"

#include "platform/base/Strings.h"

namespace dcs {

namespace forms {
bool Link_TCKDeviceListForm();  // the embedded form resource
}

TCKDeviceListForm::TCKDeviceListForm(TComponent* AOwner) : TCKDeviceListForm(AOwner, true, true) {}

TCKDeviceListForm::TCKDeviceListForm(TComponent* AOwner, bool UseNone, bool UseDefault)
    : TForm(AOwner), FUseNone(UseNone), FUseDefault(UseDefault)
{
    forms::Link_TCKDeviceListForm();
    // Registered in the constructor, before AfterConstruction reads the stored form.
    RegisterMethod("ListBoxDblClick", TNotifyEvent([this](TObject* S) { ListBoxDblClick(S); }));
}

TCKDeviceListForm* TCKDeviceListForm::CreateEx(TComponent* AOwner, bool UseNone, bool UseDefault)
{
    auto* f = new TCKDeviceListForm(AOwner, UseNone, UseDefault);
    // AfterConstruction throws when required controls are missing; the half-built form is deleted
    // and the exception passed on.
    try {
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

void TCKDeviceListForm::AfterConstruction()
{
    TForm::AfterConstruction();  // reads the stored form
    Panel1 = As<TPanel>(FindComponent("Panel1"));
    Panel2 = As<TPanel>(FindComponent("Panel2"));
    OKButton = As<TBitBtn>(FindComponent("OKButton"));
    CancelButton = As<TBitBtn>(FindComponent("CancelButton"));
    ListBox = As<TListBox>(FindComponent("ListBox"));
    // ListBox must exist because Execute and GetSelection dereference it without checks.
    if (!ListBox || !OKButton || !CancelButton)
        throw EComponentError("The device list form's resource is incomplete");
    // Drops any rows stored in the resource, so only None and Default lead the list.
    ListBox->Items().Clear();
    if (FUseNone)
        ListBox->Items().Add("None");
    if (FUseDefault)
        ListBox->Items().Add("Default");
}

bool TCKDeviceListForm::Execute(const std::string& DeviceName)
{
    ListBox->SetItemIndex(0);
    std::string wanted = UpperCase(DeviceName);
    // The first case-insensitive match wins; with no match row 0 stays selected.
    for (int i = 0; i < ListBox->Items().Count(); ++i)
        if (UpperCase(ListBox->Items()[i]) == wanted) {
            ListBox->SetItemIndex(i);
            break;
        }
    return ShowModal() == mrOk;
}

bool TCKDeviceListForm::Execute(const std::string& ACaption, const std::string& DeviceName)
{
    SetCaption(ACaption);
    return Execute(DeviceName);
}

std::string TCKDeviceListForm::GetSelection() const
{
    int i = ListBox->ItemIndex();
    return i >= 0 ? ListBox->Items()[i] : std::string();
}

void TCKDeviceListForm::ListBoxDblClick(TObject*) { SetModalResult(mrOk); }

HWND FindThreadTopWindow(HWND Wnd)
{
    return FindThreadTopWindow(Wnd, [](HWND) { return true; });
}

HWND FindThreadTopWindow(HWND Wnd, const std::function<bool(HWND)>& Accept)
{
    uint32_t thread = GetWindowThreadProcessId(Wnd, nullptr);
    // A zero thread id means Wnd is not a window.
    if (!thread)
        return 0;
    HWND found = 0;
    EnumWindows([&](HWND W) {
        if (!Accept(W))
            return true;
        // Walks from W up through its parents, so a window whose ancestor belongs to the thread
        // also matches.
        for (HWND h = W; h; h = GetParent(h))
            if (GetWindowThreadProcessId(h, nullptr) == thread) {
                found = W;
                // Returning false stops the enumeration, so the first match in EnumWindows order
                // is kept.
                return false;
            }
        return true;
    });
    return found;
}

}  // namespace dcs
