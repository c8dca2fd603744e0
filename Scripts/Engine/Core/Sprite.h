#pragma once
// TrelmEngine.Sprite: the script wrapper of an engine sprite, and Sprite.Create, which makes one
// over a texture's rectangle through the engine after checking the rectangle lies inside the
// texture. The rest of the script API's members are not built yet.

#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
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
};

void RegisterSprite(Tarnix::Image* coreModule);
} // namespace TrelmEngine
