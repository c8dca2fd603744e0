#pragma once
// Plane: normal then distance d; the signed distance of p is dot(normal, p) + d and "in front"
// means >= 0. The normal need not be unit length (distances then scale with it).
// PlanesSoA: four planes packed component-wise for culling four planes at a time.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    // Normal and distance divided by the normal's length. A normal whose every component is at
    // most threshold in magnitude counts as none: the plane becomes (0, 1, 0) through the origin.
    void Normalize(float threshold);
};

static_assert(sizeof(Plane) == 16, "Plane is four packed floats");

// One group of four planes: the four normals' x, then y, then z, then the four distances.
struct PlanesSoA
{
    Vector4f nx, ny, nz, d;
};

// Packs count planes into (count + 3) / 4 groups, the last one padded by repeating the last
// plane; returns the padded plane count, (count + 3) & ~3. out holds room for those groups.
int PackPlanesSoA(const Plane* planes, int count, PlanesSoA* out);
