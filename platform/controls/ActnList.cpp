/*
 * Keeps actions, their links and the action manager pointing at each other from both sides. Each
 * setter (SetAction, SetActionList) erases the object from the old side's vector, then pushes it
 * onto the new one, so the pointer and the vector agree. A TAction setter stores the value, hands
 * it to every TActionLink through that link's own handler, then runs the general Change so every
 * link's OnChange fires. When either side is destroyed, it clears the other side's back pointers
 * directly.
 */
#include "platform/controls/ActnList.h"

#include "platform/classes/Streaming.h"

#include <algorithm>

namespace dcs {

void TBasicAction::DeclareProperties(TClassBuilder<TBasicAction>& P) { P.Event("OnExecute", &TBasicAction::OnExecute); }

void TBasicAction::BeforeDestruction()
{
    SetActionList(nullptr);
    // The clients unlink themselves as they hear of it; links of any others are left
    // without an action.
    TComponent::BeforeDestruction();
    // The back pointers are cleared directly rather than through SetAction, which would erase from
    // FClients while this loop walks it.
    for (TBasicActionLink* l : FClients)
        l->FAction = nullptr;
    FClients.clear();
}

void TBasicAction::Change()
{
    // This walks a copy, because an OnChange handler may unlink links. The find skips any link
    // that left FClients during an earlier call in this loop.
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients))
        if (std::find(FClients.begin(), FClients.end(), l) != FClients.end())
            l->Change();
}

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* V)
{
    // Returning early on the same action keeps this link from being pushed into FClients twice.
    if (V == FAction)
        return;
    if (FAction)
        std::erase(FAction->FClients, this);
    FAction = V;
    if (V)
        V->FClients.push_back(this);
}

bool TBasicActionLink::Execute(TComponent*) { return FAction && FAction->Execute(); }

void TBasicActionLink::Change()
{
    if (OnChange)
        OnChange(FAction);
}

void TBasicAction::SetActionList(TActionManager* V)
{
    // Returning early on the same list keeps the action from appearing twice in FActions.
    if (V == FActionList)
        return;
    if (FActionList)
        std::erase(FActionList->FActions, this);
    FActionList = V;
    if (V)
        V->FActions.push_back(this);
}

TComponent* TBasicAction::GetParentComponent() const { return FActionList; }

void TBasicAction::SetParentComponent(TComponent* Value)
{
    // A parent of any other kind leaves FActionList as it was.
    if (auto* list = As<TActionManager>(Value))
        SetActionList(list);
}

void TBasicAction::ReadState(TReader& Reader)
{
    // Joins the list it is stored in before its properties are read.
    SetParentComponent(Reader.Parent());
    TComponent::ReadState(Reader);
}

bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void TAction::DeclareProperties(TClassBuilder<TAction>& P)
{
    P.String("Caption", &TAction::FCaption, &TAction::SetCaption);
    P.Boolean("Enabled", &TAction::FEnabled, &TAction::SetEnabled).Default(true);
    P.Integer("GroupIndex", &TAction::FGroupIndex, &TAction::SetGroupIndex).Default(0);
    P.String("Hint", &TAction::FHint, &TAction::SetHint);
    P.Boolean("Visible", &TAction::FVisible, &TAction::SetVisible).Default(true);
}

template <class T, class H> void TAction::Change(T& Field, const T& V, H Hand)
{
    // An equal value returns here, so repeated sets neither reach the links nor fire OnChange.
    if (V == Field)
        return;
    Field = V;
    // For example, SetEnabled(false) on an enabled action calls SetEnabled(false) on each
    // TActionLink, then Change runs each link's OnChange once.
    ForEachLink([&V, Hand](TActionLink& L) { (L.*Hand)(V); });
    TBasicAction::Change();
}

void TAction::SetCaption(const std::string& V) { Change(FCaption, V, &TActionLink::SetCaption); }
void TAction::SetEnabled(bool V) { Change(FEnabled, V, &TActionLink::SetEnabled); }
void TAction::SetHint(const std::string& V) { Change(FHint, V, &TActionLink::SetHint); }
void TAction::SetVisible(bool V) { Change(FVisible, V, &TActionLink::SetVisible); }
void TAction::SetGroupIndex(int V) { Change(FGroupIndex, V, &TActionLink::SetGroupIndex); }

bool TAction::Execute() { return FEnabled && TBasicAction::Execute(); }

void TActionManager::DeclareProperties(TClassBuilder<TActionManager>& P)
{
    P.String("StyleName", &TActionManager::FStyleName, &TActionManager::SetStyleName);
}

void TActionManager::BeforeDestruction()
{
    // Back pointers are nulled directly, not through SetActionList, which would erase from
    // FActions during this loop.
    for (TBasicAction* a : FActions)
        a->FActionList = nullptr;
    FActions.clear();
    TComponent::BeforeDestruction();
}

void TActionManager::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Actions in this list that another root owns are skipped.
    for (TBasicAction* a : FActions)
        if (a->Owner() == Root)
            Proc(a);
}

}  // namespace dcs
