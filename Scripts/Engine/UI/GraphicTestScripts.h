#pragma once
// Script classes of the graphic tests, in "CanvasUITests": a concrete graphic on the current
// mesh path (or the legacy one when asked), a mesh modifier recording the vertex counts it is
// handed, a render-material modifier answering its own material, and a raycast filter with a
// fixed answer that records being asked (ScriptKitTest::Recorded).
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/Graphic.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace CanvasUITest
{
class TestGraphic : public CanvasUI::Graphic
{
    TARNIX_CLASS(TestGraphic, CanvasUI::Graphic)
public:
    void Ctor();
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
};

void RegisterGraphicTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
