#pragma once
// Default equality and hashing of collection elements, as the core library's default comparer
// does: references through Object::Equals / GetHashCode, values through their own exact
// Equals(const T&) when they have one, floats as their boxes do, else == (else bytes).
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Object.h"

#include <cstring>
#include <type_traits>

namespace Tarnix
{
template<class T>
bool ItemEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == b || (a && b && a->Equals(b));
    else if constexpr (std::is_floating_point_v<T>)
        return FloatingEquals(a, b);
    else if constexpr (requires { a.Equals(b); })
        return a.Equals(b);
    else if constexpr (requires { a == b; })
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template<class T>
int32_t ItemHash(const T& item)
{
    if constexpr (std::is_pointer_v<T>)
        return item ? item->GetHashCode() : 0;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    {
        uint64_t bits = static_cast<uint64_t>(item);
        return static_cast<int32_t>(bits ^ (bits >> 32));
    }
    else if constexpr (std::is_floating_point_v<T>)
        return FloatingHash(item);
    else if constexpr (requires { item.GetHashCode(); })
        return item.GetHashCode();
    else
        return HashBytes(&item, sizeof(T));
}
} // namespace Tarnix
