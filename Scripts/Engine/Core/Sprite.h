#pragma once
// TrelmEngine.Sprite: the script wrapper of an engine sprite, and Sprite.Create, which makes one
// over a texture's rectangle through the engine after checking the rectangle lies inside the
// texture, and its geometry readers. Members raise NullReferenceException for a destroyed
// sprite.

#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
}

namespace TrelmEngine
{
class Texture2D;

enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};
TARNIX_ENUM(SpriteMeshType)

class Sprite : public Object
{
    TARNIX_CLASS(Sprite, Object)
public:
    // Null for a null or destroyed texture. ArgumentException when the rect's right or top edge
    // passes the texture's, or when pixelsPerUnit is 0 or less (a NaN passes).
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border,
                          bool generateFallbackPhysicsShape);
    // The shorter forms: no fallback physics shape, a zero border, the tight mesh type, no
    // extrusion, 100 pixels per unit.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border);
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType);
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude);
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit);
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot);

    Bounds GetBounds();
    // In texture pixels.
    Rect GetRect();
    // Left, bottom, right, top in pixels.
    Vector4 GetBorder();
    Texture2D* GetTexture();
    float GetPixelsPerUnit();
    Texture2D* GetAssociatedAlphaSplitTexture();
    // The pivot in pixels.
    Vector2 GetPivot();
    bool GetPacked();
    int32_t GetPackingMode();
    // All zero for a sprite packed tightly into an atlas (no rectangle of its own there).
    Rect GetTextureRect();
    Vector2 GetTextureRectOffset();

    // The internal calls behind packed, packingMode and the texture rectangle.
    int32_t GetPackedImpl();
    int32_t GetPackingModeImpl();
    Rect GetTextureRectImpl();
    Vector2 GetTextureRectOffsetImpl();
    Vector4 GetInnerUVs();
    Vector4 GetOuterUVs();
    Vector4 GetPadding();
    // New arrays of the sprite's mesh: positions (x, y), indices and first texture coordinates.
    Tarnix::ArrayOf<Vector2>* GetVertices();
    Tarnix::ArrayOf<uint16_t>* GetTriangles();
    Tarnix::ArrayOf<Vector2>* GetUV();
};

namespace Sprites
{
// TrelmEngine.Sprites.SpriteDataUtility: what the canvas UI needs of a sprite. Every method
// raises NullReferenceException for a null sprite.
class SpriteDataUtility : public Tarnix::Object
{
    TARNIX_CLASS(SpriteDataUtility, Tarnix::Object)
public:
    // Inside the border.
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    // (left + right, bottom + top) of the border.
    static Vector2 GetMinSize(Sprite* sprite);
};
} // namespace Sprites

void RegisterSprite(Tarnix::Image* coreModule);
} // namespace TrelmEngine
