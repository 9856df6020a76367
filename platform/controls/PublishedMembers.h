// The framework's control members that a control class publishes where its layout lists
// them, each group declared once: a class's DeclareProperties names the groups it
// publishes (after its own properties).
//
//   published::Action(P);        // Action
//   published::DragMembers(P);   // DragCursor, DragKind, DragMode
#pragma once

#include "platform/controls/ActnList.h"
#include "platform/controls/Controls.h"

namespace dcs {

const TEnumInfo& DragModeInfo();
const TEnumInfo& DragKindInfo();

namespace published {

// An event of the framework class Base, published by its descendant Self.
template <class Self, class Base, class Fn>
TPropBuilder Event(TClassBuilder<Self>& P, std::string Name, Fn Base::*Field, std::string TypeName = "TNotifyEvent")
{
    Fn Self::*field = Field;
    return P.Event(std::move(Name), field, nullptr, std::move(TypeName));
}

template <class Self> void Action(TClassBuilder<Self>& P)
{
    P.Component("Action", &TControl::Action, &TControl::SetAction);
}

template <class Self> void DragMembers(TClassBuilder<Self>& P)
{
    P.Integer("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, "TCursor").Default(crDrag);
    P.Enum("DragKind", DragKindInfo(), &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Enum("DragMode", DragModeInfo(), &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
}

// The dragged control's own dock events.
template <class Self> void DockEvents(TClassBuilder<Self>& P)
{
    Event(P, "OnStartDock", &TControl::OnStartDock, "TStartDockEvent");
    Event(P, "OnEndDock", &TControl::OnEndDock, "TEndDragEvent");
}

// The events of a windowed control as a dock site.
template <class Self> void DockSiteEvents(TClassBuilder<Self>& P)
{
    Event(P, "OnDockDrop", &TWinControl::OnDockDrop, "TDockDropEvent");
    Event(P, "OnDockOver", &TWinControl::OnDockOver, "TDockOverEvent");
    Event(P, "OnGetSiteInfo", &TWinControl::OnGetSiteInfo, "TGetSiteInfoEvent");
    Event(P, "OnUnDock", &TWinControl::OnUnDock, "TUnDockEvent");
}

template <class Self> void OnMouseActivate(TClassBuilder<Self>& P)
{
    Event(P, "OnMouseActivate", &TControl::OnMouseActivate, "TMouseActivateEvent");
}

template <class Self> void OnResize(TClassBuilder<Self>& P) { Event(P, "OnResize", &TControl::OnResize); }

template <class Self> void Padding(TClassBuilder<Self>& P)
{
    P.Object("Padding", &TWinControl::Padding, &TWinControl::SetPadding);
}

}  // namespace published
}  // namespace dcs
