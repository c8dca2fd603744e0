/*
 * Supplies the identity-based defaults that subclasses may override: equality compares addresses,
 * the hash folds a shifted address into 32 bits, and the text comes from GetClass.
 */
#include "Platform/Tarnix/Object.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"

namespace Tarnix
{
bool Object::Equals(Object* other)
{
    return other == this;
}

int32_t Object::GetHashCode()
{
    uintptr_t address = reinterpret_cast<uintptr_t>(this) >> 4; // objects are 16-byte aligned
    return static_cast<int32_t>(address ^ (address >> 32));
}

String* Object::ToString()
{
    return String::New(GetClass()->GetFullName());
}
} // namespace Tarnix
