#pragma once
// The sprite fills: a textured rectangle turned into quads (bottom-left, top-left, top-right,
// bottom-right; four texture coordinates and four colours each) in one of five ways: simple,
// sliced (nine cells, the border unstretched), tiled, filled (a horizontal, vertical or radial
// part) and advanced (each edge and the centre sliced, tiled or left out), with flips and the
// vertical gradient. Pure functions of their inputs; the two scratch arrays of four points are
// the caller's. UIBasicSprite feeds them from a widget. Main thread (the lists are the script
// runtime's).
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
template<class T>
class List;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

enum class SpriteType : int32_t { Simple, Sliced, Tiled, Filled, Advanced };
enum class FillDirection : int32_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
enum class SpriteFlip : int32_t { Nothing, Horizontally, Vertically, Both };
enum class AdvancedType : int32_t { Invisible, Sliced, Tiled };
TARNIX_ENUM(SpriteType)
TARNIX_ENUM(FillDirection)
TARNIX_ENUM(SpriteFlip)
TARNIX_ENUM(AdvancedType)

// Everything a fill reads besides the drawing rectangle, its texture rectangle and colour.
struct SpriteShape
{
    int32_t type = 0;
    int32_t fillDirection = int32_t(FillDirection::Radial360);
    float fillAmount = 1.0f;
    bool invert = false;
    int32_t flip = 0;
    bool applyGradient = false;
    TE::Color gradientTop{1, 1, 1, 1};
    TE::Color gradientBottom{0.7f, 0.7f, 0.7f, 1};
    int32_t centerType = int32_t(AdvancedType::Sliced);
    int32_t leftType = int32_t(AdvancedType::Sliced);
    int32_t rightType = int32_t(AdvancedType::Sliced);
    int32_t bottomType = int32_t(AdvancedType::Sliced);
    int32_t topType = int32_t(AdvancedType::Sliced);
    // Image pixels: (left, bottom, right, top).
    TE::Vector4 border{0, 0, 0, 0};
    TE::Vector4 padding{0, 0, 0, 0};
    float pixelSize = 1.0f;
    // The texture's size; no texture: the tiled and advanced fills draw nothing.
    bool hasTexture = false;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    // The widget's height, for the sliced gradient rows.
    int32_t height = 0;
    // Texture rectangles: the whole image and the image less its border.
    TE::Rect outerUV{0, 0, 0, 0};
    TE::Rect innerUV{0, 0, 0, 0};
};

struct SpriteBuffers
{
    Tarnix::List<TE::Vector3>* verts;
    Tarnix::List<TE::Vector2>* uvs;
    Tarnix::List<TE::Color>* cols;
};

// The outer texture rectangle as (left, bottom, right, top) with the flip's edges swapped.
TE::Vector4 DrawingUVs(TE::Rect outer, int32_t flip);
// Appends the fill of the shape's type over drawing rectangle v (left, bottom, right, top) with
// texture rectangle u and colour c; a type outside the five adds nothing. positions and
// texcoords are four-point scratch arrays.
void FillSprite(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, TE::Color c, SpriteBuffers out, TE::Vector2* positions,
                TE::Vector2* texcoords);
// Cuts the quad (and its texture points) to the part a sweep of fill (0..1) about the corner
// leaves; false when nothing is left.
bool RadialCut(TE::Vector2* positions, TE::Vector2* texcoords, float fill, bool invert, int32_t corner);
// The point cut of one array by the sweep's cosine and sine.
void RadialCut(TE::Vector2* points, float cos, float sin, bool invert, int32_t corner);
} // namespace Oxbel
