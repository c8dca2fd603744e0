#pragma once
// TrelmEngine.Bounds: an axis-aligned box stored as centre and half size (extents); size, min
// and max are derived. The kits' hit boxes are built from it. == compares centre and extents
// with the Vector3 tolerance; Equals is exact. Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Bounds
{
    TARNIX_VALUE_TYPE(Bounds)
    Vector3 center;
    Vector3 extents;

    // extents = size * 0.5.
    static Bounds FromCenterAndSize(Vector3 center, Vector3 size);

    Vector3 GetCenter() const { return center; }
    void SetCenter(Vector3 value) { center = value; }
    Vector3 GetExtents() const { return extents; }
    Vector3 GetSize() const;
    void SetSize(Vector3 value);
    Vector3 GetMin() const;
    Vector3 GetMax() const;
    void SetMin(Vector3 value);
    void SetMax(Vector3 value);
    // extents = (max - min) * 0.5, then center = min + extents.
    void SetMinMax(Vector3 min, Vector3 max);
    void GrowToInclude(Vector3 point);
    void GrowToInclude(Bounds bounds);
    bool Equals(const Bounds& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;
};
static_assert(sizeof(Bounds) == 24 && offsetof(Bounds, extents) == 12);

bool operator==(Bounds a, Bounds b);
inline bool operator!=(Bounds a, Bounds b) { return !(a == b); }

void RegisterBounds(Tarnix::Image* coreModule);
} // namespace TrelmEngine
