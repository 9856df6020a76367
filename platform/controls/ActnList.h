// Actions: a command with a caption and an OnExecute handler that controls (and
// gestures) run instead of their own OnClick, and the action manager whose list holds
// them.
#pragma once

#include "platform/classes/Classes.h"

#include <vector>

namespace dcs {

class TActionManager;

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

    static void DeclareProperties(TClassBuilder<TBasicAction>& P);

private:
    friend class TActionManager;
    TActionManager* FActionList = nullptr;
};

class TAction : public TBasicAction {
    DCS_CLASS(TAction, TBasicAction)

    explicit TAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& V) { FCaption = V; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V) { FEnabled = V; }
    // A disabled action does nothing.
    bool Execute() override;

    static void DeclareProperties(TClassBuilder<TAction>& P);

private:
    std::string FCaption;
    bool FEnabled = true;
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
