#pragma once
// TrelmEngine.Sprite: the script wrapper of an engine sprite, and Sprite.Create, which makes one
// over a texture's rectangle through the engine. The rest of the script API's members are not
// built yet.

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
    // Pixels per unit 0 or less keeps 100.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border,
                          bool generateFallbackPhysicsShape);
};

void RegisterSprite(Tarnix::Image* coreModule);
} // namespace TrelmEngine
