#pragma once
// Sphere: centre then radius, four packed floats.

#include "Runtime/Math/Vector3.h"

struct Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& inCenter, float inRadius) : center(inCenter), radius(inRadius) {}
};

static_assert(sizeof(Sphere) == 16, "Sphere is four packed floats");
