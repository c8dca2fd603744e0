#pragma once
// The two ways a sprite follows a drag of its corners (ResizeBy): through its mesh scale (plain
// and clipped sprites: the entry's untrimmed rectangle takes the new size) or through its area
// in texels (sliced and tiled sprites). Both move the object so the lower-left corner follows
// deltaMin, and both refuse a size under a tenth of a texel per axis (that axis keeps its size
// and its lower edge). Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroBaseSprite;
class pnroSpriteEntry;

namespace SpriteResize
{
// Moves the object and sets the sprite's meshScale; the entry's fullBounds must hold its
// centre and size.
void ByScale(pnroBaseSprite& sprite, pnroSpriteEntry& entry, TE::Vector3 deltaMin, TE::Vector3 deltaMax);
// Moves the object and answers the new area (texels) of an area pinned at pin; the caller
// stores it through its setter.
TE::Vector2 ByArea(pnroBaseSprite& sprite, pnroSpriteEntry& entry, TE::Vector2 areaSize, int32_t pin, TE::Vector3 deltaMin, TE::Vector3 deltaMax);
// The pin's point as a fraction of the rectangle from its lower-left corner; (0, 0) outside the pins.
TE::Vector2 PinFraction(int32_t pin);
} // namespace SpriteResize
} // namespace Pennaro
