#pragma once
// The two- and three-component float vectors and the rotation of the script API, as far as
// members pass them: their fields only (their operators come with the math value types).
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
struct Vector2
{
    TARNIX_VALUE_TYPE(Vector2)
    float x;
    float y;
};
static_assert(sizeof(Vector2) == 8);

struct Vector3
{
    TARNIX_VALUE_TYPE(Vector3)
    float x;
    float y;
    float z;
};
static_assert(sizeof(Vector3) == 12);

struct Quaternion
{
    TARNIX_VALUE_TYPE(Quaternion)
    float x;
    float y;
    float z;
    float w;
};
static_assert(sizeof(Quaternion) == 16);

void RegisterVectorTypes(Tarnix::Image* coreModule);
} // namespace TrelmEngine
