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
