#pragma once
// The Equals(object) of the script API's value types, in one place.
#include "Platform/Tarnix/Boxing.h"

namespace TrelmEngine
{
// True only for a box of V whose value Equals `value` (the exact equality, not ==).
template<class V>
bool EqualsBoxedValue(const V& value, Tarnix::Object* other)
{
    return other && other->GetClass() == V::StaticClass() && value.Equals(Tarnix::UnboxAs<V>(other));
}
} // namespace TrelmEngine
