// What ties a window's code to its stored layout: the fields that refer to stored
// components, found by name once the layout is read, and the handlers the layout binds by
// name.
#pragma once

#include "platform/classes/Classes.h"

#include <cstddef>
#include <string>
#include <utility>

namespace dcs {

// Points AField at ARoot's component of that name; raises EComponentError when the
// layout has none of that name and class.
template <class T> void BindStoredField(TComponent& ARoot, T*& AField, const std::string& AName)
{
    AField = As<T>(ARoot.FindComponent(AName));
    if (AField == nullptr)
        throw EComponentError("The stored layout of " + ARoot.Name() + " has no " + T::StaticClass()->ClassName() +
                              " " + AName);
}

// A handler table's entry: the member and its own name.
#define DCS_STORED_HANDLER(Class, Name) std::pair(#Name, &Class::Name)

// Registers each member of the table under its name as a handler of AWindow, called as
// an event of type TEvent.
template <class TEvent, class TWindow, class... A, size_t N>
void RegisterMemberHandlers(TWindow& AWindow, const std::pair<const char*, void (TWindow::*)(A...)> (&AHandlers)[N])
{
    for (const auto& [name, handler] : AHandlers)
        AWindow.RegisterMethod(name, TEvent([&AWindow, h = handler](A... Args) { (AWindow.*h)(Args...); }));
}

}  // namespace dcs
