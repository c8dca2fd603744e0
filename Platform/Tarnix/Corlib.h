#pragma once
// The core library ("mscorlib.dll"): System.Object, ValueType, Enum, Void, the primitives,
// IntPtr/UIntPtr, String, Array, Type, Attribute, the exception classes the engine raises and
// the generic definitions List`1 and Dictionary`2. Registered by Initialize, in that order.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class ValueType : public Object
{
    TARNIX_CLASS(ValueType, Object)
};

class Enum : public ValueType
{
    TARNIX_CLASS(Enum, ValueType)
};

class Attribute : public Object
{
    TARNIX_CLASS(Attribute, Object)
};

void RegisterCorlib();
} // namespace Tarnix
