#pragma once
// Script classes of the graphic tests, in "CanvasUITests": a concrete graphic on the current
// mesh path (or the legacy one when asked), a mesh modifier recording the vertex counts it is
// handed, a render-material modifier answering its own material, and a raycast filter with a
// fixed answer that records being asked (ScriptKitTest::Recorded); a mesh effect that moves every
// vertex (or raises), and a text with a font that records its font's texture rebuilds.
#include "Scripts/Engine/UI/BaseMeshEffect.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/MaskedGraphic.h"

#include <vector>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Font;
}

namespace CanvasUITest
{
class TestGraphic : public CanvasUI::Graphic
{
    TARNIX_CLASS(TestGraphic, CanvasUI::Graphic)
public:
    void Ctor();
};

class TestMaskedGraphic : public CanvasUI::MaskedGraphic
{
    TARNIX_CLASS(TestMaskedGraphic, CanvasUI::MaskedGraphic)
public:
    void Ctor();
    // "culled" or "shown", subscribed to a graphic's cull-state event; the first call destroys
    // the game objects listed in s_Destroy (and forgets them).
    static void RecordCull(bool cull);

    static inline std::vector<TrelmEngine::GameObject*> s_Destroy;
};

// A clip target that is no masked graphic: records "clip <valid> <x> <width>" and "cull".
class ClipTargetRecorder : public CanvasUI::CanvasBehaviour
{
    TARNIX_CLASS(ClipTargetRecorder, CanvasUI::CanvasBehaviour)
public:
    void RecalculateClipping() {}
    TrelmEngine::RectTransform* GetRectTransform();
    void Cull(TrelmEngine::Rect clipRect, bool validRect);
    void SetClipRect(TrelmEngine::Rect clipRect, bool validRect);
};

class VertexCounter : public CanvasUI::CanvasBehaviour
{
    TARNIX_CLASS(VertexCounter, CanvasUI::CanvasBehaviour)
public:
    // "mesh <vertex count>" and "helper <vertex count>".
    void ModifyMesh(TrelmEngine::Mesh* mesh);
    void ModifyMesh(CanvasUI::VertexHelper* vertices);
};

class MaterialSwap : public CanvasUI::CanvasBehaviour
{
    TARNIX_CLASS(MaterialSwap, CanvasUI::CanvasBehaviour)
public:
    TrelmEngine::Material* ModifyRenderMaterial(TrelmEngine::Material* baseMaterial);

    TrelmEngine::Material* replacement;
    // The material it was handed last.
    TrelmEngine::Material* received;
};

class HitFilter : public CanvasUI::CanvasBehaviour
{
    TARNIX_CLASS(HitFilter, CanvasUI::CanvasBehaviour)
public:
    // "filter <label>".
    bool AcceptsRaycastAt(TrelmEngine::Vector2 screenPoint, TrelmEngine::Camera* eventCamera);

    Tarnix::String* label;
    bool accept;
    // Destroyed (at once) by the filter's next call when set.
    TrelmEngine::GameObject* destroy;
};

class ShiftEffect : public CanvasUI::BaseMeshEffect
{
    TARNIX_CLASS(ShiftEffect, CanvasUI::BaseMeshEffect)
public:
    using BaseMeshEffect::ModifyMesh;
    // Adds 1 to every vertex's x; raises InvalidOperationException when asked to.
    void ModifyMesh(CanvasUI::VertexHelper* vertices) override;

    bool raise;
};

class FontUser : public Tarnix::Object
{
    TARNIX_CLASS(FontUser, Tarnix::Object)
public:
    static FontUser* New(const char* label, TrelmEngine::Font* font);
    TrelmEngine::Font* GetFont() { return font; }
    // "rebuilt <label>"; untracks the text named in untrack first when set.
    void OnFontTextureRebuilt();

    Tarnix::String* label;
    TrelmEngine::Font* font;
    FontUser* untrack;
};

void RegisterGraphicTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
