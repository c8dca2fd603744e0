/*
 * Describes a camera to the grab passes, either one the caller names or the render manager's
 * current one. The second way goes through a hook that works only after InstallGrabPassHooks has
 * run, and it builds the description anew on each call.
 */
#include "Runtime/Rendering/Cameras/GrabPassCamera.h"

#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Shaders/GrabPassHooks.h"

namespace
{
    bool CurrentGrabPassCamera(GrabPassCamera& grab)
    {
        RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        // Without a render manager or a current camera the result is false and grab is left
        // untouched.
        if (camera == nullptr)
            return false;
        grab = GetGrabPassCamera(*camera);
        return true;
    }
}

GrabPassCamera GetGrabPassCamera(const Camera& camera)
{
    GrabPassCamera grab;
    grab.pixelRect = camera.GetPixelRectRounded();
    grab.colorFormat = int32_t(Camera::GetCameraTargetFormat(camera.GetHDR(), false, false));
    grab.dynamicResolution = camera.GetAllowDynamicResolution();
    return grab;
}

void InstallGrabPassHooks()
{
    GrabPassHooks hooks;
    hooks.currentCamera = &CurrentGrabPassCamera;
    SetGrabPassHooks(hooks);
}
