/*
 * Draws the lights of a deferred frame one after another into the light buffer or the camera's
 * target, each as a mesh volume or as a quad over its part of the screen. RenderDeferredLighting
 * saves the device state, runs the camera's command buffers around the lights, and draws the list
 * and then the main light. For each light RenderDeferredLight sets keywords, cookie and shadows,
 * marks the volume in the stencil buffer where that applies, and then draws the lighting pass
 * under a matching stencil test. Command buffers and shadow maps may destroy the camera, so these
 * steps report whether it is still there and the drawing stops when it is not.
 */
#include "Runtime/Rendering/Loops/DeferredLightPass.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Loops/DeferredUtils.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoopShadows.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>

namespace DeferredLightDetail
{
    const ProfilerMarker s_LightingMarker(0, "RenderDeferred.Lighting");
    const ProfilerMarker s_LightMarker(0, "RenderDeferred.Light");
    const ProfilerMarker s_PrePassLightingMarker(0, "RenderPrePass.Lighting");
    const ProfilerMarker s_PrePassLightMarker(0, "RenderPrePass.Light");
    constexpr int kKeywordStereoCubemap = 31;
    // The corner rays of a quad are taken just past the near plane: a near of 0.3 gives a depth of
    // 0.3003.
    constexpr float kQuadDepthFactor = 1.001f;
    // Height of a point light's screen rectangle, as a fraction of the viewport, above which the
    // icosphere replaces the icosahedron; exactly 0.25 still gets the icosahedron.
    constexpr float kIcosphereScreenHeight = 0.25f;

    KeptShaderMaterial s_StencilWriteMaterial;

    struct MeshSlot
    {
        const char* name;
        int32_t instanceID;
    };
    // The order must match the enum that follows, which indexes it. Ids are kept, not pointers, so
    // a mesh that was unloaded is noticed by the lookup and does not leave a dangling pointer.
    MeshSlot s_Meshes[3] = { { "icosahedron.fbx", 0 }, { "icosphere.fbx", 0 }, { "pyramid.fbx", 0 } };
    enum { kIcosahedron = 0, kIcosphere = 1, kPyramid = 2 };
    // The fallback cookie found last, shared by all lights and frames; SetLightCookie looks for it
    // again once the id no longer resolves.
    int32_t s_DefaultCookieID = 0;

    struct Properties
    {
        int32_t lightAsQuad = GetPropertyId("_LightAsQuad");
        int32_t lightPos = GetPropertyId("_LightPos");
        int32_t lightDir = GetPropertyId("_LightDir");
        int32_t lightColor = GetPropertyId("_LightColor");
        int32_t lightTextureB0 = GetPropertyId("_LightTextureB0");
        int32_t lightTexture0 = GetPropertyId("_LightTexture0");
        int32_t srcBlend = GetPropertyId("_SrcBlend");
        int32_t dstBlend = GetPropertyId("_DstBlend");
        int32_t normals = GetPropertyId("_CameraNormalsTexture");
        int32_t lastNormals = GetPropertyId("_LastCameraNormalsTexture");
        int worldToLight = BuiltinMatrixParamIndex("trelm_WorldToLight");
        int lightShadowData = BuiltinVectorParamIndex("_LightShadowData");
        int lightmapFade = BuiltinVectorParamIndex("trelm_LightmapFade");
    };

    const Properties& GetProperties()
    {
        // Built on the first call, so the name lookups happen once and not before the program has
        // begun to render.
        static const Properties properties;
        return properties;
    }

    // Null when the slot's mesh is not loaded; DrawLightShape then draws nothing.
    Mesh* MeshOf(int slot)
    {
        return static_cast<Mesh*>(Object::IDToPointer(s_Meshes[slot].instanceID));
    }

    // The two types that have a volume mesh of their own and can therefore use the stencil volume.
    bool IsLocal(const ActiveLight& light) { return light.type == kLightSpot || light.type == kLightPoint; }

    void SetGlobalTexture(ShaderPassContext& context, int32_t property, Texture* texture)
    {
        ShaderTexturePropertyName name;
        name.name = property;
        context.m_Properties.SetTextureWithDimension(name, texture);
    }

    // Null without a script mapper or without the shader; the light is then drawn with no stencil
    // volume.
    Material* StencilWriteMaterial()
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-StencilWrite") : nullptr;
        return shader != nullptr ? s_StencilWriteMaterial.For(*shader) : nullptr;
    }

    // The shadows of one light while it draws: its map (rendered now, or the table's) bound for
    // the receivers; released after the light unless the table took it.
    struct LightShadows
    {
        ForwardShadowedLight shadowed;
        bool active = false;

        ~LightShadows()
        {
            // Runs once the light has been drawn. A map that went into the persistent table has
            // ownsMap cleared and outlives the light.
            if (shadowed.ownsMap && shadowed.map != nullptr)
                GetRenderBufferManager().ReleaseTempBuffer(shadowed.map);
        }
    };

    // False when the camera went while the map rendered.
    bool SetupLightShadows(DeferredLightingSetup& setup, DeferredActiveLight& entry, int32_t shadowType, int32_t projection, ShaderPassContext& context,
                           LightShadows& shadows)
    {
        const ActiveLight& light = *entry.light;
        const SharedLightData& data = *light.light;
        Camera& camera = *setup.camera;
        // Taken while the camera certainly exists. Later the lookup's result is compared with the
        // address alone, so a destroyed camera is never read.
        const int32_t cameraID = camera.GetInstanceID();
        GfxDevice& device = GetGfxDevice();
        ForwardShadowedLight& shadowed = shadows.shadowed;
        shadowed.light = &light;
        // The camera's mono matrices are set around the map; the eyes keep theirs.
        ScopedStereoEyeMatrices eyes(device);
        // The map does not exist yet, so these are provisional with screen space off; below they
        // are set again for the finished map or cleared if there is none.
        SetShadowKeywords(context.m_Keywords, data.m_Type, shadowType, projection, false, shadowType == 2);
        device.SetViewMatrix(camera.GetWorldToCameraMatrix());
        // A map already in the table is bound as it stands, with its four matrices and cascade
        // count, and no shadow rendering takes place.
        if (entry.cached != nullptr)
        {
            shadowed.map = entry.cached->shadowMap;
            std::copy(entry.cached->worldToShadow, entry.cached->worldToShadow + 4, shadowed.receiver.worldToShadow);
            shadowed.receiver.cascadeCount = entry.cached->cascadeCount;
            shadowed.persistent = true;
        }
        else
        {
            device.BeginShadowRendering();
            shadowed.map = RenderShadowMap(*entry.job, context, 0);
            device.EndShadowRendering();
            // Must come before the next use of the camera, since rendering the map can end with
            // the camera destroyed.
            if (Object::IDToPointer(cameraID) != &camera)
                return false;
            // The map's render set its light's view up: the camera's constants come back.
            camera.SetupRenderWithCurrentMatrices(context, 0);
            shadowed.ownsMap = shadowed.map != nullptr;
            shadowed.receiver = entry.job->GetReceiverData();
            const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
            const bool cascadesTier = graphics != nullptr && graphics->GetCurrentTierSettings().useCascadedShadowMaps;
            if (shadowed.map != nullptr && data.m_Type == kLightDirectional && cascadesTier)
            {
                // The cascades collected against the camera's depth serve as the light's map: the
                // collection reads their matrices and split spheres.
                SetupShadowReceiverParams(light, shadowed, context, setup.shadowCullData);
                const float width = float(shadowed.map->GetDataWidth()), height = float(shadowed.map->GetDataHeight());
                // Size and reciprocal size: 2048 x 1024 gives (2048, 1024, 1/2048, 1/1024). A zero
                // size gives a zero reciprocal and avoids the division.
                const Vector4f textureSize(width, height, width > 0.0f ? 1.0f / width : 0.0f, height > 0.0f ? 1.0f / height : 0.0f);
                SetCascadeShadowConstants(shadowed.receiver.worldToShadow, shadowed.receiver.cascadeCount, shadowed.receiver.splitDistances,
                                          shadowed.receiver.splitSpheres, textureSize, context);
                RenderTexture* mask = RenderScreenSpaceShadowMap(camera, data, shadowed.map, shadowType, projection, context, 0);
                if (Object::IDToPointer(cameraID) != &camera)
                    return false;
                // From here on the light samples the screen-space mask and not the cascades. A
                // null mask ends in the branch without shadows below.
                shadowed.map = mask;
                shadowed.ownsMap = mask != nullptr;
                shadowed.screenSpace = true;
            }
            // Later passes of a single-pass stereo frame read the map again.
            const bool store = (projection == 1 && !(data.m_Type == kLightDirectional && !cascadesTier)) || GetShadowSinglePassStereoMode() != 0;
            // With projection 1 a spot light's map is stored on every tier, a directional one just
            // with cascades; in single-pass stereo the type does not matter. The table gets one
            // map per owning light: if an entry exists already, it stays and this light releases
            // its own map.
            if (store && shadowed.map != nullptr && FindPersistentShadowMap(camera.GetPersistentShadowMaps(), data.m_OwnerInstanceID) == nullptr)
            {
                CachedShadowMap cached;
                cached.shadowMap = shadowed.map;
                std::copy(shadowed.receiver.worldToShadow, shadowed.receiver.worldToShadow + 4, cached.worldToShadow);
                cached.cascadeCount = shadowed.receiver.cascadeCount;
                cached.shadowFlags = shadowed.screenSpace ? 1 : 0;
                AddPersistentShadowMap(camera.GetPersistentShadowMaps(), cached, data.m_OwnerInstanceID);
                // The table holds the map now, so the destructor of LightShadows must leave it
                // alone.
                shadowed.ownsMap = false;
            }
        }
        if (shadowed.map == nullptr)
        {
            // The provisional keywords have to go, or the shader would read a shadow map that
            // nobody bound.
            ClearShadowKeywords(context.m_Keywords);
        }
        else
        {
            SetupShadowReceiverParams(light, shadowed, context, setup.shadowCullData);
            SetShadowKeywords(context.m_Keywords, data.m_Type, shadowType, projection, shadowed.screenSpace, shadowType == 2);
            shadows.active = true;
        }
        // The shadow work may have left its own matrices and backface mode on the device; the
        // light's shape needs the camera's.
        device.SetProjectionMatrix(camera.GetProjectionMatrix());
        device.SetViewMatrix(camera.GetWorldToCameraMatrix());
        device.SetUserBackfaceMode(setup.userBackface);
        return true;
    }

    // False when the camera went.
    bool RenderDeferredLight(DeferredLightingSetup& setup, DeferredActiveLight& entry, int32_t qualityShadows, int32_t projection, ShaderPassContext& context)
    {
        const ActiveLight& light = *entry.light;
        const SharedLightData& data = *light.light;
        Camera& camera = *setup.camera;
        GfxDevice& device = GetGfxDevice();
        const Properties& ids = GetProperties();
        const ProfilerMarker& lightMarker = setup.lightPrePass ? s_PrePassLightMarker : s_LightMarker;
        ProfilerMarkerScope marker(lightMarker);
        device.BeginProfileEvent(lightMarker.name);

        // A quality of 1 caps soft shadows (2) at hard ones (1); none and hard pass through
        // unchanged.
        const int32_t shadowType = qualityShadows == 1 ? std::min<int32_t>(data.m_Shadows.m_Type, 1) : data.m_Shadows.m_Type;
        SetLightKeywords(data, context.m_Keywords);
        Matrix4x4f worldToLight;
        if (DeferredWorldToLight(light, worldToLight))
            device.SetBuiltinMatrix(ids.worldToLight, worldToLight);
        SetLightCookie(light, *setup.material);
        const bool asQuad = DeferredLightAsQuad(light);
        context.m_Properties.SetFloat(ids.lightAsQuad, 0, asQuad ? 1.0f : 0.0f);
        const float range = data.GetRange();
        const Vector3f position = data.m_LocalToWorld.GetPosition();
        const Vector3f forward = data.m_LocalToWorld.GetAxisZ();
        // The fourth component is 1 / range squared, 0.01 for a range of 10, and 0 when the range
        // is not positive.
        context.m_Properties.SetVector(ids.lightPos, Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0.0f), 0);
        context.m_Properties.SetVector(ids.lightDir, Vector4f(forward.x, forward.y, forward.z, 0.0f), 0);
        // The colour in the active colour space, as the forward passes get it (the final colour is
        // linear).
        context.m_Properties.SetVector(ids.lightColor, data.m_ShaderConstants.color, 0);
        SetGlobalTexture(context, ids.lightTextureB0, GetAttenuationTexture());

        // Declared at this level so that its destructor, which gives a temporary map back, runs
        // after the light has sampled it.
        LightShadows shadows;
        // The light needs a job that renders its map or a map already in the table; its own shadow
        // type is not enough.
        if (qualityShadows != 0 && shadowType != 0 && (entry.job != nullptr || entry.cached != nullptr))
        {
            if (!SetupLightShadows(setup, entry, shadowType, projection, context, shadows))
            {
                // The profile event is not scoped, so this early return has to close it by hand.
                device.EndProfileEvent();
                return false;
            }
        }
        else
        {
            // The keywords are shared by all lights of the pass, and the previous light may have
            // left its own switched on.
            ClearShadowKeywords(context.m_Keywords);
        }

        // The light buffer comes first, then the camera's target, then the back buffer. Depth is
        // chosen separately, so a given depth surface can go with any of the three.
        RenderSurfaceBase* color0 = setup.lightBuffer != nullptr ? setup.lightBuffer->GetColorSurface()
            : (setup.cameraTarget != nullptr ? setup.cameraTarget->GetColorSurface() : device.GetBackBufferColorSurface());
        RenderSurfaceBase* depth = setup.depthSurface != nullptr ? setup.depthSurface
            : (setup.cameraTarget != nullptr ? setup.cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface());
        // A shadow map's render may have bound other targets; they are bound again just when they
        // differ, which spares the other lights a switch.
        if (device.GetActiveRenderColorSurface(0) != color0 || device.GetActiveRenderDepthSurface() != depth)
            SetActiveRenderTargets(1, &color0, depth, setup.lightBuffer != nullptr ? setup.lightBuffer : setup.cameraTarget, 0, -1, 0, 0);

        // Without the stencil-write material the light falls back to one draw, and the stencil
        // state below must then not ask for the volume bit.
        Material* stencilWrite = DeferredLightUsesStencilVolume(light) ? StencilWriteMaterial() : nullptr;
        const bool stencilVolume = stencilWrite != nullptr;
        // Stencil bits of the layers this light's culling mask leaves out; zero when no layers
        // were given.
        const uint32_t excludeBits = setup.layers != nullptr ? GetLightStencilExcludeBits(light.cullingMask, *setup.layers) : 0;
        // An inverted projection turns the quad's winding round, and back-face culling could then
        // drop it, so culling is forced off for that draw.
        const bool overrideCull = setup.pass < 0 && asQuad && device.GetBuiltinState().invertProjection;
        if (overrideCull)
            device.SetForceCullMode(CullMode::Off);
        // Saved after the shadow setup, which changes the matrices itself, so the camera's values
        // are what comes back at the end.
        const Matrix4x4f savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix(), savedWorld = device.GetWorldMatrix();
        ScopedStereoEyeMatrices eyes(device);
        // The quad's vertices are viewport coordinates from 0 to 1 and need the full-screen
        // orthographic matrix; a volume mesh keeps the camera's projection.
        if (asQuad)
            LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
        // Switched off for both draws of this light and put back at the end if it was on, as the
        // keywords belong to the whole pass.
        const bool stereoCubemap = context.m_Keywords.IsEnabled(kKeywordStereoCubemap);
        context.m_Keywords.Disable(kKeywordStereoCubemap);

        // The first of two draws: it marks in the stencil the pixels whose surface lies inside the
        // volume, without touching colour or depth. The lighting draw then shades marked pixels
        // alone.
        if (stencilVolume)
        {
            SetupStencilVolumeState(device, context, excludeBits, 192);
            const int32_t channels = ApplyMaterialPass(*stencilWrite, context, 0);
            // The pass's own states are replaced by the volume's.
            SetupStencilVolumeState(device, context, excludeBits, 192);
            // A result of -1 means the pass could not be applied, so nothing may be drawn with it.
            if (channels != -1)
                DrawLightShape(device, camera, light, false);
            // The volume's state masked the colour output, which the lighting draw needs again.
            RestoreColorWrites(device);
        }

        const Vector4f& fade = setup.shadowFade;
        // The first component is the light left in full shadow: a strength of 0.8 gives 0.2, a
        // strength of 1 gives 0.
        Vector4f shadowData(1.0f - data.m_Shadows.m_Strength, fade.y, fade.z, fade.w);
        Vector4f lightmapFade = fade;
        // Just one of the two vectors carries the fade's z and w. With bake mode 0 it is the
        // lightmap fade, otherwise the shadow data; the other gets zeros, so the fade is not
        // applied twice.
        if (light.bakeMode != 0)
            shadowData.z = shadowData.w = 0.0f;
        else
            lightmapFade.z = lightmapFade.w = 0.0f;
        device.SetBuiltinVector(ids.lightShadowData, shadowData);
        device.SetBuiltinVector(ids.lightmapFade, lightmapFade);

        int pass = setup.pass;
        // A negative pass stands for pass 0 with the blend factors chosen here. They must be on
        // the material before the pass is applied, because applying it reads them.
        if (pass < 0)
        {
            setup.material->SetFloat(ids.srcBlend, setup.hdr ? 1.0f : 2.0f);
            setup.material->SetFloat(ids.dstBlend, setup.hdr ? 1.0f : 0.0f);
            pass = 0;
        }
        // Keeps the material pass from setting a stencil state of its own; the flag is restored at
        // once because the context is shared with later draws.
        const bool applyStencil = context.m_ApplyStencilState;
        context.m_ApplyStencilState = false;
        const int32_t channels = ApplyMaterialPass(*setup.material, context, pass);
        context.m_ApplyStencilState = applyStencil;

        int reference = 0;
        // Stencil, raster and depth state are set after the material pass, since applying the pass
        // sets states too and would replace them.
        const GfxStencilState stencil = DeferredLightStencilState(light, excludeBits, stencilVolume, &reference);
        device.SetStencilState(device.CreateStencilState(stencil), reference);
        GfxRasterState raster;
        GfxDepthState depthState;
        DeferredLightRasterAndDepth(light, raster, depthState);
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depthState));
        if (channels != -1)
            DrawLightShape(device, camera, light, asQuad);
        // Leaves no reference of this light behind for whatever is drawn next.
        device.SetStencilReference(0);

        if (stereoCubemap)
            context.m_Keywords.Enable(kKeywordStereoCubemap);
        device.SetProjectionMatrix(savedProjection);
        device.SetViewMatrix(savedView);
        device.SetWorldMatrix(savedWorld);
        // Unknown ends the forced cull mode and lets the raster state decide again.
        if (overrideCull)
            device.SetForceCullMode(CullMode::Unknown);
        device.EndProfileEvent();
        return true;
    }
}

// A directional light has no bounds to draw. A volume that crosses both planes has its near faces
// cut by one and its far faces by the other, so neither side of the mesh would cover all its
// pixels.
bool DeferredLightAsQuad(const ActiveLight& light)
{
    return (light.crossesNearPlane != 0 && light.crossesFarPlane != 0) || light.type == kLightDirectional;
}

// Marking needs both the near and the far faces of the volume, so a light cut by either plane is
// left out, as is one with a bake mode other than 0.
bool DeferredLightUsesStencilVolume(const ActiveLight& light)
{
    return light.bakeMode == 0 && DeferredLightDetail::IsLocal(light) && light.crossesNearPlane == 0 && light.crossesFarPlane == 0;
}

// Gives the matrix from world space to the light's cookie space. For the area types it returns
// false and leaves out untouched.
bool DeferredWorldToLight(const ActiveLight& light, Matrix4x4f& out)
{
    const SharedLightData& data = *light.light;
    switch (data.m_Type)
    {
        case kLightPoint:
            // The light's local space is enough here, because a cube cookie is looked up by
            // direction.
            out = data.m_WorldToLocal;
            return true;
        case kLightDirectional:
        {
            // With a cookie size of 10 the factor is 0.1, so local x from -5 to 5 becomes -0.5 to
            // 0.5 and, after the shift, 0 to 1. A size of zero counts as 1, which avoids the
            // division.
            const float size = data.m_CookieSize != 0.0f ? 1.0f / data.m_CookieSize : 1.0f;
            Matrix4x4f translate, scale;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            // The zero on z flattens the depth, as the cookie is the same all along the light's
            // direction.
            scale.SetScale(Vector3f(size, size, 0.0f));
            Matrix4x4f product;
            MultiplyMatrices4x4(translate, scale, product);
            MultiplyMatrices4x4(product, data.m_WorldToLocal, out);
            return true;
        }
        case kLightSpot:
        {
            Matrix4x4f translate, scale, projection;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            // Scaling by -0.5 and shifting by 0.5 maps the projected -1..1 to 1..0 once the shader
            // has divided by w, which is the cookie's 0..1 range.
            scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            // Near 0, far the range, the cotangent on x and y.
            projection.SetPerspectiveCotan(data.m_SpotCotangent, 0.0f, data.GetRange());
            Matrix4x4f product, withProjection;
            MultiplyMatrices4x4(translate, scale, product);
            MultiplyMatrices4x4(product, projection, withProjection);
            MultiplyMatrices4x4(withProjection, data.m_WorldToLocal, out);
            return true;
        }
        default:
            return false;
    }
}

GfxStencilState DeferredLightStencilState(const ActiveLight& light, uint32_t excludeBits, bool stencilVolume, int* reference)
{
    // Bake mode 1 adds a second bit to the test, so the light skips surfaces that do not carry the
    // not-lightmapped mark.
    uint32_t ref = light.bakeMode == 1 ? (kDeferredStencilCovered | kDeferredStencilNotLightmapped) : kDeferredStencilCovered;
    GfxStencilState state;
    state.enabled = true;
    // The exclude bits are read but are not part of the reference. A pixel that has one set
    // therefore fails the equal test, which keeps the light off layers outside its culling mask.
    uint32_t readMask = ref | excludeBits;
    uint32_t writeMask = 0xFF;
    uint8_t operation = 0;
    // Now the pixel must also carry the volume mark. Writes are limited to that one bit, so the
    // covered and lightmap bits survive for the next light.
    if (stencilVolume)
    {
        readMask |= kDeferredStencilVolume;
        ref |= kDeferredStencilVolume;
        writeMask = kDeferredStencilVolume;
        operation = 1;
    }
    state.readMask = uint8_t(readMask);
    state.writeMask = uint8_t(writeMask);
    state.frontCompare = state.backCompare = kCompareEqual;
    state.frontPass = state.frontFail = state.frontDepthFail = operation;
    state.backPass = state.backFail = state.backDepthFail = operation;
    if (reference != nullptr)
        *reference = int(ref);
    return state;
}

// The test for marking a volume. Without exclude bits all pixels take part; with them, a pixel
// whose whole stencil value equals the reference is left out.
GfxStencilState StencilVolumeStencilState(uint32_t referenceBits)
{
    GfxStencilState state;
    state.enabled = true;
    state.readMask = 0xFF;
    state.writeMask = uint8_t(kDeferredStencilVolume);
    state.frontCompare = state.backCompare = referenceBits == 0 ? kCompareAlways : kCompareNotEqual;
    state.frontPass = state.backPass = 0;
    state.frontFail = state.backFail = 0;
    // The mark changes just where the depth test fails. A surface inside the volume lies between
    // its near and far faces, so one of the two fails; in front of the volume both fail, and
    // behind it neither does.
    state.frontDepthFail = state.backDepthFail = 5;
    return state;
}

// Called before and again after the stencil-write pass is applied, because applying it brings in
// the pass's own states.
void SetupStencilVolumeState(GfxDevice& device, ShaderPassContext& /*context*/, uint32_t referenceBits, uint32_t baseReference)
{
    GfxBlendState blend;
    blend.separateMRTBlend = true;
    // The mark must not show in the image, so colour output is masked here and depth writes are
    // off below.
    blend.targets[0].writeMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxRasterState raster;
    // Both sides of the volume have to be rasterised, as the mark comes from comparing its near
    // and far faces with the surface.
    raster.cullMode = CullMode::Off;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kCompareLessEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetStencilState(device.CreateStencilState(StencilVolumeStencilState(referenceBits)), int(baseReference | referenceBits));
}

// A default blend state undoes the colour mask that SetupStencilVolumeState set.
void RestoreColorWrites(GfxDevice& device)
{
    GfxBlendState blend;
    device.SetBlendState(device.CreateBlendState(blend));
}

void LoadLightShapeMeshes()
{
    using namespace DeferredLightDetail;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    for (MeshSlot& slot : s_Meshes)
    {
        // Called for each lighting pass, so a mesh that is still loaded costs one lookup, and one
        // that was unloaded is fetched again.
        if (Object::IDToPointer(slot.instanceID) != nullptr)
            continue;
        // A missing mesh draws nothing for its lights, without a word each frame.
        slot.instanceID = 0;
        if (resources.GetResourceInstanceID(Mesh::GetTypeStatic(), slot.name) == 0)
            continue;
        if (Object* mesh = resources.GetResource(Mesh::GetTypeStatic(), slot.name))
            slot.instanceID = mesh->GetInstanceID();
    }
}

// The same choice DrawLightShape makes when it draws: a height of 0.3 gives the icosphere, 0.2 the
// icosahedron. The two comparisons have to stay in step.
const char* PointLightMeshName(float screenHeight)
{
    using namespace DeferredLightDetail;
    return s_Meshes[screenHeight > kIcosphereScreenHeight ? kIcosphere : kIcosahedron].name;
}

void DeferredLightRasterAndDepth(const ActiveLight& light, GfxRasterState& raster, GfxDepthState& depth)
{
    raster = GfxRasterState();
    depth.depthWrite = false;
    // The usual case: the front faces are drawn where they lie in front of the surface.
    raster.cullMode = CullMode::Back;
    depth.depthFunc = kCompareLessEqual;
    // The near plane cuts away front faces, or the camera stands inside the volume. So the back
    // faces are drawn, where they lie behind the surface. A local light that crosses the far plane
    // as well is drawn as a quad and keeps the defaults.
    if (DeferredLightDetail::IsLocal(light) && light.crossesNearPlane != 0 && light.crossesFarPlane == 0)
    {
        raster.cullMode = CullMode::Front;
        depth.depthFunc = kCompareGreater;
    }
}

// Draws the light's mesh or, for a directional light or when asQuad is set, its screen rectangle.
// The caller must have set the states and, for the quad, the orthographic matrix. The world matrix
// is changed and not restored here.
void DrawLightShape(GfxDevice& device, Camera& camera, const ActiveLight& light, bool asQuad)
{
    using namespace DeferredLightDetail;
    const SharedLightData& data = *light.light;
    const float range = data.GetRange();
    if (!asQuad && light.type == kLightPoint)
    {
        Mesh* mesh = MeshOf(light.screenRects[0].height > kIcosphereScreenHeight ? kIcosphere : kIcosahedron);
        if (mesh == nullptr)
            return;
        // A sphere looks the same from each side, so position and range are enough and the light's
        // rotation is left out.
        Matrix4x4f matrix;
        matrix.SetTranslate(data.m_LocalToWorld.GetPosition());
        matrix.Scale(Vector3f(range, range, range));
        device.SetWorldMatrix(matrix);
        DrawUtil::DrawMesh(~0u, *mesh, 0, nullptr);
        return;
    }
    if (!asQuad && light.type == kLightSpot)
    {
        Mesh* mesh = MeshOf(kPyramid);
        if (mesh == nullptr)
            return;
        // Dividing by the cotangent multiplies by the tangent of half the angle: a range of 10
        // gives a side scale of about 2.68 at 30 degrees and 10 at 90. A zero cotangent falls back
        // to the range.
        const float side = data.m_SpotCotangent != 0.0f ? range / data.m_SpotCotangent : range;
        Matrix4x4f matrix = data.m_LocalToWorld;
        // Scaled in the light's own axes, so the pyramid keeps its direction and stretches along z
        // to the full range.
        matrix.Scale(Vector3f(side, side, range));
        device.SetWorldMatrix(matrix);
        DrawUtil::DrawMesh(~0u, *mesh, 0, nullptr);
        return;
    }
    DrawFullScreenQuad(device, camera, light.screenRects[0], kQuadDepthFactor * camera.GetNear());
}

// Draws rect, given in viewport coordinates, as one quad. The depth decides how far out the world
// points of the corners are taken and does not move the vertices, whose z stays 0.
void DrawFullScreenQuad(GfxDevice& device, Camera& camera, const Rectf& rect, float depth)
{
    // Read as pairs, the arrays go round the rectangle in order: (x, y), then up, across and down
    // again. A quad needs its corners in that order or its sides would cross.
    const float xs[4] = { rect.x, rect.x, rect.x + rect.width, rect.x + rect.width };
    const float ys[4] = { rect.y, rect.y + rect.height, rect.y + rect.height, rect.y };
    // The corners' texture coordinates are the world points the eye sees there at the depth.
    auto drawQuad = [&](int eye) {
        Vector3f world[4];
        for (int i = 0; i < 4; ++i)
            world[i] = camera.ViewportToWorldPoint(Vector3f(xs[i], ys[i], depth), eye);
        device.ImmediateBegin(kPrimitiveQuads, ~0u);
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateTexCoord(0, world[i].x, world[i].y, world[i].z);
            device.ImmediateVertex(xs[i], ys[i], 0.0f);
        }
        device.ImmediateEnd();
    };
    if (device.GetStereoMode() == 0)
    {
        drawQuad(Camera::kMono);
        return;
    }
    // Both eyes in one pass: each eye's quad into that eye alone, under the 0..1 box, with the
    // rays of that eye.
    const int eyeMask = device.GetStereoState();
    // The per-eye matrices and the eye mask are changed for this quad alone, so both are kept and
    // put back after the loop.
    device.PushStereoMatrices();
    Matrix4x4f box;
    box.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    for (int eye = 0; eye < 2; ++eye)
    {
        // The mask has one bit per eye: 1 for eye 0 and 2 for eye 1.
        device.SetStereoTargetEye(1 << eye);
        device.SetStereoMatrix(eye, kStereoMatrixProjection, box);
        device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
        drawQuad(eye);
    }
    device.SetStereoTargetEye(eyeMask);
    device.PopStereoMatrices();
}

// Binds the light's cookie or, without one, the fallback from the render settings, so the material
// does not keep the previous light's cookie.
void SetLightCookie(const ActiveLight& light, Material& material)
{
    using namespace DeferredLightDetail;
    // The flag is not enough, because the texture it stands for may be gone by now; the pointer is
    // checked as well.
    Texture* cookie = light.hasCookie != 0 ? light.light->m_Cookie.Get() : nullptr;
    if (cookie == nullptr)
    {
        Texture* fallback = static_cast<Texture*>(Object::IDToPointer(s_DefaultCookieID));
        // When the settings have no cookie either, the id becomes 0 and the next light asks again.
        if (fallback == nullptr)
        {
            const RenderSettings* settings = GetRenderSettings();
            fallback = settings != nullptr ? settings->GetSpotCookie() : nullptr;
            s_DefaultCookieID = fallback != nullptr ? fallback->GetInstanceID() : 0;
        }
        cookie = fallback;
    }
    material.SetTexture(GetProperties().lightTexture0, cookie);
}

void RenderDeferredLighting(DeferredLightingSetup& setup, DeferredActiveLights& lights, ShaderPassContext& context)
{
    using namespace DeferredLightDetail;
    // Leaves before any state is changed, so there is nothing to restore.
    if (setup.camera == nullptr || setup.material == nullptr)
        return;
    const ProfilerMarker& lightingMarker = setup.lightPrePass ? s_PrePassLightingMarker : s_LightingMarker;
    ProfilerMarkerScope marker(lightingMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(lightingMarker.name);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings shadows count as switched off.
    const int32_t qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const int32_t projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    LoadLightShapeMeshes();
    const Properties& ids = GetProperties();
    if (setup.normals != nullptr)
    {
        SetGlobalTexture(context, ids.normals, setup.normals);
        SetGlobalTexture(context, ids.lastNormals, setup.normals);
    }
    // The lighting is written without the sRGB conversion; the caller's setting comes back at the
    // end.
    const bool savedSRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    device.SetUserBackfaceMode(setup.userBackface);
    GfxStencilState noStencil;
    // The command buffers before the lighting start without a stencil test; each light then sets
    // its own.
    device.SetStencilState(device.CreateStencilState(noStencil), 0);
    const Matrix4x4f savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix(), savedWorld = device.GetWorldMatrix();
    ScopedStereoEyeMatrices eyes(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    Camera& camera = *setup.camera;
    // Kept for the same reason as in the shadow setup: after the command buffers the reference may
    // no longer be read until the id has been looked up.
    const int32_t cameraID = camera.GetInstanceID();
    camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventBeforeLighting, ~0u, context, nullptr);
    bool alive = Object::IDToPointer(cameraID) == &camera;
    // The flag is tested before each light, so the first one that finds the camera gone ends the
    // loop and no later light reads it.
    for (size_t i = 0; alive && i < lights.lights.size(); ++i)
        alive = RenderDeferredLight(setup, lights.lights[i], qualityShadows, projection, context);
    // The main light is kept apart from the list and drawn after it.
    if (alive && lights.hasMain && lights.main.light != nullptr)
        alive = RenderDeferredLight(setup, lights.main, qualityShadows, projection, context);
    // From here the clean-up runs even when the camera is gone, since it uses the device, the
    // context and saved copies alone.
    ClearShadowKeywords(context.m_Keywords);
    device.SetStencilState(device.CreateStencilState(noStencil), 0);
    // The events belong to the camera, so they may run just while it exists.
    if (alive)
        camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventAfterLighting, ~0u, context, nullptr);
    // Restored from the copies taken before the command buffers ran, not from the camera, which
    // may have been destroyed.
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetSRGBWrite(savedSRGB);
    device.EndProfileEvent();
}
