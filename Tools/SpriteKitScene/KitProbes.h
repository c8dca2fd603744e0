#pragma once
// Probes the kit scenes share: where a world point shows on the screen of a kit camera
// (KitSceneBuilder::AddKitCamera) and the probes of a sprite of one atlas region drawn with
// point sampling, computed from the scene's own data.

#include "Tools/SpriteKitScene/KitScene.h"

#include <vector>

// A kit camera's view: a width x height screen, the camera at (x, y), pixelsPerUnit.
struct KitView
{
    int width, height;
    float x, y;
    float pixelsPerUnit;
};

// The screen pixel whose lower left corner a world point shows at (x, y of the lower left).
int KitPixelX(const KitView& view, float worldX);
int KitPixelY(const KitView& view, float worldY);

// A tap of finger 0 at the middle of the pixel where the world point shows: it begins before
// tick and ends before tick + 1.
void AddKitTap(std::vector<KitTouch>& touches, int tick, const KitView& view, float worldX, float worldY);

// Probes of a sprite showing region, centred at (centreX, centreY), texelsPerUnit texels a
// unit: its centre, the middles of its four edges and two corners (the first and last pixels
// inside, each the region's texel there), and one pixel beyond its left and right edges
// (background). Each probe's text starts with what.
// Every pixel of such a sprite, each the region's texel there, and the ring of background
// pixels around it.
void AddEveryRegionPixel(std::vector<KitProbe>& probes, int frame, const std::string& what, const KitView& view, float centreX, float centreY,
                         const KitSpriteRegion& region, float texelsPerUnit, KitTexelAt texelAt, KitTexel background);
void AddRegionProbes(std::vector<KitProbe>& probes, int frame, const std::string& what, const KitView& view, float centreX, float centreY,
                     const KitSpriteRegion& region, float texelsPerUnit, KitTexelAt texelAt, KitTexel background);
