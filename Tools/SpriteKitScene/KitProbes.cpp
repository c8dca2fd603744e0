/*
 * Turns positions in a kit scene's world into screen pixels, and from them makes the input and
 * expected colours of a run. World points go through KitPixelX and KitPixelY, so taps and probes
 * share one rounding. Region probes first fix the sprite's pixel rectangle, then map pixels inside
 * it back to atlas texels; pixels just outside expect the background.
 */
#include "Tools/SpriteKitScene/KitProbes.h"

#include <cmath>

int KitPixelX(const KitView& view, float worldX)
{
    // The camera's x falls on the middle of the screen: with width 960, view.x 0 and 100 pixels a
    // unit, worldX 1 gives 480 + 100 = 580.
    return int(std::lround(view.width * 0.5f + (worldX - view.x) * view.pixelsPerUnit));
}

int KitPixelY(const KitView& view, float worldY)
{
    return int(std::lround(view.height * 0.5f + (worldY - view.y) * view.pixelsPerUnit));
}

void AddKitTap(std::vector<KitTouch>& touches, int tick, const KitView& view, float worldX, float worldY)
{
    // The half moves the point from the pixel's corner to its middle: pixel 580 is tapped at
    // 580.5.
    const float x = KitPixelX(view, worldX) + 0.5f, y = KitPixelY(view, worldY) + 0.5f;
    touches.push_back({tick, 0, 0, x, y});
    touches.push_back({tick + 1, 0, 3, x, y});
}

namespace
{
// A sprite of one region on the screen: its pixel rectangle, and the probe of a pixel inside.
struct RegionOnScreen
{
    // Each edge is rounded by itself, so the rectangle matches whole pixels. It is half open: left
    // and bottom are inside, right and top are the first pixels beyond. The region is kept by
    // reference and must outlive this object.
    RegionOnScreen(const KitView& view, float centreX, float centreY, const KitSpriteRegion& region, float texelsPerUnit)
        : region(region)
    {
        const float halfWidth = region.width / texelsPerUnit * 0.5f, halfHeight = region.height / texelsPerUnit * 0.5f;
        left = KitPixelX(view, centreX - halfWidth);
        right = KitPixelX(view, centreX + halfWidth);
        bottom = KitPixelY(view, centreY - halfHeight);
        top = KitPixelY(view, centreY + halfHeight);
    }

    // Point sampling: the texel under the pixel's centre.
    KitProbe Inside(int frame, const std::string& what, int x, int y, KitTexelAt texelAt) const
    {
        // With 16 texels over 32 pixels from left 100, pixel 101 gives 1.5 * 16 / 32 = 0.75, texel
        // 0, and pixel 102 gives 1.25, texel 1. The rectangle must be at least a pixel wide and
        // high, as its size is the divisor.
        const int texelX = region.x + int(std::floor((x + 0.5f - left) * region.width / float(right - left)));
        const int texelY = region.y + int(std::floor((y + 0.5f - bottom) * region.height / float(top - bottom)));
        const KitTexel t = texelAt(texelX, texelY);
        return {frame, x, y, t.r, t.g, t.b, t.a, 0,
                what + " (\"" + region.name + "\" texel " + std::to_string(texelX) + ", " + std::to_string(texelY) + ")"};
    }

    const KitSpriteRegion& region;
    int left, right, bottom, top;
};
} // namespace

void AddEveryRegionPixel(std::vector<KitProbe>& probes, int frame, const std::string& what, const KitView& view, float centreX, float centreY,
                         const KitSpriteRegion& region, float texelsPerUnit, KitTexelAt texelAt, KitTexel background)
{
    const RegionOnScreen on(view, centreX, centreY, region, texelsPerUnit);
    // The loops run one pixel past the rectangle on each side, corners included: a 32 x 32 sprite
    // gives 34 x 34 probes, 132 of them background.
    for (int y = on.bottom - 1; y <= on.top; ++y)
        for (int x = on.left - 1; x <= on.right; ++x)
        {
            if (x >= on.left && x < on.right && y >= on.bottom && y < on.top)
                probes.push_back(on.Inside(frame, what, x, y, texelAt));
            else
                probes.push_back({frame, x, y, background.r, background.g, background.b, background.a, 0, what + " border (background)"});
        }
}

void AddRegionProbes(std::vector<KitProbe>& probes, int frame, const std::string& what, const KitView& view, float centreX, float centreY,
                     const KitSpriteRegion& region, float texelsPerUnit, KitTexelAt texelAt, KitTexel background)
{
    const RegionOnScreen on(view, centreX, centreY, region, texelsPerUnit);
    const int left = on.left, right = on.right, bottom = on.bottom, top = on.top;
    const int middleX = (left + right) / 2, middleY = (bottom + top) / 2;
    auto inside = [&](const char* where, int x, int y) { probes.push_back(on.Inside(frame, what + " " + where, x, y, texelAt)); };
    inside("centre", middleX, middleY);
    // right - 1 and top - 1 are the last pixels inside, since right and top lie beyond the sprite.
    inside("left edge", left, middleY);
    inside("right edge", right - 1, middleY);
    inside("bottom edge", middleX, bottom);
    inside("top edge", middleX, top - 1);
    inside("lower left corner", left, bottom);
    inside("upper right corner", right - 1, top - 1);
    for (int x : {left - 1, right})
        probes.push_back({frame, x, middleY, background.r, background.g, background.b, background.a, 0,
                          what + (x < left ? " left of it (background)" : " right of it (background)")});
}
