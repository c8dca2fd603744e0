#pragma once
// The casts of the script API's typed forms, and the runtime type of a class: one non-generic
// body each, which the typed forms call with their type argument's class.
//   strict: null stays null, an object of another class raises InvalidCastException;
//   soft:   an object of another class gives null.
#include "Platform/Tarnix/Array.h"

namespace Tarnix
{
class Class;
class TypeObject;
} // namespace Tarnix

namespace TrelmEngine
{
Tarnix::Object* CastClass(Tarnix::Object* object, Tarnix::Class* klass);
Tarnix::Object* SoftCastClass(Tarnix::Object* object, Tarnix::Class* klass);
// The array of klass holding the objects, each strictly cast; null for null.
Tarnix::Array* ToTypedArray(Tarnix::Array* objects, Tarnix::Class* klass);
// A strict cast of the array to an array of klass's elements.
Tarnix::Array* CastArrayOf(Tarnix::Array* array, Tarnix::Class* elementClass);
Tarnix::TypeObject* TypeOfClass(Tarnix::Class* klass);

template<class T>
T* StrictCast(Tarnix::Object* object)
{
    return static_cast<T*>(CastClass(object, T::StaticClass()));
}
template<class T>
T* SoftCast(Tarnix::Object* object)
{
    return static_cast<T*>(SoftCastClass(object, T::StaticClass()));
}
template<class T>
Tarnix::ArrayOf<T*>* StrictCastArray(Tarnix::Array* array)
{
    return static_cast<Tarnix::ArrayOf<T*>*>(CastArrayOf(array, T::StaticClass()));
}
// typeof(T).
template<class T>
Tarnix::TypeObject* TypeOf()
{
    return TypeOfClass(T::StaticClass());
}
} // namespace TrelmEngine
