/*
 * Implements the float vectors of two, three and four components and registers them as script
 * value types. Two kinds of equality live side by side: operator== accepts a small distance, while
 * Equals compares component by component and agrees with GetHashCode through HashOfFloat. Lengths,
 * angles and normalizing build on the squared magnitude and the dot product, and the constants at
 * the top decide when a vector counts as too short or two as equal. Registration comes last and
 * runs in the order Vector2, Vector3, Vector4, then the conversions that need the first two.
 */
#include "Scripts/Engine/Core/VectorTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace TrelmEngine
{
namespace
{
// A limit on the length itself, not on its square. Vectors this short or shorter normalize to
// zero, as their direction would be mostly rounding error.
constexpr float kNormalizeEpsilon = 1e-05f;
// Compared with a squared distance, so it stands for a distance of about 1e-05 between the two
// points.
constexpr float kEqualityTolerance = 9.9999994e-11f;
// Compared with the product of two lengths; below it the division for the cosine would be
// meaningless or by zero.
constexpr float kAngleGuard = 1e-15f;
constexpr float kRadiansToDegrees = 57.29578f;

// Being noreturn lets the default cases of the GetItem methods end here without a return value.
[[noreturn]] void RaiseBadIndex(const char* message)
{
    Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), message);
}

// acos in double of the clamped cosine, narrowed, then to degrees.
float AngleFromCosine(float dot, float lengths)
{
    // A zero vector has no direction, so the angle is reported as 0 and not as NaN.
    if (lengths < kAngleGuard)
        return 0.0f;
    // Rounding can push the quotient of two parallel vectors just past 1, where acos gives NaN;
    // the clamp keeps it in range. For (1, 0) and (0, 1) the cosine is 0, acos gives about 1.5708,
    // and the result is 90 degrees.
    const float cosine = Mathf::Clamp(dot / lengths, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(cosine))) * kRadiansToDegrees;
}
} // namespace

// Equal values hash alike: Equals takes both zeros as one and every NaN as one.
int32_t HashOfFloat(float value)
{
    // Also true for -0.0f, whose bits differ from those of 0.0f and would otherwise give another
    // hash.
    if (value == 0.0f)
        return 0;
    // Only NaN differs from itself. Its many bit patterns are replaced by a single one before the
    // bits are read.
    if (value != value)
        value = std::numeric_limits<float>::quiet_NaN();
    int32_t bits = 0;
    // Copies the bits without breaking the aliasing rules; 1.0f gives 0x3F800000, which is
    // 1065353216.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Vector2

void Vector2::Set(float newX, float newY)
{
    x = newX;
    y = newY;
}

// Index 0 is x and 1 is y; any other index, negative ones included, raises
// IndexOutOfRangeException.
float Vector2::GetItem(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    default: RaiseBadIndex("Invalid Vector2 index");
    }
}

// A bad index raises before anything is written, so the vector stays as it was.
void Vector2::SetItem(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    default: RaiseBadIndex("Invalid Vector2 index");
    }
}

// (3, 4) has magnitude 5 and becomes (0.6, 0.8). The test is written so that a NaN magnitude fails
// it too and gives the zero vector.
void Vector2::Normalize()
{
    const float magnitude = GetMagnitude();
    *this = magnitude > kNormalizeEpsilon ? *this / magnitude : s_Zero;
}

Vector2 Vector2::GetNormalized() const
{
    // Works on a copy, so the vector it is called on keeps its length.
    Vector2 copy = *this;
    copy.Normalize();
    return copy;
}

float Vector2::GetMagnitude() const { return std::sqrt(x * x + y * y); }
// Saves the square root; compare it with a squared limit, as LimitLength does for Vector3.
float Vector2::GetSqrMagnitude() const { return x * x + y * y; }
// Stricter than operator==: (0, 0) and (0.000001, 0) are == but not Equals. It also differs on
// NaN, which equals itself here and never does under ==.
bool Vector2::Equals(const Vector2& other) const { return Tarnix::FloatingEquals(x, other.x) && Tarnix::FloatingEquals(y, other.y); }

bool Vector2::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// Built from HashOfFloat so that vectors which are Equals hash alike. Vectors that are merely ==
// may hash differently, so == is no substitute for Equals in hashed lookups.
int32_t Vector2::GetHashCode() const { return CombineHashes(HashOfFloat(x), HashOfFloat(y)); }

Tarnix::String* Vector2::ToString() const
{
    return InvariantText::Format("({0}, {1})", {BoxFloat(x), BoxFloat(y)});
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t)
{
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::Scale(Vector2 a, Vector2 b) { return a * b; }
float Vector2::Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// One root of the product of both squared lengths replaces two roots. The angle is unsigned, 0 to
// 180 degrees, and the same whichever vector comes first.
float Vector2::Angle(Vector2 from, Vector2 to)
{
    return AngleFromCosine(Dot(from, to), std::sqrt(from.GetSqrMagnitude() * to.GetSqrMagnitude()));
}

// A gap of 0.000005 gives 2.5e-11 and counts as equal; 0.00002 gives 4e-10 and does not. The
// relation is not transitive: 0 and 0.000008 match, as do 0.000008 and 0.000016, but 0 and
// 0.000016 do not. A NaN component makes the result false, even for a vector compared with itself.
bool operator==(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < kEqualityTolerance;
}

// Vector3

void Vector3::Set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

// Index 0 to 2 selects x, y or z; anything else raises.
float Vector3::GetItem(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: RaiseBadIndex("Invalid Vector3 index");
    }
}

// As in GetItem, an index outside 0 to 2 raises, and no component changes.
void Vector3::SetItem(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: RaiseBadIndex("Invalid Vector3 index");
    }
}

// Both member forms use the static Normalize, so the threshold is applied in one place. This one
// overwrites the vector, GetNormalized returns a new value.
void Vector3::Normalize() { *this = Normalize(*this); }
Vector3 Vector3::GetNormalized() const { return Normalize(*this); }
float Vector3::GetMagnitude() const { return Magnitude(*this); }
float Vector3::GetSqrMagnitude() const { return SqrMagnitude(*this); }

// Changes this vector in place; the static overload of the same name returns the product and
// leaves both inputs alone.
void Vector3::Scale(Vector3 scale)
{
    x *= scale.x;
    y *= scale.y;
    z *= scale.z;
}

// Component by component with no tolerance for distance, so that it stays consistent with
// GetHashCode.
bool Vector3::Equals(const Vector3& other) const
{
    return Tarnix::FloatingEquals(x, other.x) && Tarnix::FloatingEquals(y, other.y) && Tarnix::FloatingEquals(z, other.z);
}

bool Vector3::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t Vector3::GetHashCode() const { return CombineHashes(HashOfFloat(x), HashOfFloat(y), HashOfFloat(z)); }

Tarnix::String* Vector3::ToString() const
{
    return InvariantText::Format("({0}, {1}, {2})", {BoxFloat(x), BoxFloat(y), BoxFloat(z)});
}

// Clamping t is the sole difference from LerpNoClamp.
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpNoClamp(a, b, Mathf::Clamp01(t)); }

// A t outside 0 to 1 extends the line: from (0, 0, 0) to (10, 0, 0), t = 1.5 gives x = 15 and t =
// -0.5 gives x = -5. At t = 1 the result is a + (b - a), which rounding can leave slightly off b.
Vector3 Vector3::LerpNoClamp(Vector3 a, Vector3 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// The order of the operands matters, as swapping them negates the result: (1, 0, 0) with (0, 1, 0)
// gives (0, 0, 1). Parallel vectors give zero.
Vector3 Vector3::Cross(Vector3 a, Vector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Vector3::Normalize(Vector3 value)
{
    const float magnitude = Magnitude(value);
    // A length of 0.000001 yields s_Zero, not a unit vector, so callers must not assume length 1.
    // NaN lengths also end up at s_Zero.
    return magnitude > kNormalizeEpsilon ? value / magnitude : s_Zero;
}

float Vector3::Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Opposite vectors such as (1, 0, 0) and (-1, 0, 0) have cosine -1 and give 180 degrees.
float Vector3::Angle(Vector3 from, Vector3 to)
{
    return AngleFromCosine(Dot(from, to), std::sqrt(from.GetSqrMagnitude() * to.GetSqrMagnitude()));
}

float Vector3::Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }

// Shortens a vector to maxLength and keeps its direction. maxLength is expected to be zero or
// more: squaring drops its sign, the scaling below does not.
Vector3 Vector3::LimitLength(Vector3 vector, float maxLength)
{
    const float sqrMagnitude = SqrMagnitude(vector);
    // Comparing squares avoids the root for vectors already short enough. The strict test returns
    // a vector exactly at the limit unchanged and also keeps a zero vector away from the division.
    if (sqrMagnitude > maxLength * maxLength)
    {
        const float magnitude = std::sqrt(sqrMagnitude);
        // (6, 8, 0) with a limit of 5: 100 is above 25, the magnitude is 10, and the result is (3,
        // 4, 0).
        return {vector.x / magnitude * maxLength, vector.y / magnitude * maxLength, vector.z / magnitude * maxLength};
    }
    return vector;
}

float Vector3::Magnitude(Vector3 vector) { return std::sqrt(SqrMagnitude(vector)); }
float Vector3::SqrMagnitude(Vector3 vector) { return vector.x * vector.x + vector.y * vector.y + vector.z * vector.z; }

// Works per component, so the result can mix both inputs: (1, 5, 3) and (4, 2, 6) give (1, 2, 3),
// and Max gives (4, 5, 6).
Vector3 Vector3::Min(Vector3 a, Vector3 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)}; }
Vector3 Vector3::Max(Vector3 a, Vector3 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)}; }

bool operator==(Vector3 a, Vector3 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // x and y summed first, then z: the order the tolerance was measured with.
    return (dx * dx + dy * dy) + dz * dz < kEqualityTolerance;
}

// Vector4

float Vector4::GetItem(int32_t index) const
{
    // Index 3 is w, after x, y and z; an index outside 0 to 3 raises.
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: RaiseBadIndex("Invalid Vector4 index");
    }
}

// The index mapping must stay the same as in GetItem, so that a value written at an index is read
// back from it.
void Vector4::SetItem(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: RaiseBadIndex("Invalid Vector4 index");
    }
}

// The dot product of a vector with itself is its squared length, so w counts like the other
// components.
float Vector4::GetMagnitude() const { return std::sqrt(Dot(*this, *this)); }
float Vector4::GetSqrMagnitude() const { return Dot(*this, *this); }

bool Vector4::Equals(const Vector4& other) const
{
    return Tarnix::FloatingEquals(x, other.x) && Tarnix::FloatingEquals(y, other.y) && Tarnix::FloatingEquals(z, other.z) && Tarnix::FloatingEquals(w, other.w);
}

bool Vector4::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t Vector4::GetHashCode() const
{
    // The component order matches the other vectors, with w last, and each value passes through
    // HashOfFloat to agree with Equals.
    return CombineHashes(HashOfFloat(x), HashOfFloat(y), HashOfFloat(z), HashOfFloat(w));
}

Tarnix::String* Vector4::ToString() const
{
    return InvariantText::Format("({0}, {1}, {2}, {3})", {BoxFloat(x), BoxFloat(y), BoxFloat(z), BoxFloat(w)});
}

float Vector4::Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Same tolerance as the smaller vectors, applied to the squared length of the difference over all
// four components.
bool operator==(Vector4 a, Vector4 b) { return (a - b).GetSqrMagnitude() < kEqualityTolerance; }

// Publishes the types under the names scripts use. Overloaded functions are wrapped in Static or
// Member with a full signature, because the address of an overloaded name is ambiguous without
// one.
void RegisterVectorTypes(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Several op_Multiply and op_Division entries share a name and differ by signature: vector
    // with vector, and vector with float. The getters from get_zero to get_right are made from one
    // template, given the address of each constant.
    ClassBuilder<Vector2>(coreModule, "TrelmEngine", "Vector2", kValueType)
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .StaticField("s_Zero", Mutable(&Vector2::s_Zero), kStaticData)
        .StaticField("s_One", Mutable(&Vector2::s_One), kStaticData)
        .StaticField("s_Up", Mutable(&Vector2::s_Up), kStaticData)
        .StaticField("s_Down", Mutable(&Vector2::s_Down), kStaticData)
        .StaticField("s_Left", Mutable(&Vector2::s_Left), kStaticData)
        .StaticField("s_Right", Mutable(&Vector2::s_Right), kStaticData)
        .Method("Set", &Vector2::Set)
        .Method("get_Item", &Vector2::GetItem)
        .Method("set_Item", &Vector2::SetItem)
        .Method("Lerp", &Vector2::Lerp)
        .Method("Scale", &Vector2::Scale)
        .Method("Normalize", &Vector2::Normalize)
        .Method("get_normalized", &Vector2::GetNormalized)
        .Method("Dot", &Vector2::Dot)
        .Method("get_magnitude", &Vector2::GetMagnitude)
        .Method("get_sqrMagnitude", &Vector2::GetSqrMagnitude)
        .Method("Angle", &Vector2::Angle)
        .Method("op_Addition", Static<Vector2(Vector2, Vector2)>(&operator+))
        .Method("op_Subtraction", Static<Vector2(Vector2, Vector2)>(&operator-))
        .Method("op_Multiply", Static<Vector2(Vector2, Vector2)>(&operator*))
        .Method("op_Division", Static<Vector2(Vector2, Vector2)>(&operator/))
        .Method("op_UnaryNegation", Static<Vector2(Vector2)>(&operator-))
        .Method("op_Multiply", Static<Vector2(Vector2, float)>(&operator*))
        .Method("op_Multiply", Static<Vector2(float, Vector2)>(&operator*))
        .Method("op_Division", Static<Vector2(Vector2, float)>(&operator/))
        .Method("op_Equality", Static<bool(Vector2, Vector2)>(&operator==))
        .Method("op_Inequality", Static<bool(Vector2, Vector2)>(&operator!=))
        .Method("Equals", Member<Vector2, bool(Tarnix::Object*) const>(&Vector2::Equals), kOverride)
        .Method("Equals", Member<Vector2, bool(const Vector2&) const>(&Vector2::Equals))
        .Method("GetHashCode", &Vector2::GetHashCode, kOverride)
        .Method("ToString", &Vector2::ToString, kOverride)
        .Method("get_zero", &StaticCopy<Vector2, &Vector2::s_Zero>)
        .Method("get_one", &StaticCopy<Vector2, &Vector2::s_One>)
        .Method("get_up", &StaticCopy<Vector2, &Vector2::s_Up>)
        .Method("get_down", &StaticCopy<Vector2, &Vector2::s_Down>)
        .Method("get_left", &StaticCopy<Vector2, &Vector2::s_Left>)
        .Method("get_right", &StaticCopy<Vector2, &Vector2::s_Right>);
    // Scale and Normalize are each registered twice, as a static function that returns a result
    // and as a member that changes the vector. Multiplying two Vector3 values has no operator
    // here; scripts use the static Scale.
    ClassBuilder<Vector3>(coreModule, "TrelmEngine", "Vector3", kValueType)
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .StaticField("s_Zero", Mutable(&Vector3::s_Zero), kStaticData)
        .StaticField("s_One", Mutable(&Vector3::s_One), kStaticData)
        .StaticField("s_Up", Mutable(&Vector3::s_Up), kStaticData)
        .StaticField("s_Down", Mutable(&Vector3::s_Down), kStaticData)
        .StaticField("s_Left", Mutable(&Vector3::s_Left), kStaticData)
        .StaticField("s_Right", Mutable(&Vector3::s_Right), kStaticData)
        .StaticField("s_Forward", Mutable(&Vector3::s_Forward), kStaticData)
        .StaticField("s_Back", Mutable(&Vector3::s_Back), kStaticData)
        .Method("Set", &Vector3::Set)
        .Method("get_Item", &Vector3::GetItem)
        .Method("set_Item", &Vector3::SetItem)
        .Method("Lerp", &Vector3::Lerp)
        .Method("LerpNoClamp", &Vector3::LerpNoClamp)
        .Method("Scale", Static<Vector3(Vector3, Vector3)>(&Vector3::Scale))
        .Method("Scale", Member<Vector3, void(Vector3)>(&Vector3::Scale))
        .Method("Cross", &Vector3::Cross)
        .Method("Normalize", Static<Vector3(Vector3)>(&Vector3::Normalize))
        .Method("Normalize", Member<Vector3, void()>(&Vector3::Normalize))
        .Method("get_normalized", &Vector3::GetNormalized)
        .Method("Dot", &Vector3::Dot)
        .Method("Angle", &Vector3::Angle)
        .Method("Distance", &Vector3::Distance)
        .Method("LimitLength", &Vector3::LimitLength)
        .Method("Magnitude", &Vector3::Magnitude)
        .Method("get_magnitude", &Vector3::GetMagnitude)
        .Method("SqrMagnitude", &Vector3::SqrMagnitude)
        .Method("get_sqrMagnitude", &Vector3::GetSqrMagnitude)
        .Method("Min", &Vector3::Min)
        .Method("Max", &Vector3::Max)
        .Method("op_Addition", Static<Vector3(Vector3, Vector3)>(&operator+))
        .Method("op_Subtraction", Static<Vector3(Vector3, Vector3)>(&operator-))
        .Method("op_UnaryNegation", Static<Vector3(Vector3)>(&operator-))
        .Method("op_Multiply", Static<Vector3(Vector3, float)>(&operator*))
        .Method("op_Multiply", Static<Vector3(float, Vector3)>(&operator*))
        .Method("op_Division", Static<Vector3(Vector3, float)>(&operator/))
        .Method("op_Equality", Static<bool(Vector3, Vector3)>(&operator==))
        .Method("op_Inequality", Static<bool(Vector3, Vector3)>(&operator!=))
        .Method("Equals", Member<Vector3, bool(Tarnix::Object*) const>(&Vector3::Equals), kOverride)
        .Method("Equals", Member<Vector3, bool(const Vector3&) const>(&Vector3::Equals))
        .Method("GetHashCode", &Vector3::GetHashCode, kOverride)
        .Method("ToString", &Vector3::ToString, kOverride)
        .Method("get_zero", &StaticCopy<Vector3, &Vector3::s_Zero>)
        .Method("get_one", &StaticCopy<Vector3, &Vector3::s_One>)
        .Method("get_forward", &StaticCopy<Vector3, &Vector3::s_Forward>)
        .Method("get_back", &StaticCopy<Vector3, &Vector3::s_Back>)
        .Method("get_up", &StaticCopy<Vector3, &Vector3::s_Up>)
        .Method("get_down", &StaticCopy<Vector3, &Vector3::s_Down>)
        .Method("get_left", &StaticCopy<Vector3, &Vector3::s_Left>)
        .Method("get_right", &StaticCopy<Vector3, &Vector3::s_Right>);
    // Registered after Vector2, which its op_Implicit takes as the source. Multiplication is
    // offered with the float on the right only, unlike for the other two.
    ClassBuilder<Vector4>(coreModule, "TrelmEngine", "Vector4", kValueType)
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .StaticField("s_Zero", Mutable(&Vector4::s_Zero), kStaticData)
        .StaticField("s_One", Mutable(&Vector4::s_One), kStaticData)
        .Method("get_Item", &Vector4::GetItem)
        .Method("set_Item", &Vector4::SetItem)
        .Method("Dot", &Vector4::Dot)
        .Method("get_magnitude", &Vector4::GetMagnitude)
        .Method("get_sqrMagnitude", &Vector4::GetSqrMagnitude)
        .Method("op_Addition", Static<Vector4(Vector4, Vector4)>(&operator+))
        .Method("op_Subtraction", Static<Vector4(Vector4, Vector4)>(&operator-))
        .Method("op_Multiply", Static<Vector4(Vector4, float)>(&operator*))
        .Method("op_Division", Static<Vector4(Vector4, float)>(&operator/))
        .Method("op_Equality", Static<bool(Vector4, Vector4)>(&operator==))
        .Method("op_Inequality", Static<bool(Vector4, Vector4)>(&operator!=))
        .Method("op_Implicit", Static<Vector4(Vector2)>(&ToVector4))
        .Method("Equals", Member<Vector4, bool(Tarnix::Object*) const>(&Vector4::Equals), kOverride)
        .Method("Equals", Member<Vector4, bool(const Vector4&) const>(&Vector4::Equals))
        .Method("GetHashCode", &Vector4::GetHashCode, kOverride)
        .Method("ToString", &Vector4::ToString, kOverride)
        .Method("get_zero", &StaticCopy<Vector4, &Vector4::s_Zero>)
        .Method("get_one", &StaticCopy<Vector4, &Vector4::s_One>);
    // The Vector2/Vector3 conversions sit on Vector2 and need both registered.
    ClassBuilder<Vector2>::Extend(Vector2::StaticClass())
        .Method("op_Implicit", &ToVector2)
        .Method("op_Implicit", &ToVector3);
}
} // namespace TrelmEngine
