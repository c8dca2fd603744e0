/*
 * Builds planes, flips them, meets them with rays and registers the class with the runtime. The
 * arithmetic rests on one equation, normal . p + distance = 0, which explains the minus signs.
 */
#include "Scripts/Engine/Core/Plane.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
Plane Plane::FromNormalAndPoint(Vector3 normal, Vector3 point)
{
    const Vector3 unit = normal.GetNormalized();
    // Solves the equation for the distance. Normal (0, 2, 0) and point (0, 3, 0) give unit (0, 1,
    // 0) and distance -3.
    return {unit, -Vector3::Dot(unit, point)};
}

// The distance is taken as it stands and is not rescaled with the normal.
Plane Plane::FromNormalAndDistance(Vector3 normal, float distance) { return {normal.GetNormalized(), distance}; }

Plane Plane::FromPoints(Vector3 a, Vector3 b, Vector3 c)
{
    // Points on one line have a zero cross product, which leaves no direction to normalise.
    const Vector3 unit = Vector3::Normalize(Vector3::Cross(b - a, c - a));
    return {unit, -Vector3::Dot(unit, a)};
}

void Plane::Flip()
{
    // Negating both keeps the same points on the plane and swaps its sides.
    m_Normal = -m_Normal;
    m_Distance = -m_Distance;
}

bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float along = Vector3::Dot(ray.m_Direction, m_Normal);
    // With normal (0, 1, 0), distance -2, origin (0, 5, 0) and direction (0, -1, 0), along is -1
    // and toPlane is -5 + 2 = -3, so enter becomes 3.
    const float toPlane = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
    // A nearly parallel ray is caught before the division, which would otherwise blow up.
    if (Mathf::Approximately(along, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = toPlane / along;
    // An origin exactly on the plane gives 0 and so counts as no hit.
    return enter > 0.0f;
}

Tarnix::String* Plane::ToString() const
{
    return InvariantText::Format("(normal:({0:F1}, {1:F1}, {2:F1}), distance:{3:F1})",
                                 {BoxFloat(m_Normal.x), BoxFloat(m_Normal.y), BoxFloat(m_Normal.z), BoxFloat(m_Distance)});
}

void RegisterPlane(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<Plane>(coreModule, "TrelmEngine", "Plane", kValueType)
        .Field("m_Normal", &Plane::m_Normal, Tarnix::FieldAttributes::Private)
        .Field("m_Distance", &Plane::m_Distance, Tarnix::FieldAttributes::Private)
        .Method("get_normal", &Plane::GetNormal)
        .Method("get_distance", &Plane::GetDistance)
        .Method("Flip", &Plane::Flip)
        .Method("get_flipped", &Plane::GetFlipped)
        .Method("Raycast", &Plane::Raycast)
        .Method("GetSide", &Plane::GetSide)
        .Method("GetDistanceToPoint", &Plane::GetDistanceToPoint)
        .Method("ClosestPointOnPlane", &Plane::ClosestPointOnPlane)
        .Method("ToString", &Plane::ToString, kOverride);
}
} // namespace TrelmEngine
