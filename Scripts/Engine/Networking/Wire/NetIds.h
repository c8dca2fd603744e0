#pragma once
// The ids that name things on the network: AssetHash128 (sixteen bytes naming a spawnable
// prefab; all zero is unassigned), NetObjectId (a spawned object's 32-bit id; 0 is none) and
// SceneObjectId (an object placed in a scene). Plain values; any thread.
#include "Platform/Tarnix/Object.h"

#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
namespace Networking
{
struct AssetHash128
{
    TARNIX_VALUE_TYPE(AssetHash128)
    // Byte 0 first; fields, not an array, so each is a registered field of the value type.
    uint8_t i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13, i14, i15;

    uint8_t* Bytes() { return &i0; }
    const uint8_t* Bytes() const { return &i0; }
    void Clear();
    bool IsAssigned() const;
    // '0'..'9', 'a'..'f', 'A'..'F'; any other character is 0.
    static int32_t HexDigitValue(char16_t c);
    // Left-padded with zero digits to 32, pairs high digit first; characters from 32 on are
    // ignored; never fails. A null text raises NullReferenceException.
    static AssetHash128 FromHex(Tarnix::String* text);
    // Thirty-two lower-case hexadecimal digits, byte 0 first (FromHex reads it back).
    Tarnix::String* ToString() const;
    bool Equals(const AssetHash128& other) const;
    int32_t GetHashCode() const;
    bool operator==(const AssetHash128& other) const { return Equals(other); }
};
static_assert(sizeof(AssetHash128) == 16 && offsetof(AssetHash128, i15) == 15);

struct NetObjectId
{
    TARNIX_VALUE_TYPE(NetObjectId)
    uint32_t m_Value;

    static const NetObjectId None;
    static const NetObjectId Max;

    bool IsNone() const { return m_Value == 0; }
    uint32_t GetRawValue() const { return m_Value; }
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    // True only for a boxed NetObjectId (exactly that class) of the same value.
    bool Equals(Tarnix::Object* other) const;
    bool Equals(const NetObjectId& other) const { return m_Value == other.m_Value; }
    // Unsigned decimal.
    Tarnix::String* ToString() const;
    bool operator==(const NetObjectId& other) const { return m_Value == other.m_Value; }
    bool operator!=(const NetObjectId& other) const { return m_Value != other.m_Value; }
};
inline const NetObjectId NetObjectId::None{0};
inline const NetObjectId NetObjectId::Max{0xFFFFFFFFu};

struct SceneObjectId
{
    TARNIX_VALUE_TYPE(SceneObjectId)
    uint32_t m_Value;

    bool IsZero() const { return m_Value == 0; }
    uint32_t GetValue() const { return m_Value; }
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    // True for a SceneObjectId or a boxed one (exactly that class) of the same value.
    bool Equals(Tarnix::Object* other) const;
    bool Equals(const SceneObjectId& other) const { return m_Value == other.m_Value; }
    Tarnix::String* ToString() const;
    bool operator==(const SceneObjectId& other) const { return m_Value == other.m_Value; }
    bool operator!=(const SceneObjectId& other) const { return m_Value != other.m_Value; }
};

void RegisterNetIds(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
