#pragma once
// TrelmEngine.Ray, an origin and a direction that the constructor normalises. Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Ray
{
    TARNIX_VALUE_TYPE(Ray)
    Vector3 m_Origin;
    Vector3 m_Direction;

    static Ray Make(Vector3 origin, Vector3 direction) { return {origin, direction.GetNormalized()}; }
    Vector3 GetOrigin() const { return m_Origin; }
    Vector3 GetDirection() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    Tarnix::String* ToString() const;
};
static_assert(sizeof(Ray) == 24 && offsetof(Ray, m_Direction) == 12);

void RegisterRay(Tarnix::Image* coreModule);
} // namespace TrelmEngine
