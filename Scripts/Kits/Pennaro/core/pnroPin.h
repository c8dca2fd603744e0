#pragma once
// pnroPin: the kit's nine-way anchor. The column (left, centre, right) is the value mod 3, the row
// (bottom, centre, top) the value / 3, y growing upward. Camera anchors, sliced and tiled sprites,
// the geometry builders and the sprite-from-texture component take it as a signed 32-bit value;
// a value outside 0-8 anchors nowhere (no shift).
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
enum class pnroPin : int32_t
{
    BottomLeft = 0,
    BottomMid = 1,
    BottomRight = 2,
    MidLeft = 3,
    Centre = 4,
    MidRight = 5,
    TopLeft = 6,
    TopMid = 7,
    TopRight = 8,
};
TARNIX_ENUM(pnroPin)

// 0 left, 1 centre, 2 right; -1 for a value outside the pins.
inline int32_t PinColumn(int32_t pin) { return pin >= 0 && pin <= 8 ? pin % 3 : -1; }
// 0 bottom, 1 centre, 2 top; -1 for a value outside the pins.
inline int32_t PinRow(int32_t pin) { return pin >= 0 && pin <= 8 ? pin / 3 : -1; }

void RegisterPin(Tarnix::Image* game);
} // namespace Pennaro
