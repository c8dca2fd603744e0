/*
 * Holds the current script pipeline and the asset last prepared in two static references. A frame
 * enters at DoRenderLoop_Internal, which prepares and then renders; preparing cleans up when the
 * asset differs and asks the asset for a pipeline only when no undisposed one is held. Both
 * references are written through the collector's Store.
 */
#include "Scripts/Engine/Core/RenderPipelineManager.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/RenderPipeline.h"
#include "Scripts/Engine/Core/RenderPipelineAsset.h"
#include "Scripts/Engine/Core/SupportedRenderingFeatures.h"

namespace TrelmEngine::Rendering
{
void RenderPipelineManager::SetCurrentPipeline(RenderPipeline* pipeline) { Tarnix::Collector::Store(&s_CurrentPipeline, pipeline); }

void RenderPipelineManager::CleanupRenderPipeline()
{
    RenderPipeline* pipeline = s_CurrentPipeline;
    // The disposed test keeps Dispose from running twice on one pipeline. Both references then
    // stay as they are until PrepareRenderPipeline replaces them.
    if (pipeline == nullptr || pipeline->disposed)
        return;
    pipeline->Dispose();
    Tarnix::Collector::Store(&s_CurrentPipelineAsset, static_cast<RenderPipelineAsset*>(nullptr));
    SetCurrentPipeline(nullptr);
    SupportedRenderingFeatures::SetActive(SupportedRenderingFeatures::New());
}

void RenderPipelineManager::PrepareRenderPipeline(RenderPipelineAsset* asset)
{
    if (asset != s_CurrentPipelineAsset)
    {
        // Must come before the store below, because the clean-up sets s_CurrentPipelineAsset to
        // null and would wipe out the new asset.
        CleanupRenderPipeline();
        Tarnix::Collector::Store(&s_CurrentPipelineAsset, asset);
    }
    RenderPipelineAsset* current = s_CurrentPipelineAsset;
    // Engine comparison, not a pointer test: a destroyed asset still has a wrapper but must make
    // no pipeline.
    if (TrelmEngine::Object::CompareEngineObjects(current, nullptr))
        return;
    if (s_CurrentPipeline != nullptr && !s_CurrentPipeline->disposed)
        return;
    SetCurrentPipeline(current->InternalCreatePipeline());
}

void RenderPipelineManager::DoRenderLoop_Internal(RenderPipelineAsset* asset, Tarnix::ArrayOf<Camera*>* cameras, ScriptableRenderContext context)
{
    PrepareRenderPipeline(asset);
    // Read after preparing, which may have replaced it. The local stays valid for the call even if
    // Render ends the pipeline and clears the static.
    if (RenderPipeline* pipeline = s_CurrentPipeline)
        pipeline->InternalRender(context, cameras);
}

void RegisterRenderPipelineManager(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef RenderPipelineManager M;
    ClassBuilder<M>(core, "TrelmEngine.Rendering", "RenderPipelineManager", kStaticClass)
        .StaticField("s_CurrentPipelineAsset", &M::s_CurrentPipelineAsset, kPrivateStatic)
        .StaticField("<currentPipeline>k__BackingField", &M::s_CurrentPipeline, kPrivateStatic)
        .Method("get_currentPipeline", &M::GetCurrentPipeline, kAccessor)
        .Method("set_currentPipeline", &M::SetCurrentPipeline, kAccessor)
        .Method("CleanupRenderPipeline", &M::CleanupRenderPipeline, kInternal)
        .Method("PrepareRenderPipeline", &M::PrepareRenderPipeline, kInternal)
        .Method("DoRenderLoop_Internal", &M::DoRenderLoop_Internal, kInternal);
}
} // namespace TrelmEngine::Rendering
