#pragma once
// TrelmEngine.SpriteRenderer: the renderer that shows one sprite with a tint colour. Members
// forward to internal calls, which raise NullReferenceException for a null or destroyed
// renderer. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Sprite;

class SpriteRenderer : public Renderer
{
    TARNIX_CLASS(SpriteRenderer, Renderer)
public:
    // Null clears the sprite.
    void SetSprite(Sprite* sprite);
    Color GetColor();
    void SetColor(Color color);
};

// Renderer's members, then SpriteRenderer.
void RegisterRenderers(Tarnix::Image* coreModule);
} // namespace TrelmEngine
