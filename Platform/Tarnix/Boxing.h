#pragma once
// Boxing: a value type's value inside an object. Layout: header (16), then the value at 16.
// A box answers the value type's class. Boxes of values without references are atomic. A box
// compares, hashes and prints through the value's own Equals(const V&), GetHashCode() and
// ToString() when it has them (a value's == may be a tolerance test), else == and its bytes;
// floats and doubles as the core library does (NaN equals NaN, 0 equals -0).
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/FloatingEquals.h"
#include "Platform/Tarnix/Object.h"

#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace Tarnix
{
template<class V>
class Boxed final : public Object
{
public:
    using TarnixSelf = Boxed;
    Class* GetClass() const override { return ClassOf<V>(); }
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    String* ToString() override;
    static void Emplace(void* memory) { ::new (memory) Boxed(); }

    V m_Value;
};

// A new box of `valueClass` holding a copy of the value's GetValueSize() bytes; null when the
// class is not a value type or the collector is out of memory.
Object* Box(Class* valueClass, const void* value);
// Address of the boxed value (the box plus 16); no type check.
void* Unbox(Object* box);
// Whether `box` may be unboxed as `valueClass`: same class, or enum and its underlying type.
bool CanUnboxAs(const Object* box, const Class* valueClass);
// Checked unboxing for C++ script code: raises NullReferenceException for null and
// InvalidCastException for a box of another type.
void* UnboxChecked(Object* box, Class* valueClass);

template<class V>
Object* Box(const V& value)
{
    return Box(ClassOf<V>(), &value);
}
template<class V>
V& UnboxAs(Object* box)
{
    return *static_cast<V*>(UnboxChecked(box, ClassOf<V>()));
}

int32_t HashBytes(const void* data, size_t size);

// Hashes floating values alike where FloatingEquals says equal: both zeros alike, every NaN alike.
template<class F>
int32_t FloatingHash(F value)
{
    if (value == 0)
        value = 0;
    else if (value != value)
        value = std::numeric_limits<F>::quiet_NaN();
    return HashBytes(&value, sizeof(F));
}

template<class V>
bool Boxed<V>::Equals(Object* other)
{
    if (!other || other->GetClass() != GetClass())
        return false;
    const V& value = static_cast<Boxed*>(other)->m_Value;
    if constexpr (std::is_floating_point_v<V>)
        return FloatingEquals(m_Value, value);
    else if constexpr (requires { m_Value.Equals(value); })
        return m_Value.Equals(value);
    else if constexpr (requires { m_Value == value; })
        return m_Value == value;
    else
        return std::memcmp(&m_Value, &value, sizeof(V)) == 0;
}

template<class V>
int32_t Boxed<V>::GetHashCode()
{
    if constexpr (std::is_floating_point_v<V>)
        return FloatingHash(m_Value);
    else if constexpr (requires { m_Value.GetHashCode(); })
        return m_Value.GetHashCode();
    else
        return HashBytes(&m_Value, sizeof(V));
}
template<class V>
String* Boxed<V>::ToString()
{
    if constexpr (requires { m_Value.ToString(); })
        return m_Value.ToString();
    else
        return Object::ToString();
}
} // namespace Tarnix
