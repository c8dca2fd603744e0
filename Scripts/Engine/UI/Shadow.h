#pragma once
// Mesh effects that copy a graphic's geometry behind it: Shadow one copy moved by the effect
// distance and recoloured, Outline four, one along each diagonal. The source vertices stay, drawn
// last. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"
#include "Scripts/Engine/UI/BaseMeshEffect.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class Shadow : public BaseMeshEffect
{
    TARNIX_CLASS(Shadow, BaseMeshEffect)
public:
    using VertexList = Tarnix::List<TrelmEngine::UIVertex>;

    void Ctor();

    TrelmEngine::Color GetEffectColor() { return m_EffectColor; }
    // Always marks the graphic's vertices dirty.
    void SetEffectColor(TrelmEngine::Color value);
    TrelmEngine::Vector2 GetEffectDistance() { return m_EffectDistance; }
    // Each component kept within -600..600; a value near the current one changes nothing.
    void SetEffectDistance(TrelmEngine::Vector2 value);
    bool GetUseGraphicAlpha() { return m_UseGraphicAlpha; }
    void SetUseGraphicAlpha(bool value);

    // Vertices start..end-1 are appended unchanged, and their slots become the copies moved by
    // (x, y) in the colour (its alpha scaled by each source vertex's when useGraphicAlpha).
    void ApplyShadow(VertexList* vertices, TrelmEngine::Color32 color, int32_t start, int32_t end, float x, float y);
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(VertexHelper* vertices) override;

    static constexpr float kMaxEffectDistance = 600.0f;

    TrelmEngine::Color m_EffectColor;
    TrelmEngine::Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;

protected:
    void MarkGraphicVerticesDirty();
};

class Outline : public Shadow
{
    TARNIX_CLASS(Outline, Shadow)
public:
    void ModifyMesh(VertexHelper* vertices) override;
};

void RegisterShadow(Tarnix::Image* image);
} // namespace CanvasUI
