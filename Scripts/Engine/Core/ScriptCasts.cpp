/*
 * Implements the checked casts over one shared test, which asks whether the target class is
 * assignable from the object's own class. The strict cast also carries both array functions: one
 * applies it to each element while copying into a new array, the other applies it once to the
 * array object itself.
 */
#include "Scripts/Engine/Core/ScriptCasts.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/TypeObject.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace
{
// The object must not be null, since its class is read here; both casts check for null first.
bool IsInstanceOf(Tarnix::Object* object, Tarnix::Class* klass)
{
    return klass->IsAssignableFrom(object->GetClass());
}
} // namespace

Tarnix::Object* CastClass(Tarnix::Object* object, Tarnix::Class* klass)
{
    if (object == nullptr || IsInstanceOf(object, klass))
        return object;
    const std::string message = std::string("Unable to cast object of type '") + object->GetClass()->GetFullName() + "' to type '" +
                                klass->GetFullName() + "'.";
    Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), message.c_str());
}

Tarnix::Object* SoftCastClass(Tarnix::Object* object, Tarnix::Class* klass)
{
    return object != nullptr && IsInstanceOf(object, klass) ? object : nullptr;
}

Tarnix::Array* ToTypedArray(Tarnix::Array* objects, Tarnix::Class* klass)
{
    if (objects == nullptr)
        return nullptr;
    const int32_t length = objects->GetLength();
    Tarnix::Array* typed = Tarnix::Array::NewOfElement(klass, length);
    // A failed allocation leaves as a C++ bad_alloc, unlike a failed cast, which raises a script
    // exception.
    if (typed == nullptr)
        throw std::bad_alloc();
    auto* from = static_cast<Tarnix::Object**>(objects->GetElementAddress(0, sizeof(Tarnix::Object*)));
    auto* to = static_cast<Tarnix::Object**>(typed->GetElementAddress(0, sizeof(Tarnix::Object*)));
    // An element of another class raises out of the loop, so a partly filled array is never
    // returned. Null elements stay null.
    for (int32_t i = 0; i < length; ++i)
        Tarnix::Collector::StoreReference(&to[i], CastClass(from[i], klass));
    return typed;
}

Tarnix::Array* CastArrayOf(Tarnix::Array* array, Tarnix::Class* elementClass)
{
    // The test looks at the array's own class, not at its elements.
    return static_cast<Tarnix::Array*>(CastClass(array, elementClass->GetArrayClass()));
}

Tarnix::TypeObject* TypeOfClass(Tarnix::Class* klass)
{
    return klass->GetTypeObject();
}
} // namespace TrelmEngine
