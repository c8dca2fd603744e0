#pragma once
// TrelmEngine.Rendering.RenderPipelineManager: the running script render pipeline. Each frame
// that renders through a pipeline asset the engine calls DoRenderLoop_Internal, which makes the
// asset's pipeline when there is none (or the asset changed) and renders the cameras with it.
// Ending the pipeline disposes it and puts back the default lighting features. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/ScriptableRenderContext.h"

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class Camera;
}

namespace TrelmEngine::Rendering
{
class RenderPipeline;
class RenderPipelineAsset;

class RenderPipelineManager : public Tarnix::Object
{
    TARNIX_CLASS(RenderPipelineManager, Tarnix::Object)
public:
    static RenderPipeline* GetCurrentPipeline() { return s_CurrentPipeline; }
    static void SetCurrentPipeline(RenderPipeline* pipeline);

    // Nothing without a live pipeline; else it is disposed, the asset and pipeline forgotten and
    // the active lighting features made the defaults.
    static void CleanupRenderPipeline();
    // A changed asset ends the pipeline first; a null or destroyed asset makes none; a live
    // pipeline is kept.
    static void PrepareRenderPipeline(RenderPipelineAsset* asset);
    // The engine's call: prepare, then render the cameras with the pipeline when there is one.
    static void DoRenderLoop_Internal(RenderPipelineAsset* asset, Tarnix::ArrayOf<Camera*>* cameras, ScriptableRenderContext context);

    static inline RenderPipelineAsset* s_CurrentPipelineAsset = nullptr;
    static inline RenderPipeline* s_CurrentPipeline = nullptr;
};

void RegisterRenderPipelineManager(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
