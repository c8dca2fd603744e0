#pragma once
// Invokers generated from C++ signatures: one function per registered signature that unpacks
// the runtime's argument pointers, calls the C++ function and boxes a value result. ClassBuilder
// installs them for every method it registers; nothing else includes this header.
//
// Argument convention (the same as Invoke's): for a reference parameter the pointer is the
// reference itself; for a value parameter (primitive, enum, struct, void* as IntPtr) it is the
// address of the value; for a by-reference parameter (T&) it is the address of the variable.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Method.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace Tarnix
{
// Box for a value result; throws std::bad_alloc when the collector is out of memory (the
// invocation turns that into OutOfMemoryException).
Object* BoxResult(Class* valueClass, const void* value);

namespace InvokeDetail
{
template<class T>
constexpr bool kIsReference = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>;
// An interface pointer (IEnumerator*) is the implementing object's address; so is a shared
// generic body's type-argument placeholder (Canon<N>*, SharedGenerics.h).
template<class T>
constexpr bool kIsInterfacePointer = std::is_pointer_v<T> && (requires { std::remove_pointer_t<T>::kTarnixInterface; } ||
                                                             requires { std::remove_pointer_t<T>::kTarnixOpaqueReference; });

template<class P>
decltype(auto) Argument(void* pointer)
{
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_lvalue_reference_v<P>)
        return *static_cast<std::remove_reference_t<P>*>(pointer);
    else if constexpr (kIsReference<D>)
        return static_cast<D>(static_cast<Object*>(pointer));
    else if constexpr (kIsInterfacePointer<D>)
        return reinterpret_cast<D>(static_cast<Object*>(pointer));
    else
        return *static_cast<D*>(pointer);
}

template<class R, class Call>
Object* Finish(Call&& call)
{
    static_assert(!std::is_reference_v<R>, "script methods return values or references to script objects");
    if constexpr (std::is_void_v<R>)
    {
        call();
        return nullptr;
    }
    else if constexpr (kIsReference<R>)
        return call();
    else if constexpr (kIsInterfacePointer<R>)
        return reinterpret_cast<Object*>(call());
    else
    {
        std::remove_cv_t<R> value = call();
        return BoxResult(ClassOf<std::remove_cv_t<R>>(), &value);
    }
}

template<class C>
C* Self(void* self)
{
    if constexpr (std::is_base_of_v<Object, C>)
        return static_cast<C*>(static_cast<Object*>(self));
    else
        return static_cast<C*>(self); // a value type: the address of the value
}

template<class Fn>
Fn FunctionOf(const Method* method)
{
    Fn function;
    std::memcpy(&function, method->GetFunction(), sizeof(Fn));
    return function;
}

template<class C, class Fn, class R, class... A, size_t... I>
Object* CallMember(const Method* method, void* self, void* const* arguments, std::index_sequence<I...>)
{
    Fn function = FunctionOf<Fn>(method);
    C* object = Self<C>(self);
    return Finish<R>([&]() -> R { return (object->*function)(Argument<A>(arguments[I])...); });
}

template<class C, class Fn, class R, class... A>
Object* InvokeMember(const Method* method, void* self, void* const* arguments)
{
    return CallMember<C, Fn, R, A...>(method, self, arguments, std::index_sequence_for<A...>{});
}

template<class R, class... A, size_t... I>
Object* CallStatic(const Method* method, void* const* arguments, std::index_sequence<I...>)
{
    auto function = FunctionOf<R (*)(A...)>(method);
    return Finish<R>([&]() -> R { return function(Argument<A>(arguments[I])...); });
}

template<class R, class... A>
Object* InvokeStatic(const Method* method, void*, void* const* arguments)
{
    return CallStatic<R, A...>(method, arguments, std::index_sequence_for<A...>{});
}
} // namespace InvokeDetail
} // namespace Tarnix
