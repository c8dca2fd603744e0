#pragma once
// The core library ("mscorlib.dll"): System.Object, ValueType, Enum, Void, the primitives,
// IntPtr/UIntPtr, String, Array, Type, Attribute, the exception classes the engine raises, the
// whole-file operations of System.IO.File, System.IO.Stream and MemoryStream, System.Collections.Stack, the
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
public:
    // From the fields, not the address (Attribute.cpp): attributes that compare equal hash alike.
    int32_t GetHashCode() override;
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

// Collections whose GetEnumerator answers an IEnumerator.
struct IEnumerable
{
    TARNIX_INTERFACE(IEnumerable)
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

enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

// Ticks of 100 ns since 0001-01-01 00:00:00 in the low 62 bits, the kind above them.
struct DateTime
{
    TARNIX_VALUE_TYPE(DateTime)
    static constexpr int kKindShift = 62;
    static constexpr int64_t kTicksPerSecond = 10000000;
    // 1970-01-01 00:00:00 in ticks.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    // A part out of range raises ArgumentOutOfRangeException, an unknown kind ArgumentException.
    static DateTime New(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind);
    int64_t GetTicks() const { return static_cast<int64_t>(m_DateData & ((uint64_t{1} << kKindShift) - 1)); }
    DateTimeKind GetKind() const { return static_cast<DateTimeKind>(m_DateData >> kKindShift); }

    uint64_t m_DateData;
};

void RegisterCorlib();
} // namespace Tarnix
