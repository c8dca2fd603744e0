/*
 * Implements the script quaternion and the Placement pair of position and rotation. Products, dot,
 * comparison, angle and degree wrapping are computed here, while inverse, interpolation, axis,
 * look and Euler conversions go to the engine. Those calls run through three layers: a by-value
 * method makes a zeroed result, its _Injected partner passes addresses, and the call site fills
 * the result. Euler angles are degrees in the public methods and radians at the engine calls, so
 * the conversion happens exactly once on each way. RegisterQuaternion publishes both types to the
 * core module.
 */
#include "Scripts/Engine/Core/Quaternion.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cmath>

namespace TrelmEngine
{
namespace
{
constexpr float kEqualityDot = 0.999999f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;
// The bounds lie just outside zero and just inside a full turn; kWrapHigh is 360 plus kWrapLow,
// within float rounding. Keep the two in step.
constexpr float kWrapLow = -0.005729578f;
constexpr float kWrapHigh = 359.99426f;
constexpr float kWrapStep = 360.0f;

using QuaternionPair = void(const Quaternion*, const Quaternion*, float, Quaternion*);
// Structures cross by address and the result is written through the last pointer, so these sites
// all return void; only the floats go by value. Pointer parameters here stand where the text has a
// type with &.
Tarnix::InternalCallSite<void(const Quaternion*, Quaternion*)> s_Inverse(
    "TrelmEngine.Quaternion::Inverse_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<QuaternionPair> s_Slerp(
    "TrelmEngine.Quaternion::Slerp_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<QuaternionPair> s_SlerpUnclamped(
    "TrelmEngine.Quaternion::SlerpUnclamped_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<QuaternionPair> s_Lerp(
    "TrelmEngine.Quaternion::Lerp_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<void(float, const Vector3*, Quaternion*)> s_AngleAxis(
    "TrelmEngine.Quaternion::AngleAxis_Injected(System.Single,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<void(const Vector3*, const Vector3*, Quaternion*)> s_LookRotation(
    "TrelmEngine.Quaternion::LookRotation_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<void(const Vector3*, Quaternion*)> s_FromEulerRad(
    "TrelmEngine.Quaternion::Internal_FromEulerRad_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&)");
Tarnix::InternalCallSite<void(const Quaternion*, Vector3*)> s_ToEulerRad(
    "TrelmEngine.Quaternion::Internal_ToEulerRad_Injected(TrelmEngine.Quaternion&,TrelmEngine.Vector3&)");

// Brings an angle into the 0 to 360 range by at most one turn: -90 becomes 270, but -400 becomes
// only -40. Tiny negatives such as -0.003 stay as they are, so rounding noise around zero does not
// jump to nearly 360. Likewise 359.999 becomes about -0.001. NaN fails both tests and comes back
// unchanged.
float WrapEulerDegree(float degrees)
{
    if (degrees < kWrapLow)
        return degrees + kWrapStep;
    if (degrees > kWrapHigh)
        return degrees - kWrapStep;
    return degrees;
}
} // namespace

// The Hamilton product, which depends on operand order: applied to a point, a * b turns it by b
// first and then by a. The result is not normalised, so rounding error can build up over long
// chains of products.
Quaternion operator*(Quaternion a, Quaternion b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands the unit quaternion into a 3x3 rotation matrix and multiplies the point by it. A quarter
// turn about z, (0, 0, 0.7071, 0.7071), gives zz = 1 and wz = 1, so (1, 0, 0) becomes (0, 1, 0).
// The length is not checked: a quaternion of another length distorts the point, and an all-zero
// one returns it unchanged.
Vector3 operator*(Quaternion rotation, Vector3 point)
{
    // Doubling the components first puts the factor 2 of the matrix formula into every product
    // below.
    const float x = rotation.x * 2.0f;
    const float y = rotation.y * 2.0f;
    const float z = rotation.z * 2.0f;
    const float xx = rotation.x * x;
    const float yy = rotation.y * y;
    const float zz = rotation.z * z;
    const float xy = rotation.x * y;
    const float xz = rotation.x * z;
    const float yz = rotation.y * z;
    const float wx = rotation.w * x;
    const float wy = rotation.w * y;
    const float wz = rotation.w * z;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

// A tolerant comparison, meant for unit quaternions. The sign counts: q and -q have a dot product
// of -1 and compare unequal, although they turn a point alike. A NaN component makes the result
// false.
bool operator==(Quaternion a, Quaternion b) { return Quaternion::IsNearlyEqualByDot(Quaternion::Dot(a, b)); }

float Quaternion::Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
bool Quaternion::IsNearlyEqualByDot(float dot) { return dot > kEqualityDot; }

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float dot = Dot(a, b);
    // Nearly equal rotations give exactly 0, which RotateTowards relies on when it tests for zero.
    if (IsNearlyEqualByDot(dot))
        return 0.0f;
    // The absolute value takes the shorter way round, since q and -q are the same rotation. The
    // Min keeps a dot product that rounding pushed past 1 inside the domain of arc cosine. The
    // factor 2 turns the half angle into the whole: a dot of 0.7071 gives 45 degrees, doubled 90.
    return Mathf::Acos(Mathf::Min(std::fabs(dot), 1.0f)) * 2.0f * kRadiansToDegrees;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    // Already there: returning the target also avoids dividing by zero below.
    if (angle == 0.0f)
        return to;
    // The step becomes a fraction of the whole angle: 30 degrees out of 90 gives t = 1/3, and 120
    // out of 90 is cut to 1, so the target is not overshot. Only the upper end is limited; a step
    // of -30 passes t = -1/3 on.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// Degrees are converted here, before the engine call. Passing radians to Euler would scale them
// down a second time.
Quaternion Quaternion::Euler(float x, float y, float z) { return Internal_FromEulerRad(Vector3{x, y, z} * kDegreesToRadians); }
Quaternion Quaternion::Euler(Vector3 degrees) { return Internal_FromEulerRad(degrees * kDegreesToRadians); }

// The reverse way: radians from the engine, then degrees, then wrapping. Wrapping has to come last
// because its bounds are in degrees. An angle set as -90 therefore reads as 270 if the engine
// hands back -90.
Vector3 Quaternion::GetEulerAngles() const { return WrapEulerDegrees(Internal_ToEulerRad(*this) * kRadiansToDegrees); }
// Replaces all four components; nothing of the previous rotation is kept.
void Quaternion::SetEulerAngles(Vector3 degrees) { *this = Internal_FromEulerRad(degrees * kDegreesToRadians); }

Vector3 Quaternion::WrapEulerDegrees(Vector3 degrees)
{
    return {WrapEulerDegree(degrees.x), WrapEulerDegree(degrees.y), WrapEulerDegree(degrees.z)};
}

// The pattern of the wrappers below: arguments are by-value copies, so the engine gets addresses
// of locals and the caller's quaternion cannot be changed. The result starts zeroed and is filled
// through its reference.
Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result{};
    Inverse_Injected(rotation, result);
    return result;
}

// t is handed over as given, with no limit applied on this side.
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result{};
    Slerp_Injected(a, b, t, result);
    return result;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    Quaternion result{};
    SlerpUnclamped_Injected(a, b, t, result);
    return result;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result{};
    Lerp_Injected(a, b, t, result);
    return result;
}

// The angle crosses unconverted, unlike the Euler methods, which change degrees to radians first.
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion result{};
    AngleAxis_Injected(angle, axis, result);
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result{};
    LookRotation_Injected(forward, upwards, result);
    return result;
}

// Takes radians; Euler and SetEulerAngles do the conversion from degrees before calling it.
Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result{};
    Internal_FromEulerRad_Injected(euler, result);
    return result;
}

// Returns radians, unwrapped; GetEulerAngles turns them into degrees and wraps them.
Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result{};
    Internal_ToEulerRad_Injected(rotation, result);
    return result;
}

// The _Injected methods only turn references into the addresses the call sites expect. The
// argument order must follow each site's signature, with the result last.
void Quaternion::Inverse_Injected(Quaternion& rotation, Quaternion& result) { s_Inverse(&rotation, &result); }
void Quaternion::Slerp_Injected(Quaternion& a, Quaternion& b, float t, Quaternion& result) { s_Slerp(&a, &b, t, &result); }
void Quaternion::SlerpUnclamped_Injected(Quaternion& a, Quaternion& b, float t, Quaternion& result) { s_SlerpUnclamped(&a, &b, t, &result); }
void Quaternion::Lerp_Injected(Quaternion& a, Quaternion& b, float t, Quaternion& result) { s_Lerp(&a, &b, t, &result); }
void Quaternion::AngleAxis_Injected(float angle, Vector3& axis, Quaternion& result) { s_AngleAxis(angle, &axis, &result); }
void Quaternion::LookRotation_Injected(Vector3& forward, Vector3& upwards, Quaternion& result) { s_LookRotation(&forward, &upwards, &result); }
void Quaternion::Internal_FromEulerRad_Injected(Vector3& euler, Quaternion& result) { s_FromEulerRad(&euler, &result); }
void Quaternion::Internal_ToEulerRad_Injected(Quaternion& rotation, Vector3& result) { s_ToEulerRad(&rotation, &result); }

// Compares component by component, not by dot product, so it is stricter than ==: two rotations
// 0.1 degrees apart have a dot near 0.9999996 and are ==, yet their components differ and Equals
// is false.
bool Quaternion::Equals(const Quaternion& other) const
{
    return Tarnix::FloatingEquals(x, other.x) && Tarnix::FloatingEquals(y, other.y) && Tarnix::FloatingEquals(z, other.z) && Tarnix::FloatingEquals(w, other.w);
}

bool Quaternion::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t Quaternion::GetHashCode() const
{
    // Uses the same four components that Equals compares, in a fixed order.
    return CombineHashes(HashOfFloat(x), HashOfFloat(y), HashOfFloat(z), HashOfFloat(w));
}

Tarnix::String* Quaternion::ToString() const
{
    return InvariantText::Format("({0}, {1}, {2}, {3})", {BoxFloat(x), BoxFloat(y), BoxFloat(z), BoxFloat(w)});
}

// The rotations go through the tolerant == above and not through Quaternion::Equals, so a
// difference of 0.1 degrees does not make two placements unequal.
bool Placement::Equals(const Placement& other) const { return position == other.position && rotation == other.rotation; }

bool Placement::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t Placement::GetHashCode() const
{
    // Shifting the rotation's hash keeps equal halves from cancelling out: 5 and 5 would give 0
    // under a plain XOR, but 5 ^ 10 gives 15. The shift is done unsigned, so a negative hash or a
    // lost top bit is well defined.
    return position.GetHashCode() ^ static_cast<int32_t>(static_cast<uint32_t>(rotation.GetHashCode()) << 1);
}

Tarnix::String* Placement::ToString() const
{
    // Each half is formatted by its own ToString first, so a change to either type's text shows
    // here too.
    return InvariantText::Format("position {0}, rotation {1}", {position.ToString(), rotation.ToString()});
}

void RegisterQuaternion(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Overloaded functions need Static<...> or Member<...> to name the signature meant; both
    // op_Multiply entries, for instance, share one script name and differ only in their parameter
    // types. A changed C++ signature has to be changed here as well.
    ClassBuilder<Quaternion>(coreModule, "TrelmEngine", "Quaternion", kValueType)
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .StaticField("s_Identity", Mutable(&Quaternion::s_Identity), kStaticData)
        .Method("get_identity", &Quaternion::GetIdentity)
        .Method("op_Multiply", Static<Quaternion(Quaternion, Quaternion)>(&operator*))
        .Method("op_Multiply", Static<Vector3(Quaternion, Vector3)>(&operator*))
        .Method("Dot", &Quaternion::Dot)
        .Method("IsNearlyEqualByDot", &Quaternion::IsNearlyEqualByDot, kInternal)
        .Method("op_Equality", Static<bool(Quaternion, Quaternion)>(&operator==))
        .Method("op_Inequality", Static<bool(Quaternion, Quaternion)>(&operator!=))
        .Method("Angle", &Quaternion::Angle)
        .Method("RotateTowards", &Quaternion::RotateTowards)
        .Method("Euler", Static<Quaternion(float, float, float)>(&Quaternion::Euler))
        .Method("Euler", Static<Quaternion(Vector3)>(&Quaternion::Euler))
        .Method("get_eulerAngles", &Quaternion::GetEulerAngles)
        .Method("set_eulerAngles", &Quaternion::SetEulerAngles)
        .Method("WrapEulerDegrees", &Quaternion::WrapEulerDegrees, kInternal)
        .Method("Inverse", &Quaternion::Inverse)
        .Method("Slerp", &Quaternion::Slerp)
        .Method("SlerpUnclamped", &Quaternion::SlerpUnclamped)
        .Method("Lerp", &Quaternion::Lerp)
        .Method("AngleAxis", &Quaternion::AngleAxis)
        .Method("LookRotation", &Quaternion::LookRotation)
        .Method("Internal_FromEulerRad", &Quaternion::Internal_FromEulerRad, kInternal)
        .Method("Internal_ToEulerRad", &Quaternion::Internal_ToEulerRad, kInternal)
        .Method("Equals", Member<Quaternion, bool(const Quaternion&) const>(&Quaternion::Equals))
        .Method("Equals", Member<Quaternion, bool(Tarnix::Object*) const>(&Quaternion::Equals), kOverride)
        .Method("GetHashCode", &Quaternion::GetHashCode, kOverride)
        .Method("ToString", &Quaternion::ToString, kOverride)
        .Method("Inverse_Injected", &Quaternion::Inverse_Injected, kInternal)
        .Method("Slerp_Injected", &Quaternion::Slerp_Injected, kInternal)
        .Method("SlerpUnclamped_Injected", &Quaternion::SlerpUnclamped_Injected, kInternal)
        .Method("Lerp_Injected", &Quaternion::Lerp_Injected, kInternal)
        .Method("AngleAxis_Injected", &Quaternion::AngleAxis_Injected, kInternal)
        .Method("LookRotation_Injected", &Quaternion::LookRotation_Injected, kInternal)
        .Method("Internal_FromEulerRad_Injected", &Quaternion::Internal_FromEulerRad_Injected, kInternal)
        .Method("Internal_ToEulerRad_Injected", &Quaternion::Internal_ToEulerRad_Injected, kInternal);
    // Follows Quaternion, the type of its rotation field.
    ClassBuilder<Placement>(coreModule, "TrelmEngine", "Placement", kValueType)
        .Field("position", &Placement::position)
        .Field("rotation", &Placement::rotation)
        .StaticField("s_Identity", Mutable(&Placement::s_Identity), kStaticData)
        .Method("Equals", Member<Placement, bool(const Placement&) const>(&Placement::Equals))
        .Method("Equals", Member<Placement, bool(Tarnix::Object*) const>(&Placement::Equals), kOverride)
        .Method("GetHashCode", &Placement::GetHashCode, kOverride)
        .Method("ToString", &Placement::ToString, kOverride);
}
} // namespace TrelmEngine
