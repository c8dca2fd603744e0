/*
 * Implements the parts of the two integer vectors that are not inline in the header: boxed
 * equality, hashing, text, the wrapping sum and difference, and their registration as script value
 * types. The arithmetic goes through Wrap and the hashes through ShiftLeft, two helpers that keep
 * overflow well defined. The values hold no references and share no changing state.
 */
#include "Scripts/Engine/Core/VectorInt.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// Shifts as unsigned because a left shift of a negative or overflowing signed value is undefined
// in older C++ standards. The bits pushed out at the top are lost; the count must be 0 to 31.
int32_t ShiftLeft(int32_t value, int bits) { return static_cast<int32_t>(static_cast<uint32_t>(value) << bits); }
// Keeps the low 32 bits. The callers add or subtract in 64 bits, where two int32 values cannot
// overflow: 2147483647 + 1 gives 2147483648, which becomes -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
} // namespace

bool Vector2Int::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// (3, 5) gives 3 ^ 20 = 23. Different cells can share a hash, as (0, 1) and (4, 0) both give 4, so
// a match still needs Equals.
int32_t Vector2Int::GetHashCode() const { return x ^ ShiftLeft(y, 2); }

Tarnix::String* Vector2Int::ToString() const
{
    return InvariantText::Format("({0}, {1})", {BoxInt32(x), BoxInt32(y)});
}

void Vector3Int::Set(int32_t newX, int32_t newY, int32_t newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

bool Vector3Int::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// Bits that leave one end of y or z come back at the other, so large components still count. (1,
// 2, 16) gives 1 ^ 32 ^ 0 ^ 1 ^ 0 = 32. The right shifts copy the sign bit, so for negative
// components this is not a plain rotation.
int32_t Vector3Int::GetHashCode() const
{
    const int32_t hy = y;
    const int32_t hz = z;
    const int32_t hx = x;
    return hx ^ ShiftLeft(hy, 4) ^ (hy >> 28) ^ (hz >> 4) ^ ShiftLeft(hz, 28);
}

Tarnix::String* Vector3Int::ToString() const
{
    return InvariantText::Format("({0}, {1}, {2})", {BoxInt32(x), BoxInt32(y), BoxInt32(z)});
}

// One operand of each sum is widened first; without that the addition would be done in 32 bits and
// could overflow before Wrap sees it.
Vector3Int operator+(Vector3Int a, Vector3Int b)
{
    return {Wrap(int64_t{a.x} + b.x), Wrap(int64_t{a.y} + b.y), Wrap(int64_t{a.z} + b.z)};
}

Vector3Int operator-(Vector3Int a, Vector3Int b)
{
    return {Wrap(int64_t{a.x} - b.x), Wrap(int64_t{a.y} - b.y), Wrap(int64_t{a.z} - b.z)};
}

void RegisterVectorIntTypes(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Equals is overloaded, so Member names the signature to pick; the one taking an object is the
    // override that boxed comparisons use.
    ClassBuilder<Vector2Int>(coreModule, "TrelmEngine", "Vector2Int", kValueType)
        .Field("x", &Vector2Int::x, FieldAttributes::Private)
        .Field("y", &Vector2Int::y, FieldAttributes::Private)
        .Method("get_x", &Vector2Int::GetX)
        .Method("get_y", &Vector2Int::GetY)
        .Method("Equals", Member<Vector2Int, bool(const Vector2Int&) const>(&Vector2Int::Equals))
        .Method("Equals", Member<Vector2Int, bool(Tarnix::Object*) const>(&Vector2Int::Equals), kOverride)
        .Method("GetHashCode", &Vector2Int::GetHashCode, kOverride)
        .Method("ToString", &Vector2Int::ToString, kOverride);
    // s_Zero is const in C++, so its address passes through Mutable before it is registered as a
    // static field.
    ClassBuilder<Vector3Int>(coreModule, "TrelmEngine", "Vector3Int", kValueType)
        .Field("x", &Vector3Int::x, FieldAttributes::Private)
        .Field("y", &Vector3Int::y, FieldAttributes::Private)
        .Field("z", &Vector3Int::z, FieldAttributes::Private)
        .StaticField("s_Zero", Mutable(&Vector3Int::s_Zero), kStaticData)
        .Method("Set", &Vector3Int::Set)
        .Method("get_x", &Vector3Int::GetX)
        .Method("set_x", &Vector3Int::SetX)
        .Method("get_y", &Vector3Int::GetY)
        .Method("set_y", &Vector3Int::SetY)
        .Method("get_z", &Vector3Int::GetZ)
        .Method("op_Addition", Static<Vector3Int(Vector3Int, Vector3Int)>(&operator+))
        .Method("op_Subtraction", Static<Vector3Int(Vector3Int, Vector3Int)>(&operator-))
        .Method("op_Equality", Static<bool(Vector3Int, Vector3Int)>(&operator==))
        .Method("Equals", Member<Vector3Int, bool(const Vector3Int&) const>(&Vector3Int::Equals))
        .Method("Equals", Member<Vector3Int, bool(Tarnix::Object*) const>(&Vector3Int::Equals), kOverride)
        .Method("GetHashCode", &Vector3Int::GetHashCode, kOverride)
        .Method("ToString", &Vector3Int::ToString, kOverride)
        .Method("get_zero", &Vector3Int::GetZero);
}
} // namespace TrelmEngine
