#pragma once
// The core library ("mscorlib.dll"): System.Object, ValueType, Enum, Void, the primitives,
// IntPtr/UIntPtr, String, Array, Type, Attribute, the exception classes the engine raises, the
// whole-file operations of System.IO.File, System.IO.Stream and MemoryStream, the
// generic definitions List`1 and Dictionary`2, and the classes the engine recognises script
// values by (the enumerator and disposable interfaces, the non-generic collections, DateTime and
// three attributes). Registered by Initialize, in that order.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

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

// Script iterators (coroutines) implement it.
struct IEnumerator
{
    TARNIX_INTERFACE(IEnumerator)
};

struct IDisposable
{
    TARNIX_INTERFACE(IDisposable)
};

struct IList
{
    TARNIX_INTERFACE(IList)
};

struct IDictionary
{
    TARNIX_INTERFACE(IDictionary)
};

// The engine recognises these by class only; they have no members here.
class Hashtable : public Object
{
    TARNIX_CLASS(Hashtable, Object)
};

class ArrayList : public Object
{
    TARNIX_CLASS(ArrayList, Object)
};

// The usage rules an attribute class declares: its permitted targets (bit set), whether
// several may sit on one target and whether derived classes inherit it.
class AttributeUsageAttribute : public Attribute
{
    TARNIX_CLASS(AttributeUsageAttribute, Attribute)
public:
    static AttributeUsageAttribute* New(int32_t targets, bool allowMultiple, bool inherited);
    int32_t m_attributeTarget;
    bool m_allowMultiple;
    bool m_inherited;
};

// System.ObsoleteAttribute: a member kept for old callers, with the note that says what to use.
class ObsoleteAttribute : public Attribute
{
    TARNIX_CLASS(ObsoleteAttribute, Attribute)
public:
    static ObsoleteAttribute* New(const char* message);
    String* m_Message;
    bool m_Error;
};

class FixedBufferAttribute : public Attribute
{
    TARNIX_CLASS(FixedBufferAttribute, Attribute)
};

struct DateTime
{
    TARNIX_VALUE_TYPE(DateTime)
    uint64_t m_DateData;
};

void RegisterCorlib();
} // namespace Tarnix
