#pragma once
// Shared generic bodies: one C++ body serves every instance of a generic definition whose type
// arguments are reference classes, as the core library shares code over System.__Canon.
//
// The body is the C++ template instantiated over the placeholders Canon<0>*, Canon<1>*, ...
// (position k stands for type argument k); its class is registered as an ordinary generic
// instance over the placeholder classes. MakeGenericInstance makes the instance over real
// reference classes at run time: the same layout, invokers and constructors, with the parent
// and every field, parameter and result type written in the placeholders substituted. Because
// the C++ vtable cannot tell such instances apart, a shared body records its class in a field
// (ClassBuilder::ClassField) and answers GetClass from it:
//
//   template<class T> class Box : public Object {
//   public:
//       using TarnixSelf = Box; using TarnixBase = Object;
//       static Class* StaticClass();   // ClassBuilder<Box>(definition, {ClassOf<T>()}).ClassField(&Box::m_Class)...
//       Class* GetClass() const override { return m_Class; }
//       Class* m_Class;
//       T m_Value;
//   };
//   Box<Canon<0>*>::StaticClass();                              // the shared body
//   MakeGenericInstance(definition, {String::StaticClass()});  // Box<String>, same body
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <type_traits>

namespace Tarnix
{
class Image;

// System.__Canon0 ... __Canon3: the placeholder of reference type argument N in a shared body.
// To C++ a Canon<N>* is an opaque reference (like an interface pointer): any script object's
// address, never dereferenced; convert with ToObject and FromObject. The class is abstract.
template<int N>
struct Canon
{
    static_assert(N >= 0 && N < 4, "four type arguments at most");
    static constexpr bool kTarnixOpaqueReference = true;
    static Class* StaticClass();
};

// The placeholder of enumeration type argument N (any enumeration with a 32-bit underlying
// type): "System.__EnumCanon0" ... "__EnumCanon3", an enumeration over Int32.
template<int N>
struct EnumCanonHolder
{
    static_assert(N >= 0 && N < 4, "four type arguments at most");
    enum class Value : int32_t
    {
    };
    friend Class*& TarnixEnumClassSlot(Value*)
    {
        static Class* s_Class = nullptr;
        return s_Class;
    }
};
template<int N>
using EnumCanon = typename EnumCanonHolder<N>::Value;

template<class T>
constexpr bool kIsCanonPointer = requires { std::remove_pointer_t<T>::kTarnixOpaqueReference; };

// A reference of a type argument as a script object, and back (no check: the caller checked).
template<class T>
Object* ToObject(T value)
{
    if constexpr (kIsCanonPointer<T>)
        return reinterpret_cast<Object*>(value);
    else
        return value;
}
template<class T>
T FromObject(Object* object)
{
    if constexpr (kIsCanonPointer<T>)
        return reinterpret_cast<T>(object);
    else
        return static_cast<T>(object);
}

Class* GetCanonClass(int32_t position);
template<int N>
Class* Canon<N>::StaticClass()
{
    return GetCanonClass(N);
}

// Registered by the core library.
void RegisterCanonClasses(Image* corlib);
// Whether the class is one of the placeholders (of references or of enumerations); its position
// in *position.
bool IsCanonClass(const Class* klass, int32_t* position = nullptr);

// The instance of a generic definition over the type arguments: the registered one when it
// exists, else one made now over the registered instance that has a placeholder where each
// reference argument is and the same class where each other argument is. Null (logged) for a
// class that is no generic definition, a wrong argument count, a null argument, or when no
// registered instance can serve the arguments. Made instances are kept for the process; any
// thread.
Class* MakeGenericInstance(Class* definition, Class* const* arguments, int32_t count);
} // namespace Tarnix
