#pragma once
// TrelmEngine.Internal_DrawTextureArguments: what the engine's texture drawing reads (and writes
// back), in the order the immediate-mode GUI fills it: the screen and source rectangles, the
// four borders, the colour, the border widths and corner radii, the pass and corner smoothing,
// the texture and the material.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstddef>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Material;
class Texture;

struct Internal_DrawTextureArguments
{
    TARNIX_VALUE_TYPE(Internal_DrawTextureArguments)
    Rect screenRect;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    Color color;
    Vector4 borderWidths;
    Vector4 cornerRadiuses;
    int32_t pass;
    int32_t smoothCorners;
    Texture* texture;
    Material* mat;
};
static_assert(offsetof(Internal_DrawTextureArguments, color) == 48 && offsetof(Internal_DrawTextureArguments, pass) == 96 &&
                  offsetof(Internal_DrawTextureArguments, texture) == 104 && sizeof(Internal_DrawTextureArguments) == 120,
              "the engine's record");

void RegisterInternalDrawTextureArguments(Tarnix::Image* coreModule);
} // namespace TrelmEngine
