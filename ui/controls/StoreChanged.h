// The writer rule of the smooth controls: a value is stored only when it differs, and
// only then does whoever depends on it hear of the change.
#pragma once

#include <type_traits>

namespace dcs::smooth {

// Stores Value into Field when they differ and answers whether it did.
template <class T> bool StoreChanged(T& Field, const T& Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

// A change of a part told to its owner and to the handler bound to the part's published
// event, in that order. The owner keeps a hook of its own beside the event: a handler a
// stored form binds or code assigns then runs as well instead of cutting the owner off,
// which would stop repainting.
template <class Fn, class... Args> void TellOwnerAndHandler(const Fn& OwnerHook, const Fn& Handler, Args&&... A)
{
    if (OwnerHook)
        OwnerHook(A...);
    if (Handler)
        Handler(A...);
}

// The setter of every plain property of the smooth controls and their parts. Owner
// derives from it and has a Changed() that repaints or tells its own owner; a setter is
// then Change(FField, Value).
template <class Owner> class TChangeNotifier {
public:
    template <class T> void Change(T& Field, const std::type_identity_t<T>& Value)
    {
        if (StoreChanged(Field, Value))
            static_cast<Owner*>(this)->Changed();
    }
};

}  // namespace dcs::smooth
