#include "platform/controls/ActnList.h"

#include "platform/classes/Streaming.h"

#include <algorithm>

namespace dcs {

void TBasicAction::DeclareProperties(TClassBuilder<TBasicAction>& P) { P.Event("OnExecute", &TBasicAction::OnExecute); }

void TBasicAction::BeforeDestruction()
{
    SetActionList(nullptr);
    TComponent::BeforeDestruction();
}

void TBasicAction::SetActionList(TActionManager* V)
{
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
}

bool TAction::Execute() { return FEnabled && TBasicAction::Execute(); }

void TActionManager::DeclareProperties(TClassBuilder<TActionManager>& P)
{
    P.String("StyleName", &TActionManager::FStyleName, &TActionManager::SetStyleName);
}

void TActionManager::BeforeDestruction()
{
    for (TBasicAction* a : FActions)
        a->FActionList = nullptr;
    FActions.clear();
    TComponent::BeforeDestruction();
}

void TActionManager::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (TBasicAction* a : FActions)
        if (a->Owner() == Root)
            Proc(a);
}

}  // namespace dcs
