// libFuzzer target: stored camera bytes read by the plain stream reader and by the checked reader
// against the class's own tree, then repaired and queried: the repaired values hold their
// ranges (a stored NaN is kept, and the camera is then not valid to render) and every matrix and
// conversion runs on whatever was stored.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"

namespace
{
    void CheckInvariants(Camera& camera)
    {
        camera.CheckConsistency();
        if (camera.GetRenderingPath() < -1 || camera.GetRenderingPath() > 3)
            __builtin_trap();
        // The repair compares, so a stored NaN stays; such a camera never renders.
        const bool fieldOfViewIsNaN = camera.GetFieldOfView() != camera.GetFieldOfView();
        const bool nearIsNaN = camera.GetNear() != camera.GetNear();
        if (!fieldOfViewIsNaN && !(camera.GetFieldOfView() >= 1e-5f && camera.GetFieldOfView() <= 179.0f))
            __builtin_trap();
        if (!nearIsNaN && !camera.GetOrthographic() && !(camera.GetNear() >= 0.01f))
            __builtin_trap();
        const bool farIsNaN = camera.GetFar() != camera.GetFar();
        if ((nearIsNaN || farIsNaN || (fieldOfViewIsNaN && !camera.GetOrthographic())) && camera.IsValidToRender())
            __builtin_trap();
        camera.GetProjectionMatrix();
        camera.GetCullingMatrix();
        Matrix4x4f skybox;
        camera.GetSkyboxProjectionMatrix(camera.GetNear() * 0.01f, skybox);
        camera.IsValidToRender();
        camera.GetPixelRectRounded();
        camera.WorldToScreenPoint(Vector3f(1.0f, 2.0f, 3.0f));
        camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 10.0f));
        camera.CalculateFrustumSizeAtDistance(10.0f);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<Camera>(data, size, [](Camera& object) { CheckInvariants(object); });
    return 0;
}
