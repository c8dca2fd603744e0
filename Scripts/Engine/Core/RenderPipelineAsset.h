#pragma once
// TrelmEngine.Rendering.RenderPipelineAsset: the script data asset the graphics settings name as
// the render pipeline; it creates the pipeline object. The engine asks it for default materials
// by getter name ("get_defaultMaterial" ... "get_default2DMaterial"): every getter answers null
// here, script classes register their own. Editing or disabling an asset ends the running
// pipeline. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Material;
}

namespace TrelmEngine::Rendering
{
class RenderPipeline;

class RenderPipelineAsset : public ScriptableObject
{
    TARNIX_CLASS(RenderPipelineAsset, ScriptableObject)
public:
    void Ctor() {}
    // Abstract to scripts; null here.
    virtual RenderPipeline* CreatePipeline();
    RenderPipeline* InternalCreatePipeline() { return CreatePipeline(); }
    // Each of the eighteen default-material getters.
    Material* GetNoMaterial() { return nullptr; }
    // Messages: each ends the running pipeline.
    void OnValidate();
    void OnDisable();
};

void RegisterRenderPipelineAsset(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
