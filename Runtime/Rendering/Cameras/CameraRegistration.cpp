/*
 * Registers the rendering classes with the type system and connects lower-level modules to the
 * camera code through function pointers. The small hook functions look up the current camera, the
 * screen or the quality level when they are called, so a hook can be installed before those
 * objects exist. RegisterCameraTypes fills the hook structures and hands them to their owners;
 * from then on, control enters here from render textures, dynamic scaling, sprites and quality
 * changes.
 */
#include "Runtime/Rendering/Cameras/CameraRegistration.h"

#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"

#include "Runtime/Rendering/Cameras/GrabPassCamera.h"

#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Environment/FlareLayer.h"
#include "Runtime/Rendering/Cameras/ImageEffectBehaviours.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/RenderNodes/LineRendererNodes.h"
#include "Runtime/Rendering/RenderNodes/MeshRendererNodes.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/GUIElement.h"
#include "Runtime/Rendering/Cameras/GUILayer.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/GfxDevice/DynamicScaleHooks.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"

namespace CameraRegistrationHooks
{
    // Returns false and leaves rect untouched when there is no render manager or no current
    // camera, so the caller must test the result before reading it.
    bool CurrentCameraPixelRect(RectInt& rect)
    {
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        rect = camera->GetPixelRectRounded();
        return true;
    }

    // Succeeds only while the current camera renders in stereo; otherwise the viewport is left
    // unwritten.
    bool CurrentStereoCameraViewport(const RenderTexture* texture, int width, int height, RectInt& viewport)
    {
        RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr || !camera->GetStereoEnabled())
            return false;
        const Rectf r = camera->GetNormalizedViewportRect(texture, true);
        // The normalized rectangle is scaled to the target before rounding: x 0.5 and width 0.5 on
        // a target 1000 wide give x 500 and width 500.
        viewport = RoundRectToRectInt(Rectf(r.x * float(width), r.y * float(height), r.width * float(width), r.height * float(height)));
        return true;
    }

    void ScreenSize(int& width, int& height)
    {
        width = GetScreenManager().GetWidth();
        height = GetScreenManager().GetHeight();
    }

    int QualityVSyncCount()
    {
        const QualitySettings* settings = GetQualitySettingsPtr();
        // GetCurrent is reached only with an index inside the level list. Missing settings, a
        // negative index or an empty list all report a count of 0.
        if (settings == nullptr || settings->GetCurrentIndex() < 0 || size_t(settings->GetCurrentIndex()) >= settings->GetLevels().size())
            return 0;
        return settings->GetCurrent().vSyncCount;
    }
}

void RegisterCameraTypes()
{
    Camera::RegisterClass("Core");
    GraphicsSettings::RegisterClass("Core");
    Light::RegisterClass("Core");
    GUIElement::RegisterClass("Core");
    GUILayer::RegisterClass("Core");
    FlareLayer::RegisterClass("Core");
    LightmapSettings::RegisterClass("Core");
    LightProbes::RegisterClass("Core");
    QualitySettings::RegisterClass("Core");
    DynamicScaleHooks scaleHooks;
    scaleHooks.qualityVSyncCount = &CameraRegistrationHooks::QualityVSyncCount;
    // The pointer is set on the local structure first, since the hooks are handed over as a whole.
    SetDynamicScaleHooks(scaleHooks);
    ReflectionProbe::RegisterClass("Core");
    RenderSettings::RegisterClass("Core");
    ShaderVariantCollection::RegisterClass("Core");
    RenderTexture::RegisterClass("Core");
    CustomRenderTexture::RegisterClass("Core");
    // Render textures sit below the cameras: temporaries of relative size and the back
    // buffer's viewport ask through these.
    RenderTextureCameraHooks hooks;
    hooks.currentCameraPixelRect = &CameraRegistrationHooks::CurrentCameraPixelRect;
    hooks.currentStereoCameraViewport = &CameraRegistrationHooks::CurrentStereoCameraViewport;
    hooks.screenSize = &CameraRegistrationHooks::ScreenSize;
    // All three pointers are filled before this call; a new hook has to be assigned above it to be
    // part of what is installed.
    SetRenderTextureCameraHooks(hooks);
    InstallGrabPassHooks();
    InstallImageEffectBehaviourHooks();
    RegisterMeshRendererNodeFills();
    // The settings are looked up at each call instead of being captured now, so a later change of
    // the default material is seen. Without settings the result is null.
    SpriteRenderer::SetDefaultMaterialFunction([]() -> Material* {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        return settings != nullptr ? settings->GetDefaultSpriteMaterial(0) : nullptr;
    });
    RegisterLineRendererCallbacks();
    // The quality level's LOD bias and first LOD reach the LOD group manager when applied.
    QualitySettingsAppliers appliers = GetQualitySettingsAppliers();
    // The appliers were read into a local copy first, so entries not replaced here keep their
    // current functions.
    appliers.setLODBias = [](float bias) {
        // A level applied while no LOD group manager exists is dropped here, not stored for later.
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->SetLODBias(bias);
    };
    appliers.setMaximumLODLevel = [](int level) {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->SetMaximumLODLevel(level);
    };
    appliers.setSkinWeights = &SkinnedMeshRenderer::SetQualityLevelBones;
    // The edits above touch only the local copy and take effect with this call.
    SetQualitySettingsAppliers(appliers);
}
