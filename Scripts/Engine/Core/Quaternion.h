#pragma once
// TrelmEngine.Quaternion, the script API's rotation (x, y, z vector part, w scalar part; the
// identity is (0, 0, 0, 1)), and TrelmEngine.Placement, a position with a rotation. Products,
// the vector rotation, Dot, Angle, equality and the Euler wrapping are computed here and
// allocate nothing; the conversions and interpolations are internal calls. Angles in degrees.
// Nothing normalises on construction. Any thread (the internal calls: main thread).
//
// == is a dot-product test (> 0.999999), so q and -q differ; Equals is exact per component.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Quaternion
{
    TARNIX_VALUE_TYPE(Quaternion)
    float x;
    float y;
    float z;
    float w;

    static const Quaternion s_Identity;

    // Internal_ToEulerRad in degrees, wrapped into [-0.005729578, 359.99426].
    Vector3 GetEulerAngles() const;
    // Replaces the receiver with the rotation of the degrees.
    void SetEulerAngles(Vector3 degrees);
    bool Equals(const Quaternion& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;

    static Quaternion GetIdentity() { return s_Identity; }
    // ((a.x b.x + a.y b.y) + a.z b.z) + a.w b.w, in that order.
    static float Dot(Quaternion a, Quaternion b);
    static bool IsNearlyEqualByDot(float dot);
    // Degrees between the two rotations; q and -q count as one rotation.
    static float Angle(Quaternion a, Quaternion b);
    // At most maxDegreesDelta from from toward to; a negative step turns away.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 degrees);
    // One step per component: below -0.005729578 add 360, above 359.99426 subtract 360.
    static Vector3 WrapEulerDegrees(Vector3 degrees);
    // The conjugate, (-x, -y, -z, w): the inverse of a unit quaternion only.
    static Quaternion Inverse(Quaternion rotation);
    // t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised component blend on the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // A zero axis gives the identity.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // A zero forward logs "Look rotation viewing vector is zero" and gives the identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);

    // The forwarders of the internal calls: value arguments by reference, result last.
    static void Inverse_Injected(Quaternion& rotation, Quaternion& result);
    static void Slerp_Injected(Quaternion& a, Quaternion& b, float t, Quaternion& result);
    static void SlerpUnclamped_Injected(Quaternion& a, Quaternion& b, float t, Quaternion& result);
    static void Lerp_Injected(Quaternion& a, Quaternion& b, float t, Quaternion& result);
    static void AngleAxis_Injected(float angle, Vector3& axis, Quaternion& result);
    static void LookRotation_Injected(Vector3& forward, Vector3& upwards, Quaternion& result);
    static void Internal_FromEulerRad_Injected(Vector3& euler, Quaternion& result);
    static void Internal_ToEulerRad_Injected(Quaternion& rotation, Vector3& result);
};
static_assert(sizeof(Quaternion) == 16 && offsetof(Quaternion, y) == 4 && offsetof(Quaternion, z) == 8 && offsetof(Quaternion, w) == 12);

inline constexpr Quaternion Quaternion::s_Identity{0.0f, 0.0f, 0.0f, 1.0f};

// Hamilton product: in a * b the right-hand factor rotates first.
Quaternion operator*(Quaternion a, Quaternion b);
// The vector turned by the (unit, not normalised here) rotation.
Vector3 operator*(Quaternion rotation, Vector3 point);
bool operator==(Quaternion a, Quaternion b);
inline bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

struct Placement
{
    TARNIX_VALUE_TYPE(Placement)
    Vector3 position;
    Quaternion rotation;

    static const Placement s_Identity;

    // position by the vector ==, then rotation by the quaternion ==.
    bool Equals(const Placement& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;
};
static_assert(sizeof(Placement) == 28 && offsetof(Placement, rotation) == 12);

inline constexpr Placement Placement::s_Identity{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

// Quaternion, then Placement.
void RegisterQuaternion(Tarnix::Image* coreModule);
} // namespace TrelmEngine
