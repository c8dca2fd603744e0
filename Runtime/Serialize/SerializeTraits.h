#pragma once
// SerializeTraits<T>: how a value of type T is transferred, the same for every transfer kind.
// The kind's Transfer(value, name, metaFlags) opens the field under GetTypeString(), runs
// SerializeTraits<T>::Transfer(value, transfer) and closes it. Shapes:
//   basic values ... "int", "float", ... : transfer.TransferBasicData(value)
//   strings ........ "string" holding "Array" of "char": transfer.TransferStringData(value)
//   dynamic_array .. "vector" holding "Array" of "data": transfer.TransferSTLStyleArray(value)
//   structures ..... T::GetTypeString(), members by value.Transfer(transfer)
// References (PPtr<T>) are an overload of each kind's Transfer.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ConstantString;

template<class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(T& value, TransferFunction& transfer) { value.Transfer(transfer); }
};

#define TRELM_BASIC_SERIALIZE_TRAITS(Type, TypeText) \
    template<> \
    struct SerializeTraits<Type> \
    { \
        static const char* GetTypeString() { return TypeText; } \
        template<class TransferFunction> \
        static void Transfer(Type& value, TransferFunction& transfer) { transfer.TransferBasicData(value); } \
    };

TRELM_BASIC_SERIALIZE_TRAITS(bool, "bool")
TRELM_BASIC_SERIALIZE_TRAITS(char, "char")
TRELM_BASIC_SERIALIZE_TRAITS(int8_t, "SInt8")
TRELM_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
TRELM_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
TRELM_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
TRELM_BASIC_SERIALIZE_TRAITS(int32_t, "int")
TRELM_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
TRELM_BASIC_SERIALIZE_TRAITS(int64_t, "SInt64")
TRELM_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")
TRELM_BASIC_SERIALIZE_TRAITS(float, "float")
TRELM_BASIC_SERIALIZE_TRAITS(double, "double")
#undef TRELM_BASIC_SERIALIZE_TRAITS

template<class TChar, class TStorage>
struct SerializeTraits<core::basic_string<TChar, TStorage>>
{
    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    static void Transfer(core::basic_string<TChar, TStorage>& value, TransferFunction& transfer) { transfer.TransferStringData(value); }
};

template<>
struct SerializeTraits<ConstantString>
{
    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    static void Transfer(ConstantString& value, TransferFunction& transfer) { transfer.TransferStringData(value); }
};

template<class T>
struct SerializeTraits<dynamic_array<T>>
{
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    static void Transfer(dynamic_array<T>& value, TransferFunction& transfer) { transfer.TransferSTLStyleArray(value); }
};
