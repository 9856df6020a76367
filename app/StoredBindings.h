// What ties a window's code to its stored layout: the fields that refer to stored
// components, found by name once the layout is read, and the handlers the layout binds by
// name.
#pragma once

#include "platform/classes/Classes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

namespace detail {
// The names of a spelled-out list "a, b, c", in order.
inline std::vector<std::string> SplitStoredNames(std::string_view AList)
{
    std::vector<std::string> names;
    while (!AList.empty()) {
        const size_t comma = AList.find(',');
        std::string_view name = AList.substr(0, comma);
        AList = comma == std::string_view::npos ? std::string_view() : AList.substr(comma + 1);
        const size_t first = name.find_first_not_of(" \t\n"), last = name.find_last_not_of(" \t\n");
        names.emplace_back(first == std::string_view::npos ? std::string_view() : name.substr(first, last - first + 1));
    }
    return names;
}
}  // namespace detail

// Binds each field, in order, under the matching name of ANames ("a, b, c"); see
// DCS_BIND_STORED_FIELDS.
template <class... T> void BindStoredFields(TComponent& ARoot, std::string_view ANames, T*&... AFields)
{
    const std::vector<std::string> names = dcs::detail::SplitStoredNames(ANames);
    size_t i = 0;
    (BindStoredField(ARoot, AFields, names.at(i++)), ...);
}

// Binds fields that carry their components' own names: the list is spelled once.
#define DCS_BIND_STORED_FIELDS(Root, ...) ::dcs::BindStoredFields(Root, #__VA_ARGS__, __VA_ARGS__)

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
