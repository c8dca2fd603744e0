#pragma once
// PropertyChange: the set-if-changed steps behind the setters of UI properties. Each answers
// whether it stored the value; an equal value leaves the field untouched.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"

#include <cstring>
#include <type_traits>

namespace CanvasUI
{
namespace PropertyChange
{
// References: unchanged when both are null or the current one's own equality says equal.
template<class T>
bool SetReferenceIfChanged(T*& current, T* value)
{
    if ((current == nullptr && value == nullptr) || (current != nullptr && current->Equals(value)))
        return false;
    Tarnix::Collector::StoreReference(&current, value);
    return true;
}

// Values: unchanged when the type's own equality says equal (a record's Equals, else ==).
template<class T>
bool SetValueIfChanged(T& current, T value)
{
    static_assert(!std::is_pointer_v<T>, "references go through SetReferenceIfChanged");
    bool equal;
    if constexpr (requires { current.Equals(value); })
        equal = current.Equals(value);
    else
        equal = current == value;
    if (equal)
        return false;
    current = value;
    return true;
}

// Colours: unchanged when every channel is exactly equal.
inline bool SetColorIfChanged(TrelmEngine::Color& current, TrelmEngine::Color value)
{
    if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
        return false;
    current = value;
    return true;
}
} // namespace PropertyChange
} // namespace CanvasUI
