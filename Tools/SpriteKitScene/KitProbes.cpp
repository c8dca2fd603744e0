#include "Tools/SpriteKitScene/KitProbes.h"

#include <cmath>

int KitPixelX(const KitView& view, float worldX)
{
    return int(std::lround(view.width * 0.5f + (worldX - view.x) * view.pixelsPerUnit));
}

int KitPixelY(const KitView& view, float worldY)
{
    return int(std::lround(view.height * 0.5f + (worldY - view.y) * view.pixelsPerUnit));
}

void AddRegionProbes(std::vector<KitProbe>& probes, int frame, const std::string& what, const KitView& view, float centreX, float centreY,
                     const KitSpriteRegion& region, float texelsPerUnit, KitTexelAt texelAt, KitTexel background)
{
    const float halfWidth = region.width / texelsPerUnit * 0.5f, halfHeight = region.height / texelsPerUnit * 0.5f;
    const int left = KitPixelX(view, centreX - halfWidth), right = KitPixelX(view, centreX + halfWidth);
    const int bottom = KitPixelY(view, centreY - halfHeight), top = KitPixelY(view, centreY + halfHeight);
    const int middleX = (left + right) / 2, middleY = (bottom + top) / 2;
    auto inside = [&](const char* where, int x, int y) {
        // Point sampling: the texel under the pixel's centre.
        const int texelX = region.x + int(std::floor((x + 0.5f - left) * region.width / float(right - left)));
        const int texelY = region.y + int(std::floor((y + 0.5f - bottom) * region.height / float(top - bottom)));
        const KitTexel t = texelAt(texelX, texelY);
        probes.push_back({frame, x, y, t.r, t.g, t.b, t.a, 0,
                          what + " " + where + " (\"" + region.name + "\" texel " + std::to_string(texelX) + ", " + std::to_string(texelY) + ")"});
    };
    inside("centre", middleX, middleY);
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
