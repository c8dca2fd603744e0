// The frame's pass over a camera list: stacks of consecutive cameras that share a target,
// each camera culled and rendered inside its stack; additions and removals made meanwhile
// wait until the pass ends.
#include "Runtime/Rendering/Cameras/RenderManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace RenderManagerRenderDetail
{
    const ProfilerMarker s_CameraRenderMarker(0, "Camera.Render", 8);

    // The pointer is tested before GetGameObject() is used, so a camera without a game object
    // counts as disabled.
    bool CameraEnabled(const Camera& camera)
    {
        return camera.GetEnabled() && camera.GetGameObjectPtr() != nullptr && camera.GetGameObject().IsActive();
    }
}

void RenderManager::RenderOffscreenCameras()
{
    // Once a frame, before any camera asks: cameras that stopped rendering drop their LOD data.
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
        lods->GarbageCollectCameraLODData();
    RenderCameraList(m_OffScreenCameras, true, nullptr, nullptr);
}

void RenderManager::RenderCameras(int displayIndex, CameraRenderCallback* preImageEffects, CameraRenderCallback* postImageEffects)
{
    // Indices 0 and -1 both render the on-screen list; index 1, for example, renders nothing.
    if ((displayIndex != 0 && displayIndex != -1) || !PlatformIsDisplayActive(0))
        return;
    RenderCameraList(m_Cameras, false, preImageEffects, postImageEffects);
}

void RenderManager::RenderCameraList(const CameraContainer& list, bool offscreen, CameraRenderCallback* preImageEffects, CameraRenderCallback* postImageEffects)
{
    using namespace RenderManagerRenderDetail;
    // From here until the flag is cleared, AddCamera and RemoveCamera only queue, so the list
    // stays as it was when the stacks were built from it.
    m_InsideRenderOrCull = true;
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    // Entries that no longer resolve are copied as null. The script pipeline branch filters them
    // out; the other branch hands them to BuildStacks.
    for (const PPtr<Camera>& entry : list)
        cameras.push_back(entry.Get());
    if (IsScriptableRenderPipelineActive())
    {
        // The script pipeline renders the enabled cameras itself.
        dynamic_array<Camera*> enabled(kMemTempAlloc);
        for (Camera* camera : cameras)
            if (camera != nullptr && CameraEnabled(*camera))
                enabled.push_back(camera);
        ScriptableRenderContext* context = TRELM_NEW(ScriptableRenderContext, kMemTempAlloc)();
        context->InvokeRenderPipeline(enabled, nullptr, nullptr);
        TRELM_DELETE(context, kMemTempAlloc);
        // This early exit has to end the pass itself, and the flag goes first because the replay
        // would otherwise queue its entries again.
        m_InsideRenderOrCull = false;
        AddRemovePendingCameras();
        return;
    }
    const std::vector<CameraStack> stacks = CameraStack::BuildStacks(cameras);
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        CameraStackRenderingState state;
        // The state is a local of this iteration, so the pointer is valid while the stack renders
        // and is nulled below before the object goes out of scope.
        m_CurrentStackState = &state;
        state.BeginStack(stacks[s], s == 0);
        for (int32_t id : stacks[s].cameras)
        {
            // Looked up by ID just before use, since an earlier camera's rendering may have
            // destroyed this one after the stacks were built.
            Camera* camera = PPtr<Camera>(id).Get();
            // Off screen, the state is told of the camera even when the check below skips it; an
            // on-screen camera reaches the state once it has passed that check.
            if (offscreen)
                state.SetCurrentCamera(camera);
            if (camera == nullptr || !CameraEnabled(*camera))
                continue;
            ProfilerMarkerScope marker(s_CameraRenderMarker);
            GfxDevice& device = GetGfxDevice();
            device.BeginProfileEvent(s_CameraRenderMarker.name);
            GetRendererScene().ApplyPendingAndReloadIfDirty();
            state.SetCurrentCamera(camera);
            m_CurrentCamera = id;
            // An off-screen camera takes the plain cull-and-render path even if stereo is enabled
            // on it.
            if (!offscreen && camera->GetStereoEnabled())
            {
                // Rendered per eye while the device renders; not at all otherwise.
                static const CameraDefaultPerformEyeRenderFunction s_PerformEye;
                const IVRDevice* vr = GetIVRDevice();
                if (vr != nullptr && vr->IsActive())
                    camera->StereoRender(kRenderFlagSetupRenderTarget, 0, &s_PerformEye);
            }
            else
            {
                CullResults results;
                camera->Cull(results);
                // Culling may have destroyed or disabled the camera. The ID is resolved again and
                // compared first, so CameraEnabled does not touch a dead object; on failure the
                // render is skipped but the cleanup below still runs.
                if (PPtr<Camera>(id).Get() == camera && CameraEnabled(*camera))
                {
                    camera->UpdateVelocity();
                    camera->Render(results, GetDefaultPassContext(), nullptr, kRenderFlagSetupRenderTarget, GetDefaultPerformRenderFunction(),
                                   offscreen ? nullptr : preImageEffects, offscreen ? nullptr : postImageEffects);
                }
            }
            // Uses the ID instead of the pointer, because the camera may be gone by now.
            if (IntermediateRendererManager* own = IntermediateRendererManager::GetPtr())
                own->ClearCameraRenderers(id, 0);
            GetRendererScene().ApplyPendingAddRemove();
            // Pairs with BeginProfileEvent above; the skip for disabled cameras comes before the
            // begin, so the events stay balanced.
            device.EndProfileEvent();
        }
        state.EndStack();
        state.ReleaseTemporaries();
        m_CurrentStackState = nullptr;
    }
    // Cleared before the replay so that the queued changes take effect. m_CurrentCamera is not
    // reset: it still names the last camera rendered, unless the replay removes that camera.
    m_InsideRenderOrCull = false;
    AddRemovePendingCameras();
}
