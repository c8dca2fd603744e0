/*
 * Builds a screen-sized reflection texture for a deferred camera and then blends it into the light
 * buffer. RenderDeferredReflections draws the default reflection as a full-screen quad, then the
 * probes one after another in ReflectionProbeDrawOrder, each as a quad or a cube depending on how
 * ClassifyReflectionProbeBox places it against the clip planes. The stencil the G-buffer left
 * keeps these draws to covered pixels, so the depth surface has to arrive with its stencil intact.
 * The texture it returns is the input of RenderReflectionsToEmission, which therefore runs second.
 * Device matrices, blend factors and the context's stencil flag are shared state that the steps
 * set and put back around one another.
 */
#include "Runtime/Rendering/Loops/DeferredReflections.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Loops/DeferredLightPass.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Loops/DeferredUtils.h"
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DeferredReflectionsDetail
{
    const ProfilerMarker s_ReflectionsMarker(0, "RenderDeferred.Reflections");
    const ProfilerMarker s_DefaultMarker(0, "RenderDeferred.DefaultReflection");
    const ProfilerMarker s_QuadMarker(0, "RenderDeferred.ReflProbeQuad");
    const ProfilerMarker s_EmissionMarker(0, "RenderDeferred.ReflectionsToEmissive");
    constexpr int32_t kCubeDimension = 4;
    constexpr uint32_t kClearColor = 1;

    KeptShaderMaterial s_Material;
    int32_t s_CubeMeshID = 0;

    // Indices and property ids looked up once. The texture index starts at -1 and the constructor
    // passes it to the lookup to be filled; SetSpecCube skips the texture while it is negative.
    struct Names
    {
        int texture = -1;
        int hdr = BuiltinVectorParamIndex("trelm_SpecCube0_HDR");
        int boxMin = BuiltinVectorParamIndex("trelm_SpecCube0_BoxMin");
        int boxMax = BuiltinVectorParamIndex("trelm_SpecCube0_BoxMax");
        int position0 = BuiltinVectorParamIndex("trelm_SpecCube0_ProbePosition");
        int position1 = BuiltinVectorParamIndex("trelm_SpecCube1_ProbePosition");
        int sh = BuiltinVectorParamIndex("trelm_SHAr");
        int32_t lightAsQuad = GetPropertyId("_LightAsQuad");
        int32_t srcBlend = GetPropertyId("_SrcBlend");
        int32_t dstBlend = GetPropertyId("_DstBlend");
        int32_t reflections = GetPropertyId("_CameraReflectionsTexture");

        Names() { FindBuiltinTextureParam("trelm_SpecCube0", &texture); }
    };

    // Built on the first call rather than at program start, so the lookups run once rendering is
    // under way.
    const Names& GetNames()
    {
        static const Names names;
        return names;
    }

    // Passes of the active subshader, or 0 when there is no shader, no implementation or no valid
    // active index. RenderReflectionsToEmission needs at least 2 because it draws with pass 1.
    size_t PassCount(const Material& material)
    {
        const Shader* shader = material.GetShader();
        const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
        if (impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
            return 0;
        return impl->subShaders[size_t(active)]->passes.size();
    }

    // The mesh is remembered by instance ID, not by pointer: if it has been destroyed the ID
    // resolves to null and the mesh is fetched again instead of a dangling pointer being used.
    // Returns null when the resource is not there, and callers must check for that.
    Mesh* CubeMesh()
    {
        if (Object* mesh = Object::IDToPointer(s_CubeMeshID))
            return static_cast<Mesh*>(mesh);
        s_CubeMeshID = 0;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        if (resources.GetResourceInstanceID(Mesh::GetTypeStatic(), "Cube.fbx") == 0)
            return nullptr;
        Object* mesh = resources.GetResource(Mesh::GetTypeStatic(), "Cube.fbx");
        s_CubeMeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        return static_cast<Mesh*>(mesh);
    }

    // Depth writes stay off in both uses, as the quad and the box only shade surfaces already in
    // the depth buffer and must not change what later draws test against.
    void SetState(GfxDevice& device, CullMode cull, uint8_t depthFunc)
    {
        GfxRasterState raster;
        raster.cullMode = cull;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = depthFunc;
        device.SetDepthState(device.CreateDepthState(depth));
    }

    // Equal compare against the reference under readMask; with clear, the pass, fail and
    // depth-fail operations zero the written bits.
    void SetStencil(GfxDevice& device, uint8_t readMask, uint8_t writeMask, int reference, bool clear)
    {
        GfxStencilState stencil;
        stencil.enabled = true;
        stencil.readMask = readMask;
        stencil.writeMask = writeMask;
        stencil.frontCompare = stencil.backCompare = kCompareEqual;
        const uint8_t op = clear ? 1 : 0;
        // Front and back faces get the same operations, since callers draw quads with back faces
        // culled and boxes that cross the near plane with front faces culled.
        stencil.frontPass = stencil.frontFail = stencil.frontDepthFail = op;
        stencil.backPass = stencil.backFail = stencil.backDepthFail = op;
        device.SetStencilState(device.CreateStencilState(stencil), reference);
    }

    // The w components carry settings: position0.w is 1 for box projection and 0 without it,
    // position1.w is the blend distance. The box bounds are those of the probe without its blend
    // margin.
    void SetSpecCube(GfxDevice& device, int32_t textureID, const Vector4f& hdr, const Vector4f& boxMin, const Vector4f& boxMax, const Vector4f& position0,
                     const Vector4f& position1)
    {
        const Names& names = GetNames();
        if (names.texture >= 0)
            device.SetBuiltinTexture(names.texture, textureID, kCubeDimension);
        device.SetBuiltinVector(names.hdr, hdr);
        device.SetBuiltinVector(names.boxMin, boxMin);
        device.SetBuiltinVector(names.boxMax, boxMax);
        device.SetBuiltinVector(names.position0, position0);
        device.SetBuiltinVector(names.position1, position1);
    }

    float SqrLength(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
}

// Lower importance draws first, so a more important probe lands on top; at equal importance the
// larger box goes first and the smaller one over it. Extents (10,10,10) give 300 and (2,2,2) give
// 12, so the first is drawn earlier. Null entries must be accepted because sorting happens before
// they are skipped; they count as importance 1 and size 0. Full ties have no fixed order, as
// std::sort is not stable.
bool ReflectionProbeDrawOrder(const ReflectionProbe* a, const ReflectionProbe* b)
{
    const int importanceA = a != nullptr ? a->GetImportance() : 1;
    const int importanceB = b != nullptr ? b->GetImportance() : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const float sizeA = a != nullptr ? DeferredReflectionsDetail::SqrLength(a->GetExtents()) : 0.0f;
    const float sizeB = b != nullptr ? DeferredReflectionsDetail::SqrLength(b->GetExtents()) : 0.0f;
    return sizeA > sizeB;
}

// Works on the sphere around the box grown by the blend distance, so the answer is conservative
// and ignores the box's shape. With extents (5,5,5) and blend 1 the radius is sqrt(108), about
// 10.39; a centre 8 units ahead gives depths -2.39 to 18.39. With planes at 0.3 and 1000 that
// crosses the near plane only: crosses and crossesNear are true, spans is false.
ReflectionProbeBoxDepth ClassifyReflectionProbeBox(const Vector3f& center, const Vector3f& extents, float blendDistance, const Vector3f& cameraPosition,
                                                   const Vector3f& viewDirection, float nearPlane, float farPlane)
{
    // Both planes are pulled slightly inwards, so a box that merely touches a plane already counts
    // as crossing and is not drawn as a volume that clipping could cut open.
    const float nearPrime = 1.001f * nearPlane, farPrime = 0.999f * farPlane;
    const Vector3f grown(extents.x + blendDistance, extents.y + blendDistance, extents.z + blendDistance);
    const float r = std::sqrt(DeferredReflectionsDetail::SqrLength(grown));
    const Vector3f toCenter = center - cameraPosition;
    const float z = toCenter.x * viewDirection.x + toCenter.y * viewDirection.y + toCenter.z * viewDirection.z;
    const float zNear = z - r, zFar = z + r;
    ReflectionProbeBoxDepth out;
    out.spans = farPrime <= zFar && nearPrime >= zNear;
    out.crosses = farPrime <= zFar || nearPrime >= zNear;
    // Also true for a box wholly behind the camera, since its near depth is below the near plane.
    out.crossesNear = zNear <= nearPrime;
    return out;
}

// Null when there are no graphics settings, the setting's mode is 0 or its shader is missing.
// RenderDeferredReflections accepts a null material and then draws nothing.
Material* GetDeferredReflectionsMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections);
    Shader* shader = setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
    return shader != nullptr ? DeferredReflectionsDetail::s_Material.For(*shader) : nullptr;
}

// Returns the filled texture, or null if there is nothing to draw with, the target can't be
// created or the camera was destroyed by a command buffer.
RenderTexture* RenderDeferredReflections(const DeferredReflectionsSetup& setup, ShaderPassContext& context)
{
    using namespace DeferredReflectionsDetail;
    CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
    if (setup.camera == nullptr || setup.material == nullptr || stack == nullptr)
        return nullptr;
    Camera& camera = *setup.camera;
    // Taken before any command buffer runs: user code there may destroy the camera, and afterwards
    // only the ID can tell whether the reference is still valid.
    const int32_t cameraID = camera.GetInstanceID();
    GfxDevice& device = GetGfxDevice();
    const Names& names = GetNames();
    ProfilerMarkerScope marker(s_ReflectionsMarker);
    // Unlike the scoped marker, this event has to be ended by hand on every return below.
    device.BeginProfileEvent(s_ReflectionsMarker.name);

    const RectInt pixels = camera.GetPixelRectRounded(true);
    const uint32_t format = Camera::GetCameraTargetFormat(setup.hdr, false, false);
    RenderTexture* texture = stack->GetOrCreateTemporaryBuiltin(kBuiltinTemporaryReflections, pixels.width, pixels.height, 0, int(format), 0, 0, 1);
    if (texture == nullptr || (!texture->IsCreated() && !texture->Create()))
    {
        device.EndProfileEvent();
        return nullptr;
    }
    texture->SetName("Deferred Reflections");
    if (texture->GetSettings().m_FilterMode != TextureSettings::kFilterPoint)
    {
        texture->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterPoint;
        texture->ApplySettings();
    }
    RenderSurfaceBase* color = texture->GetColorSurface();
    SetActiveRenderTargets(1, &color, setup.depthSurface, texture, 0, -1, 0, 0);
    // Only colour is cleared. The depth surface bound alongside holds the depth and the covered
    // bits that the draws below test.
    device.Clear(kClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetUserBackfaceMode(setup.userBackface);

    context.m_Keywords.Enable(kKeywordLightProbeSH);
    // The seven ambient vectors go to consecutive indices starting at the first one's, so they
    // rely on being registered in a row.
    if (setup.probes != nullptr)
        for (int i = 0; i < 7 && names.sh >= 0; ++i)
            device.SetBuiltinVector(names.sh + i, setup.probes->ambientConstants.vectors[i]);
    camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventBeforeReflections, ~0u, context, nullptr);
    // The camera must not be touched past this point if it is gone, or if its ID now belongs to
    // another object.
    if (Object::IDToPointer(cameraID) != &camera)
    {
        device.EndProfileEvent();
        return nullptr;
    }

    const float nearPrime = 1.001f * camera.GetNear();
    // A camera looks down its negative Z axis, so the axis is negated to get the viewing
    // direction. A degenerate matrix yields a zero vector instead of a division by almost zero.
    Vector3f view = camera.GetCameraToWorldMatrix().GetAxisZ();
    view = Vector3f(-view.x, -view.y, -view.z);
    const float length = std::sqrt(SqrLength(view));
    view = length > 1e-5f ? Vector3f(view.x / length, view.y / length, view.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f cameraPosition = camera.GetPosition();
    GfxStencilState noStencil;
    device.SetStencilState(device.CreateStencilState(noStencil), 0);

    const ReflectionProbes* system = GetReflectionProbes();
    const bool hasDefault = system != nullptr && system->GetDefaultReflectionTexture() != 0;
    const float infinity = std::numeric_limits<float>::infinity();
    if (system != nullptr)
    {
        // The default reflection has no box: infinite bounds contain every point, and a w of 0 in
        // the first position turns box projection off.
        const ReflectionProbeData& data = system->GetDefaultData()[0].data;
        SetSpecCube(device, int32_t(data.textureID), data.hdrDecodeValues, Vector4f(-infinity, -infinity, -infinity, 1.0f),
                    Vector4f(infinity, infinity, infinity, 1.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    }
    else
    {
        SetSpecCube(device, int32_t(GetBlackCubeTextureID()), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(-infinity, -infinity, -infinity, 1.0f),
                    Vector4f(infinity, infinity, infinity, 1.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    }
    context.m_Properties.SetFloat(names.lightAsQuad, 0, 1.0f);
    // Blend factors stay on the material after a draw, so they are set again before the probes and
    // in RenderReflectionsToEmission. They have to be in place before the pass is applied.
    setup.material->SetFloat(names.srcBlend, 1.0f);
    setup.material->SetFloat(names.dstBlend, 0.0f);
    const bool applyStencil = context.m_ApplyStencilState;
    // Stencil states are set by hand around each draw here, so applying a pass must not replace
    // them. The caller's value is put back after the probes.
    context.m_ApplyStencilState = false;
    const Matrix4x4f savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix(), savedWorld = device.GetWorldMatrix();
    if (hasDefault)
    {
        ProfilerMarkerScope defaultMarker(s_DefaultMarker);
        device.BeginProfileEvent(s_DefaultMarker.name);
        ScopedStereoEyeMatrices eyes(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
        if (ApplyMaterialPass(*setup.material, context, 0) != -1)
        {
            // Set after the pass is applied so that these states win. The quad lies just beyond
            // the near plane, so depth is not compared and the stencil alone selects the pixels.
            SetState(device, CullMode::Back, kCompareAlways);
            SetStencil(device, uint8_t(kDeferredStencilCovered), 0xFF, int(kDeferredStencilCovered), false);
            DrawFullScreenQuad(device, camera, Rectf(0.0f, 0.0f, 1.0f, 1.0f), nearPrime);
        }
        // The probe cubes below need the camera's own matrices, not the full-screen projection.
        device.SetProjectionMatrix(savedProjection);
        device.SetViewMatrix(savedView);
        device.SetWorldMatrix(savedWorld);
        device.EndProfileEvent();
    }

    dynamic_array<ReflectionProbe*> probes(kMemTempAlloc);
    // A copy is sorted, which leaves the probe system's own list in its order.
    if (system != nullptr)
        probes.insert(probes.end(), system->GetProbes().begin(), system->GetProbes().end());
    std::sort(probes.begin(), probes.end(), ReflectionProbeDrawOrder);
    setup.material->SetFloat(names.srcBlend, 5.0f);
    setup.material->SetFloat(names.dstBlend, 10.0f);
    // May be null; then only boxes that span both planes are still drawn, as quads.
    Mesh* cube = CubeMesh();
    for (ReflectionProbe* probe : probes)
    {
        if (probe == nullptr)
            continue;
        // A quad's box stays out of the next probe's eyes.
        ScopedStereoEyeMatrices eyes(device);
        const Vector3f c = probe->GetBoxCenter();
        const Vector3f e = probe->GetExtents();
        const float d = probe->GetBlendDistance();
        Matrix4x4f box;
        box.SetTranslate(c);
        // Full size of the box including the blend margin, the same grown box that is classified:
        // extent 5 and blend 1 give 12 units. The bounds sent to the shader stay at 5 either side
        // of the centre.
        box.Scale(Vector3f(2.0f * (e.x + d), 2.0f * (e.y + d), 2.0f * (e.z + d)));
        // Taking the offset off the box centre gives the probe's own position, which box
        // projection works from.
        const Vector3f position = c - probe->GetBoxOffset();
        // The blend distance is floored at 0.001 so that the shader never receives zero. A probe
        // without a texture binds ID 0.
        SetSpecCube(device, probe->GetTexturePtr() != nullptr ? int32_t(probe->GetTexturePtr()->GetTextureID()) : 0, probe->GetTextureHDRDecodeValues(),
                    Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f), Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f),
                    Vector4f(position.x, position.y, position.z, probe->GetBoxProjection() ? 1.0f : 0.0f), Vector4f(0.0f, 0.0f, 0.0f, std::max(d, 0.001f)));
        const ReflectionProbeBoxDepth depth = ClassifyReflectionProbeBox(c, e, d, cameraPosition, view, camera.GetNear(), camera.GetFar());
        if (depth.spans)
            LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
        context.m_Properties.SetFloat(names.lightAsQuad, 0, depth.spans ? 1.0f : 0.0f);
        // A volume needs a closed box on screen, so it must cross neither plane. Spanning implies
        // crossing, so this never runs under the full-screen projection.
        const bool volume = !depth.crosses && cube != nullptr;
        if (volume)
        {
            // Marks the surfaces inside the box. Both faces are drawn and each depth failure
            // inverts the volume bit: a surface inside fails against one face and ends up marked,
            // while one in front fails twice and one behind not at all, so both stay unmarked.
            SetupStencilVolumeState(device, context, 0, kDeferredStencilCovered);
            device.SetWorldMatrix(box);
            DrawUtil::DrawMesh(~0u, *cube, 0, nullptr);
            RestoreColorWrites(device);
        }
        if (ApplyMaterialPass(*setup.material, context, 0) == -1)
        {
            // The full-screen projection loaded for this box must not outlive it.
            if (depth.spans)
            {
                device.SetProjectionMatrix(savedProjection);
                device.SetViewMatrix(savedView);
            }
            continue;
        }
        if (depth.spans)
        {
            ProfilerMarkerScope quadMarker(s_QuadMarker);
            device.BeginProfileEvent(s_QuadMarker.name);
            // An inverted projection flips the winding, which would cull the quad. The override is
            // lifted right after the draw so that the cubes cull normally.
            const bool inverted = device.GetBuiltinState().invertProjection;
            if (inverted)
                device.SetForceCullMode(CullMode::Off);
            SetStencil(device, uint8_t(kDeferredStencilCovered), 0xFF, int(kDeferredStencilCovered), false);
            DrawFullScreenQuad(device, camera, Rectf(0.0f, 0.0f, 1.0f, 1.0f), nearPrime);
            if (inverted)
                device.SetForceCullMode(CullMode::Unknown);
            device.SetProjectionMatrix(savedProjection);
            device.SetViewMatrix(savedView);
            device.EndProfileEvent();
        }
        else if (cube != nullptr)
        {
            // The near plane may cut the front faces away, so the back faces are drawn instead,
            // where they lie behind the surface in the depth buffer.
            if (depth.crossesNear)
                SetState(device, CullMode::Front, kCompareGreater);
            // Reads both bits but writes only the volume bit, so the draw uses up its own marks
            // and leaves the covered bit for the next probe.
            if (volume)
                SetStencil(device, uint8_t(kDeferredStencilCovered | kDeferredStencilVolume), uint8_t(kDeferredStencilVolume),
                           int(kDeferredStencilCovered | kDeferredStencilVolume), true);
            else
                SetStencil(device, uint8_t(kDeferredStencilCovered), 0xFF, int(kDeferredStencilCovered), false);
            // Needed even though the stencil pass sets the same matrix, because a box that crosses
            // one plane skips that pass.
            device.SetWorldMatrix(box);
            DrawUtil::DrawMesh(~0u, *cube, 0, nullptr);
        }
    }
    device.SetWorldMatrix(savedWorld);
    context.m_ApplyStencilState = applyStencil;
    // Stencil testing is off again before user command buffers run, so that the last probe's test
    // does not limit their draws.
    device.SetStencilState(device.CreateStencilState(noStencil), 0);
    camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventAfterReflections, ~0u, context, nullptr);
    device.EndProfileEvent();
    return Object::IDToPointer(cameraID) == &camera ? texture : nullptr;
}

// Does nothing when the reflections are null, so a failed RenderDeferredReflections simply adds no
// reflections.
void RenderReflectionsToEmission(const DeferredReflectionsSetup& setup, RenderTexture* reflections, RenderTexture* lightBuffer, ShaderPassContext& context)
{
    using namespace DeferredReflectionsDetail;
    if (setup.camera == nullptr || setup.material == nullptr || reflections == nullptr || PassCount(*setup.material) < 2)
        return;
    Camera& camera = *setup.camera;
    GfxDevice& device = GetGfxDevice();
    const Names& names = GetNames();
    ProfilerMarkerScope marker(s_EmissionMarker);
    device.BeginProfileEvent(s_EmissionMarker.name);
    // The factors depend on HDR because an LDR light buffer is not combined additively, as with
    // the lights' own blend.
    setup.material->SetFloat(names.srcBlend, setup.hdr ? 1.0f : 2.0f);
    setup.material->SetFloat(names.dstBlend, setup.hdr ? 1.0f : 0.0f);
    ShaderTexturePropertyName name;
    name.name = names.reflections;
    context.m_Properties.SetTextureWithDimension(name, reflections);
    context.m_Properties.SetFloat(names.lightAsQuad, 0, 1.0f);
    // Falls back from the light buffer to the camera's target, and from there to the back buffer.
    RenderTexture* target = lightBuffer != nullptr ? lightBuffer : setup.cameraTarget;
    RenderSurfaceBase* color = target != nullptr ? target->GetColorSurface() : device.GetBackBufferColorSurface();
    // RenderDeferredReflections leaves its texture bound as the target. It has to be unbound
    // before the draw, which samples it.
    SetActiveRenderTargets(1, &color, setup.depthSurface, target, 0, -1, 0, 0);
    const Matrix4x4f savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix();
    ScopedStereoEyeMatrices eyes(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
    // If the pass can't be applied the draw is skipped, but the matrices below are still restored.
    if (ApplyMaterialPass(*setup.material, context, 1) != -1)
        DrawFullScreenQuad(device, camera, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1.001f * camera.GetNear());
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.EndProfileEvent();
}
