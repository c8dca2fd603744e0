#pragma once
// Floating values as the core library compares them: NaN equals NaN and 0 equals -0, nothing
// approximate. Boxes, collection elements and the script API's value types all use this one.

namespace Tarnix
{
template<class F>
bool FloatingEquals(F a, F b)
{
    return a == b || (a != a && b != b);
}
} // namespace Tarnix
