#pragma once
// TileData: what a tile asset fills in for one cell.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class GameObject;
class Sprite;

struct TileData
{
    PPtr<Sprite> sprite;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    Matrix4x4f transform = [] { Matrix4x4f identity; identity.SetIdentity(); return identity; }();
    PPtr<GameObject> gameObject;
    int32_t flags = 0;
    int32_t colliderType = 0;
};
