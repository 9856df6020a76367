// Actions: a command with a caption and an OnExecute handler that controls (and
// gestures) run instead of their own OnClick, the links through which linked controls
// follow it, and the action manager whose list holds them.
#pragma once

#include "platform/classes/Classes.h"

#include <algorithm>
#include <vector>

namespace dcs {

class TActionManager;
class TBasicAction;

// What ties a client (a control) to an action: the action tells each of its links of
// every change. The client owns its link; an action freed leaves its links without one.
class TBasicActionLink : public TManagedObject {
    DCS_CLASS(TBasicActionLink, TManagedObject)

    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicAction* Action() const { return FAction; }
    // Leaves the old action's links and joins V's.
    void SetAction(TBasicAction* V);
    // Runs the action; false when there is none, or it did not run.
    virtual bool Execute(TComponent* AComponent = nullptr);
    // The action changed: OnChange with the action as sender.
    virtual void Change();
    TNotifyEvent OnChange;

private:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;
};

// A link that hands the action's properties to its client one by one, as they change;
// a link class takes those its client has (this one none).
class TActionLink : public TBasicActionLink {
    DCS_CLASS(TActionLink, TBasicActionLink)

    TActionLink() = default;
    virtual void SetCaption(const std::string& Value) { (void)Value; }
    virtual void SetEnabled(bool Value) { (void)Value; }
    virtual void SetHint(const std::string& Value) { (void)Value; }
    virtual void SetVisible(bool Value) { (void)Value; }
    virtual void SetGroupIndex(int Value) { (void)Value; }
};

class TBasicAction : public TComponent {
    DCS_CLASS(TBasicAction, TComponent)

    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    void BeforeDestruction() override;
    // Runs OnExecute; false when there is none.
    virtual bool Execute();
    TNotifyEvent OnExecute;

    // The list that holds the action (null: none); setting it moves the action there.
    // A stored action sits inside its list's object and joins the list when read.
    TActionManager* ActionList() const { return FActionList; }
    void SetActionList(TActionManager* V);
    bool HasParent() const override { return FActionList != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader& Reader) override;

    int ClientCount() const { return static_cast<int>(FClients.size()); }
    // Tells every link that the action changed.
    void Change();

    static void DeclareProperties(TClassBuilder<TBasicAction>& P);

protected:
    // Each link that hands properties over one by one (TActionLink).
    template <class F> void ForEachLink(F&& Fn)
    {
        // A link its client dropped on the way is passed over.
        for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients))
            if (std::find(FClients.begin(), FClients.end(), l) != FClients.end())
                if (auto* link = As<TActionLink>(l))
                    Fn(*link);
    }

private:
    friend class TActionManager;
    friend class TBasicActionLink;
    TActionManager* FActionList = nullptr;
    std::vector<TBasicActionLink*> FClients;
};

// Its linked controls show its caption, enabled state, hint and visibility; a linked
// toggle button also takes its group. Each setter hands a new value to every link.
class TAction : public TBasicAction {
    DCS_CLASS(TAction, TBasicAction)

    explicit TAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& V);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V);
    std::string Hint() const { return FHint; }
    void SetHint(const std::string& V);
    bool Visible() const { return FVisible; }
    void SetVisible(bool V);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int V);
    // A disabled action does nothing.
    bool Execute() override;

    static void DeclareProperties(TClassBuilder<TAction>& P);

private:
    // Stores a new value, hands it to every link (Hand) and tells them of the change.
    template <class T, class H> void Change(T& Field, const T& V, H Hand);

    std::string FCaption;
    bool FEnabled = true;
    std::string FHint;
    bool FVisible = true;
    int FGroupIndex = 0;
};

// Holds actions in its list, as the forms store them: the actions are its owner's
// components, stored inside it. An action freed leaves the list; the manager freed
// leaves its actions without one.
class TActionManager : public TComponent {
    DCS_CLASS(TActionManager, TComponent)

    explicit TActionManager(TComponent* AOwner) : TComponent(AOwner) {}
    void BeforeDestruction() override;
    std::string StyleName() const { return FStyleName; }
    void SetStyleName(const std::string& V) { FStyleName = V; }

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    TBasicAction* Actions(int Index) const { return FActions.at(static_cast<size_t>(Index)); }
    // The actions of the list that Root owns, in list order (what the writer stores here).
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    static void DeclareProperties(TClassBuilder<TActionManager>& P);

private:
    friend class TBasicAction;
    std::string FStyleName;
    std::vector<TBasicAction*> FActions;
};

}  // namespace dcs
