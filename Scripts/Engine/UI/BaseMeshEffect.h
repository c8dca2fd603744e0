#pragma once
// BaseMeshEffect: the base of components that edit the geometry their object's graphic
// generates (outline, shadow and the like). Enabling, disabling or animating one marks the
// graphic's vertices dirty; the obsolete mesh form runs the effect over a builder made from the
// mesh and writes it back. BaseVertexEffect is the older base, kept for old data. Main thread.
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Mesh;
}

namespace CanvasUI
{
class Graphic;
class VertexHelper;

class BaseMeshEffect : public CanvasBehaviour
{
    TARNIX_CLASS(BaseMeshEffect, CanvasBehaviour)
public:
    // The graphic on the same object, looked up again while the cached one is gone.
    Graphic* GetGraphic();
    // The builder is released also when the effect raises.
    virtual void ModifyMesh(TrelmEngine::Mesh* mesh);
    // Abstract for scripts; every effect overrides it.
    virtual void ModifyMesh(VertexHelper*) {}

    void OnEnable() override { MarkGraphicDirty(); }
    void OnDisable() override { MarkGraphicDirty(); }
    void OnDidApplyAnimationProperties() override { MarkGraphicDirty(); }

    Graphic* m_Graphic;

private:
    void MarkGraphicDirty();
};

class BaseVertexEffect : public Tarnix::Object
{
    TARNIX_CLASS(BaseVertexEffect, Tarnix::Object)
};

void RegisterBaseMeshEffect(Tarnix::Image* image);
} // namespace CanvasUI
