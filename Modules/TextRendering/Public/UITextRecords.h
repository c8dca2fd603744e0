#pragma once
// The records the script text generator publishes, packed as the script structs they are
// copied into byte for byte: UIVertex (76 bytes), UICharInfo (12) and UILineInfo (16).

#include "Modules/TextRendering/Public/UILineInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector2f uv2;
    Vector2f uv3;
};
static_assert(sizeof(UIVertex) == 76, "the script struct's layout");

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "the script struct's layout");
