// Popup menus: a tree of items (captions, check marks, separators, sub-items, OnClick)
// shown at a point of the screen, one small window per open level, drawn with the
// drawing layer.
//
// Items are components of the window that stores the menu: a stored window holds them
// nested in their menu and binds their OnClick by handler name, like any other event.
// A control whose PopupMenu is set shows it on a right click or the menu key.
//
// GUI thread only.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace dcs {

class TCustomForm;
class TPopupMenu;
class TPopupMenuWindow;

class TMenuItem : public TComponent {
    DCS_CLASS(TMenuItem, TComponent)

    explicit TMenuItem(TComponent* AOwner);
    // Frees the sub-items too, and leaves the item it was in.
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& V);
    bool Checked() const { return FChecked; }
    void SetChecked(bool V);
    // A disabled item is shown greyed and cannot be picked.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V);
    // A hidden item takes no room in its menu.
    bool Visible() const { return FVisible; }
    void SetVisible(bool V);
    // The caption "-" makes the item a separator line.
    bool IsLine() const { return FCaption == "-"; }

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(size_t(Index)); }
    // Moves Item here (out of any item it was in) as the last sub-item, or at Index.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    TMenuItem* Parent() const { return FParent; }
    // The popup menu the item belongs to, through its parents; null when none.
    TPopupMenu* GetParentMenu() const;

    // Raises OnClick when the item is enabled.
    virtual void Click();
    TNotifyEvent OnClick;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    static void DeclareProperties(TClassBuilder<TMenuItem>& P);

private:
    friend class TPopupMenu;
    // Tells an open menu: a changed look repaints it, a changed list of items closes it.
    void Changed(bool Structure);

    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    TMenuItem* FParent = nullptr;
    TPopupMenu* FMenu = nullptr;  // set on a menu's root item only
    std::vector<TMenuItem*> FItems;
};

class TPopupMenu : public TComponent {
    DCS_CLASS(TPopupMenu, TComponent)

    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    void BeforeDestruction() override;

    // The root item, owned by the menu: its sub-items are the menu's first level.
    TMenuItem* Items() const { return FItems.get(); }
    // The control the menu was last shown for, or null; cleared when that one is freed.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* V);

    // Shows the first level with its top left at (X, Y) on the screen (on the other side
    // of the point, or moved, where the work area ends) and returns at once. The menu
    // then holds the activation, the focus and the mouse capture: the arrows walk it,
    // Right and Left open and close a sub-menu, Enter or a click picks an item (the
    // menu closes and the item's OnClick runs from the message loop right after), Esc
    // closes one level, and a press outside it, a lost focus or capture, or another
    // window becoming active close it all. A menu that was open closes first; a menu
    // without a visible item shows nothing.
    void Popup(int X, int Y);
    // Closes every open level and gives the activation and the focus back.
    void CloseMenu();
    bool IsOpen() const { return FOpenLevels > 0; }
    // The levels shown now (the first and its open sub-menus) and their windows.
    int OpenLevels() const { return FOpenLevels; }
    TCustomForm* LevelWindow(int Level) const;
    // The item's row on the screen while its level is open; empty otherwise.
    TRect ItemBounds(const TMenuItem* Item) const;

    // The stored items: the first level, each followed by its own sub-items.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TMenuItem;
    friend class TPopupMenuWindow;
    void ItemsChanged(bool Structure);
    TPopupMenuWindow* Level(int Index);
    // Shows the sub-items of Parent as level Index, beside its item in the level above.
    void OpenLevel(int Index, TMenuItem* Parent);
    void CloseLevelsFrom(int Index);
    // Closes it all; the activation goes back unless another window took it, and the
    // focus too when asked.
    void Close(bool GiveFocusBack);
    void KeyDown(WPARAM Key);
    void MouseMessage(UINT Msg, TPoint Screen);
    // Opens the item's sub-menu, or closes the menu and runs the item's OnClick.
    void Pick(int Level, int Index, bool SelectFirst);
    void RunPicked(TMenuItem* Item);

    TOwned<TMenuItem> FItems;
    TComponent* FPopupComponent = nullptr;
    std::vector<TPopupMenuWindow*> FLevels;  // owned by the menu, kept hidden when closed
    int FOpenLevels = 0;
    HWND FPrevActive = 0;
    HWND FPrevFocus = 0;
    bool FChanging = false;  // opening or closing: the window's own messages change nothing
};

}  // namespace dcs
