#pragma once
// TrelmEngine.Plane: a normal (normalised by every constructor) and a distance; p lies on the
// plane when normal . p + distance is 0. Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Ray;

struct Plane
{
    TARNIX_VALUE_TYPE(Plane)
    Vector3 m_Normal;
    float m_Distance;

    static Plane FromNormalAndPoint(Vector3 normal, Vector3 point);
    static Plane FromNormalAndDistance(Vector3 normal, float distance);
    // The normal of (b - a) x (c - a): counter-clockwise points seen from the front.
    static Plane FromPoints(Vector3 a, Vector3 b, Vector3 c);

    Vector3 GetNormal() const { return m_Normal; }
    float GetDistance() const { return m_Distance; }
    void Flip();
    Plane GetFlipped() const { return FromNormalAndDistance(-m_Normal, -m_Distance); }
    // True when the ray enters the plane in front of its origin; enter gets the distance along
    // the ray (negative behind the origin), 0 for a ray parallel to the plane.
    bool Raycast(const Ray& ray, float& enter) const;
    // True on the side the normal points to; a point on the plane is on neither.
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    // Signed: positive in front.
    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(m_Normal, point) + m_Distance; }
    Vector3 ClosestPointOnPlane(Vector3 point) const { return point - m_Normal * GetDistanceToPoint(point); }
    Tarnix::String* ToString() const;
};
static_assert(sizeof(Plane) == 16 && offsetof(Plane, m_Distance) == 12);

void RegisterPlane(Tarnix::Image* coreModule);
} // namespace TrelmEngine
