/*
 * Walks the manager's canvas list to place camera canvases, emit camera and world canvases into
 * cameras, and draw overlays for one display. The passes share one shader property, the GUI depth
 * test mode, which keeps its value until it is set again; each emission and each display
 * preparation therefore sets it before anything is drawn. Where a log receiver or a camera
 * callback can run in the middle of a loop, the loop works from instance IDs and looks each object
 * up at its turn.
 */
#include "Modules/UI/CanvasOverlayPass.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <vector>

#define TRELM_LOG_SOURCE "Modules/UI/CanvasManager"

namespace
{
    ProfilerMarker s_RenderOverlaysMarker(0, "TGUI.Rendering.RenderOverlays");

    constexpr uint32_t kClearStencil = 4;
    constexpr float kDepthTestAlways = 8;
    constexpr float kDepthTestLessEqual = 4;

    void SetGUIZTestMode(float mode)
    {
        // The property name is resolved on the first call and kept for later ones. Without a
        // default pass context the mode is silently not set.
        static FastPropertyName name;
        if (!name.IsValid())
            name.Init("trelm_GUIZTestMode");
        if (ShaderPassContext* context = GetDefaultPassContextIfAny())
            context->m_Properties.SetFloat(name.index, 0, mode);
    }

    void PrepareDisplay(GfxDevice& device, int displayIndex)
    {
        // The flag selects the stencil alone, so what the cameras drew on the display stays under
        // the overlays.
        device.Clear(kClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        int width = 0, height = 0;
        UI::GetCanvasDisplaySize(displayIndex, width, height);
        device.SetViewport(RectInt{ 0, 0, width, height });
        const int screenParams = BuiltinVectorParamIndex("_ScreenParams");
        const float w = float(width), h = float(height);
        // The last two components are one plus the size of a pixel: 640 by 480 gives 640, 480,
        // 1.0015625 and about 1.00208.
        device.SetBuiltinVector(screenParams, Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h));
        SetGUIZTestMode(kDepthTestAlways);
    }

    // Each listed world canvas into the camera; a camera canvas only into its own camera.
    void EmitListedCanvases(UI::CanvasManager& manager, Camera& camera, uint16_t& counter, bool force)
    {
        // The list is walked directly, so nothing called from here may add or remove a listed
        // canvas. The counter is a reference, so the value one camera leaves is where the next
        // camera of the same pass continues.
        for (UI::Canvas* canvas : manager.GetCanvases())
        {
            const UI::CanvasRenderMode mode = canvas->GetRenderMode();
            if (mode == UI::kWorldSpace || (mode == UI::kScreenSpaceCamera && canvas->GetRootWorldCamera() == &camera))
                canvas->EmitWorldCanvas(&camera, counter, force);
        }
    }

    bool OnDisplay(const Camera& camera, int displayIndex)
    {
        return displayIndex < 0 || camera.GetTargetDisplay() == displayIndex;
    }

    void WarnOnceInVR(UI::CanvasManager& manager, UI::Canvas& canvas)
    {
        const IVRDevice* vr = GetIVRDevice();
        if (vr == nullptr || !vr->IsActive() || manager.IsVRWarningGiven())
            return;
        const GameObject& gameObject = canvas.GetGameObject();
        const char* name = gameObject.GetName();
        // An unnamed object gets its own wording instead of empty quotes. The two messages carry
        // different line values, 935 and 939, and the overlay pass test checks the first along
        // with the mode 0x402.
        if (name != nullptr && name[0] != '\0')
            TRELM_LOG_MODE(0x402, 935, gameObject.GetInstanceID(),
                           "A Canvas named \"%s\" with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will continue to incur a rendering cost, but will not be visible while in VR. Is this intentional?",
                           name);
        else
            TRELM_LOG_MODE(0x402, 939, gameObject.GetInstanceID(), "%s",
                           "A Canvas with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will continue to incur a rendering cost, but will not be visible while in VR. Is this intentional?");
        manager.SetVRWarningGiven();
    }
}

namespace UI
{
    void GetCanvasDisplaySize(int displayIndex, int& width, int& height)
    {
        // Index 0 and negative indices go straight to the screen size, as does an index at or past
        // the display count or a failed size query. With two displays, index 1 uses its own size;
        // with one display, index 1 uses the screen's.
        if (displayIndex >= 1 && uint64_t(displayIndex) < PlatformDisplayCount() && PlatformDisplayRenderingSize(displayIndex, width, height))
            return;
        width = GetScreenManager().GetWidth();
        height = GetScreenManager().GetHeight();
    }

    void AlignCameraCanvases(CanvasManager& manager)
    {
        // A copy is walked so that AlignWithCamera may change the manager's list. Membership is
        // tested by address before the render mode is read, so a canvas that has left the list is
        // skipped without a call on it.
        const std::vector<Canvas*> canvases = manager.GetCanvases();
        for (Canvas* canvas : canvases)
            if (manager.IndexOfCanvas(*canvas) < manager.GetCanvases().size() && canvas->GetRenderMode() == kScreenSpaceCamera)
                canvas->AlignWithCamera();
    }

    void RenderOverlays(CanvasManager& manager, int displayIndex)
    {
        if (!IsGfxDeviceValid())
            return;
        GfxDevice& device = GetGfxDevice();
        ProfilerMarkerScope marker(s_RenderOverlaysMarker);
        // This event is closed after the loop, so a return added in between would leave it open.
        device.BeginProfileEvent("TGUI.Rendering.RenderOverlays");
        bool prepared = false;
        // The warning's log receivers may reach anything: the canvases by ID.
        std::vector<int32_t> canvases;
        for (Canvas* canvas : manager.GetCanvases())
            canvases.push_back(canvas->GetInstanceID());
        for (int32_t id : canvases)
        {
            Canvas* canvas = static_cast<Canvas*>(Object::IDToPointer(id));
            // The display has to match exactly here; -1 does not stand for every display as it
            // does in OnDisplay.
            if (canvas == nullptr || manager.IndexOfCanvas(*canvas) >= manager.GetCanvases().size() || canvas->GetTargetDisplay() != displayIndex ||
                canvas->GetRenderMode() != kScreenSpaceOverlay)
                continue;
            // Preparation waits for the first canvas that passes the checks and then happens once,
            // since another stencil clear would wipe what earlier overlays wrote there.
            if (!prepared)
            {
                PrepareDisplay(device, displayIndex);
                prepared = true;
            }
            WarnOnceInVR(manager, *canvas);
            // The warning may have led a log receiver to destroy this canvas, so it is drawn only
            // if its ID still leads to the same object.
            if (Object::IDToPointer(id) == canvas)
                canvas->RenderOverlay();
        }
        device.EndProfileEvent();
    }

    void EmitCanvasesForCameras(CanvasManager& manager, int flags, int displayIndex)
    {
        SetGUIZTestMode(kDepthTestLessEqual);
        const RenderManager& cameras = GetRenderManager();
        uint16_t counter = 0;
        // Off-screen cameras come first. With flags 3 both lists receive canvases, and the
        // callbacks below then run for the off-screen cameras.
        const RenderManager::CameraContainer* lists[2] = { (flags & 2) != 0 ? &cameras.GetOffscreenCameras() : nullptr,
                                                            (flags & 1) != 0 ? &cameras.GetOnscreenCameras() : nullptr };
        for (const RenderManager::CameraContainer* list : lists)
            if (list != nullptr)
                for (const PPtr<Camera>& reference : *list)
                    if (Camera* camera = reference.Get(); camera != nullptr && OnDisplay(*camera, displayIndex))
                        EmitListedCanvases(manager, *camera, counter, false);
        // The callbacks may change anything: the cameras by ID.
        std::vector<int32_t> called;
        for (const PPtr<Camera>& reference : flags == 1 ? cameras.GetOnscreenCameras() : cameras.GetOffscreenCameras())
            called.push_back(reference.GetInstanceID());
        for (int32_t id : called)
            if (Camera* camera = PPtr<Camera>(id).Get(); camera != nullptr && OnDisplay(*camera, displayIndex))
                if (UI::GetCanvasManagerPtr() == &manager)
                    manager.GetCameraCallbacks().Invoke(camera, camera);
    }

    void EmitCanvasesForCamera(CanvasManager& manager, Camera& camera)
    {
        // An overlay pass may have left the mode at 8, which would let canvases drawn in this
        // camera ignore the scene's depth.
        SetGUIZTestMode(kDepthTestLessEqual);
        uint16_t counter = 0;
        EmitListedCanvases(manager, camera, counter, true);
        manager.GetCameraCallbacks().Invoke(&camera, &camera);
    }
}
