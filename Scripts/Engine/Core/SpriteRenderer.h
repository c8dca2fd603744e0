#pragma once
// TrelmEngine.SpriteRenderer: the renderer that shows one sprite with a tint colour, and
// TrelmEngine.TrailRenderer. Members forward to internal calls, which raise
// NullReferenceException for a null or destroyed renderer. Main thread.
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

// TrelmEngine.TrailRenderer: a trail's point lifetime and its start and end widths (the first
// and last keys of its width curve times the width multiplier). NullReferenceException for a
// null or destroyed trail.
class TrailRenderer : public Renderer
{
    TARNIX_CLASS(TrailRenderer, Renderer)
public:
    // Seconds.
    float GetTime();
    void SetTime(float time);
    float GetStartWidth();
    void SetStartWidth(float width);
    float GetEndWidth();
    void SetEndWidth(float width);
};

// TrelmEngine.LineRenderer: the colours at a line's two ends (the first and the last keys of its
// colour gradient, kept to 8 bits a channel). NullReferenceException for a null or destroyed line.
class LineRenderer : public Renderer
{
    TARNIX_CLASS(LineRenderer, Renderer)
public:
    void SetStartColor(Color color);
    void SetEndColor(Color color);
    // Obsolete: the start colour, then the end colour.
    void SetColors(Color start, Color end);
};

// Renderer's members, then SpriteRenderer, TrailRenderer and LineRenderer.
void RegisterRenderers(Tarnix::Image* coreModule);
} // namespace TrelmEngine
