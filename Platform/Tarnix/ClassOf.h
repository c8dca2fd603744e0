#pragma once
// ClassOf<T>() and TypeOf<T>(): the class and type reference of a C++ type as script code sees
// it. Script classes and value types answer through their StaticClass, enums through
// TARNIX_ENUM, primitives through the core library; a pointer to a script object stands for a
// reference to its class, `T&` for a by-reference parameter, `void*` for System.IntPtr.
#include "Platform/Tarnix/MetadataFlags.h"

#include <cstdint>
#include <type_traits>

namespace Tarnix
{
class Class;
struct TypeRef;

// System.IntPtr and System.UIntPtr as values (boxing, fields that must say IntPtr).
struct IntPtr
{
    void* m_Value;
};
struct UIntPtr
{
    uintptr_t m_Value;
};

// The core library's class for a primitive element type (Void, Boolean ... R8, I, U, String, Object).
Class* GetPrimitiveClass(ElementType kind);

template<class T, class Enable = void>
struct ClassOfImpl
{
    static Class* Get() { return T::StaticClass(); }
};
template<class T>
struct ClassOfImpl<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static Class* Get() { return TarnixEnumClassSlot(static_cast<T*>(nullptr)); }
};
template<class T>
struct ClassOfImpl<T*>
{
    static Class* Get() { return ClassOfImpl<T>::Get(); }
};

template<ElementType Kind>
struct PrimitiveClassOf
{
    static Class* Get() { return GetPrimitiveClass(Kind); }
};
template<> struct ClassOfImpl<void> : PrimitiveClassOf<ElementType::Void> {};
template<> struct ClassOfImpl<bool> : PrimitiveClassOf<ElementType::Boolean> {};
template<> struct ClassOfImpl<char16_t> : PrimitiveClassOf<ElementType::Char> {};
template<> struct ClassOfImpl<int8_t> : PrimitiveClassOf<ElementType::I1> {};
template<> struct ClassOfImpl<uint8_t> : PrimitiveClassOf<ElementType::U1> {};
template<> struct ClassOfImpl<int16_t> : PrimitiveClassOf<ElementType::I2> {};
template<> struct ClassOfImpl<uint16_t> : PrimitiveClassOf<ElementType::U2> {};
template<> struct ClassOfImpl<int32_t> : PrimitiveClassOf<ElementType::I4> {};
template<> struct ClassOfImpl<uint32_t> : PrimitiveClassOf<ElementType::U4> {};
template<> struct ClassOfImpl<int64_t> : PrimitiveClassOf<ElementType::I8> {};
template<> struct ClassOfImpl<uint64_t> : PrimitiveClassOf<ElementType::U8> {};
template<> struct ClassOfImpl<float> : PrimitiveClassOf<ElementType::R4> {};
template<> struct ClassOfImpl<double> : PrimitiveClassOf<ElementType::R8> {};
template<> struct ClassOfImpl<IntPtr> : PrimitiveClassOf<ElementType::I> {};
template<> struct ClassOfImpl<UIntPtr> : PrimitiveClassOf<ElementType::U> {};
template<> struct ClassOfImpl<void*> : PrimitiveClassOf<ElementType::I> {};

template<class T>
Class* ClassOf()
{
    return ClassOfImpl<std::remove_cv_t<T>>::Get();
}

// Out-of-line readers of a class's own type references (avoid including Class.h here).
const TypeRef* GetClassType(const Class* klass);
const TypeRef* GetClassByRefType(const Class* klass);

template<class T>
const TypeRef* TypeOf()
{
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
        return GetClassByRefType(ClassOf<std::remove_reference_t<T>>());
    else
        return GetClassType(ClassOf<std::remove_cvref_t<T>>());
}
} // namespace Tarnix
