/*
 * Renders reflection probe captures, blurs a captured cubemap down its mip chain and blends two
 * cubemaps. Blending and blurring share one path: a hidden material is bound to a
 * CubeFaceDrawState, values are set on the state's property sheet, and DrawCubeFace draws one quad
 * into one face and mip and empties the sheet. RenderReflectionProbe fills a record's capture
 * texture, which ConvolveReflectionProbe then filters with the record's scratch texture as the
 * second buffer. The materials are made on first use and shared by later calls until the clean-up
 * entry drops them.
 */
#include "Runtime/Rendering/Probes/CubemapFiltering.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cmath>

// The corner directions of each face, going round its edge. They are not unit length, which a cube
// lookup does not need, and the component that stays the same along a row is the face's own axis.
// DrawCubeFace relies on the column order.
const float kCubeFaceCorners[6][4][3] = {
    { { 1, 1, 1 }, { 1, 1, -1 }, { 1, -1, -1 }, { 1, -1, 1 } },
    { { -1, 1, -1 }, { -1, 1, 1 }, { -1, -1, 1 }, { -1, -1, -1 } },
    { { -1, 1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { -1, 1, 1 } },
    { { -1, -1, 1 }, { 1, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } },
    { { -1, 1, 1 }, { 1, 1, 1 }, { 1, -1, 1 }, { -1, -1, 1 } },
    { { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, -1 }, { 1, -1, -1 } },
};

namespace CubemapFilteringDetail
{
    constexpr uint32_t kHideAndDontSave = 61;
    constexpr int kFilterPoint = 0;
    constexpr int kFilterTrilinear = 2;
    // The distance in z between one quad of a convolution and the next, so no two of them lie at
    // the same depth. It is a power of two and so has no rounding error of its own.
    constexpr float kDepthStep = 1.0f / 65536.0f;
    constexpr uint32_t kStandaloneRenderFlags = 4;

    struct Names
    {
        int32_t texA, texB, value, mainTex, level, texel, scale, radius;
    };

    // The IDs are looked up on the first call and not during static initialisation, then kept for
    // the life of the process.
    const Names& GetNames()
    {
        static const Names names = { GetPropertyId("_TexA"), GetPropertyId("_TexB"), GetPropertyId("_value"), GetPropertyId("_MainTex"),
                                     GetPropertyId("_Level"), GetPropertyId("_Texel"), GetPropertyId("_Scale"), GetPropertyId("_Radius") };
        return names;
    }

    // Registered with the names; no operation here begins them.
    const ProfilerMarker s_ConvolutionMarker(0, "ReflectionProbes.Convolution");
    const ProfilerMarker s_BlendMarker(0, "BlendCubemap");

    // Kept until shut-down; the clean-up entry forgets them so a later use makes them again.
    PPtr<Material> s_BlendMaterial;
    PPtr<Material> s_CopyMaterial;
    PPtr<Material> s_BlurMaterial;
    // A count and not a flag, so that a capture started inside another does not clear the state of
    // the outer one when it ends.
    int s_CaptureCount = 0;

    // Only the references are dropped; the material objects are not destroyed here.
    void ForgetMaterials(void*)
    {
        s_BlendMaterial = PPtr<Material>();
        s_CopyMaterial = PPtr<Material>();
        s_BlurMaterial = PPtr<Material>();
    }
    RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, &ForgetMaterials, 0);

    // Gives null both without a script mapper and for an unknown name; the callers handle the two
    // cases alike.
    Shader* FindShader(const char* name)
    {
        const ScriptMapper* mapper = GetScriptMapperPtr();
        return mapper != nullptr ? mapper->FindShader(core::string(name)) : nullptr;
    }

    Material* GetBlendMaterial()
    {
        if (Material* material = s_BlendMaterial)
            return material;
        // A failed lookup is not remembered, so a later call tries again and can succeed once the
        // shader is available.
        Shader* shader = FindShader("Hidden/CubeBlend");
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
        s_BlendMaterial = PPtr<Material>(material);
        return material;
    }

    // Both or neither.
    bool GetCopyAndBlurMaterials(Material*& copy, Material*& blur)
    {
        copy = s_CopyMaterial;
        blur = s_BlurMaterial;
        if (copy != nullptr && blur != nullptr)
            return true;
        // Both shaders are looked up before either material is made, so a missing one leaves the
        // stored pair as it was.
        Shader* copyShader = FindShader("Hidden/CubeCopy");
        Shader* blurShader = FindShader("Hidden/CubeBlur");
        if (copyShader == nullptr || blurShader == nullptr)
            return false;
        copy = Material::CreateMaterial(*copyShader, kHideAndDontSave);
        blur = Material::CreateMaterial(*blurShader, kHideAndDontSave);
        s_CopyMaterial = PPtr<Material>(copy);
        s_BlurMaterial = PPtr<Material>(blur);
        return true;
    }

    // Applies the material's first pass, unless it is the one already bound. Changes made to a
    // material after its bind are therefore not picked up by this state; values that differ from
    // face to face go through the state's property sheet.
    void Bind(CubeFaceDrawState& state, Material& material)
    {
        if (state.material == &material)
            return;
        state.material = &material;
        state.pass = 0;
        // A negative index means that no sub-shader is active, and the first one is used then. The
        // returned channels are what the immediate-mode draw needs, so a bind has to come before
        // any DrawCubeFace.
        state.channels = material.SetPassWithShader(0, GetDefaultPassContext(), std::max(material.GetShader()->GetActiveSubShaderIndex(), 0));
    }

    void SetTexture(ShaderPropertySheet& sheet, int32_t id, const Texture* texture)
    {
        ShaderTexturePropertyName name;
        name.name = id;
        sheet.SetTextureWithDimension(name, texture);
    }

    // Drawing into a render texture flips the projection where texture rows start at the top.
    void SetProjectionFlip(GfxDevice& device, const RenderTexture& target)
    {
        device.SetInvertProjectionMatrix(target.GetDesc().Has(kRTFlagAllowVerticalFlip) && !GetGraphicsCaps().usesOpenGLTextureCoords);
    }

    uint32_t MipCount(const RenderTexture& texture)
    {
        // A texture that reports no mips still has its base level.
        return uint32_t(std::max(texture.GetMipmapCount(), 1));
    }

    // Draws one face of a source level into one face and mip of the target. The level to sample is
    // a float apart from the target mip, as the closing pass reads between two levels. z is
    // stepped for the caller, so the next quad gets a new depth.
    void CopyFace(GfxDevice& device, CubeFaceDrawState& state, Material& copy, const Texture& source, float level, RenderTexture& target, int mip,
                  int face, float& z)
    {
        const Names& names = GetNames();
        Bind(state, copy);
        SetTexture(state.properties, names.mainTex, &source);
        state.properties.SetFloat(names.level, 0, level);
        DrawCubeFace(device, state, target, mip, face, z);
        z -= kDepthStep;
    }
}

void ReflectionProbeRenderData::Init(ReflectionProbeRenderData& record)
{
    // Puts a record back to its unused state. The two textures are only let go of here, not
    // released.
    record.key.Reset();
    record.free = true;
    record.capture = PPtr<RenderTexture>();
    record.scratch = PPtr<RenderTexture>();
    record.count = 0;
}

void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, RenderTexture& target, int mip, int face, float z)
{
    // No device here needs its targets cleared before a draw into them.
    RenderTexture::SetActive(&target, mip, face);
    device.SetShaderProperties(state.properties);
    // The sheet is emptied after every face, so callers have to set all their properties again
    // before each draw, even those that do not change.
    state.properties.Clear(true);
    const float (*corners)[3] = kCubeFaceCorners[face];
    // Screen corners in drawing order (0,0), (0,1), (1,1), (1,0), with their table columns.
    const struct { float x, y; int corner; } order[4] = { { 0, 0, 0 }, { 0, 1, 3 }, { 1, 1, 2 }, { 1, 0, 1 } };
    device.ImmediateBegin(kPrimitiveQuads, state.channels);
    for (const auto& vertex : order)
    {
        // On face 0 the screen corner (0,1) takes column 3, the direction (1,-1,1). The direction
        // is interpolated over the quad, so each pixel samples the cubemap along its own ray.
        const float* direction = corners[vertex.corner];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(vertex.x, vertex.y, z);
    }
    device.ImmediateEnd();
}

bool BlendCubemap(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    using namespace CubemapFilteringDetail;
    // The material is checked before the destination, so a call with a null destination draws
    // nothing and just tells whether blending is available.
    Material* material = GetBlendMaterial();
    if (material == nullptr)
        return false;
    if (destination == nullptr)
        return true;
    const Names& names = GetNames();
    // The textures and the blend value are set on the material before Bind applies its pass. They
    // hold for all faces and mips, so only the level goes through the sheet.
    material->SetTexture(names.texA, a);
    material->SetTexture(names.texB, b);
    material->SetFloat(names.value, std::clamp(t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    CubeFaceDrawState state;
    state.device = &device;
    {
        ScopedDeviceMatrices matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        SetProjectionFlip(device, *destination);
        Bind(state, *material);
        // With automatic mip generation the lower levels are not drawn here, as they are made from
        // the base level.
        const bool oneMip = !destination->HasMipMap() || destination->GetDesc().Has(kRTFlagAutoGenerateMips);
        int size = destination->GetDataWidth();
        for (int mip = 0;; ++mip)
        {
            for (int face = 0; face < 6; ++face)
            {
                state.properties.SetFloat(names.level, 0, float(mip));
                DrawCubeFace(device, state, *destination, mip, face, kCubeFaceFirstDepth);
            }
            // The test comes after the draw, so the base level is always drawn. A width of 8 gives
            // 4, 2, 1 and then 0, which ends the loop after four levels, or sooner if the texture
            // has fewer.
            size /= 2;
            if (oneMip || size == 0 || uint32_t(mip + 1) >= MipCount(*destination))
                break;
        }
        RenderTexture::SetActive(nullptr);
    }
    return true;
}

// Picks the source level for a mip of the closing pass, as a straight-line approximation of
// log2(f) - 1 between powers of two. For width 128 and mip 3, t is 0.5, f is about 68.6 and k ends
// at 6, which gives 5 + 4.6 / 64, or about 5.07.
float ComputeClosingPassLevel(int width, int mip)
{
    // A level of one texel always reads level 7. At width 128 that equals the result for mip 6,
    // where f is 256 and k is 8.
    if ((width >> mip) <= 1)
        return 7.0f;
    const float t = float(mip) / 6.0f;
    const float f = 2.0f * float(width) * std::pow(t, 1.9f);
    int k = 8;
    // Finds the largest power of two not above f, starting at 2^8. The lower bound ends the search
    // when f is zero, as it is for mip 0.
    while (k > -30 && std::ldexp(1.0f, k) > f)
        --k;
    const float power = std::ldexp(1.0f, k);
    return float(k - 1) + (f - power) / power;
}

// Blurs levels firstMip to lastMip of the masked faces, so the work can be spread over several
// calls. Gives -1 if a texture or material is missing, 1 when the cubemap is finished and 0 when
// more calls are needed or nothing was completed.
int ConvolveCubemap(RenderTexture* source, RenderTexture* scratch, uint32_t flags, uint32_t faceMask, uint32_t firstMip, uint32_t lastMip, bool final)
{
    using namespace CubemapFilteringDetail;
    if (source == nullptr || scratch == nullptr)
        return -1;
    Material* copy = nullptr;
    Material* blur = nullptr;
    if (!GetCopyAndBlurMaterials(copy, blur))
        return -1;
    const Names& names = GetNames();
    // Each blur step has to read exactly one level, so mips must not be mixed while the chain is
    // being built.
    source->SetFilterModeInternal(kFilterPoint);
    scratch->SetFilterModeInternal(kFilterPoint);
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only if none is running, and only a frame opened here is closed at the
    // end.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    bool result = false;
    {
        ScopedDeviceMatrices matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        SetProjectionFlip(device, *scratch);
        CubeFaceDrawState state;
        state.device = &device;
        float z = kCubeFaceFirstDepth;
        const uint32_t width = uint32_t(source->GetDataWidth());
        // Levels past either texture's chain are not drawn.
        const uint32_t mipLimit = std::min(MipCount(*source), MipCount(*scratch));
        const auto masked = [&](int face) { return (faceMask & (1u << face)) != 0; };

        bool smallestReached = false;
        if (width / 2 >= 1)
        {
            for (uint32_t i = 1; (width >> i) >= 1 && i < mipLimit; ++i)
            {
                const uint32_t size = width >> i;
                if (firstMip <= i && i <= lastMip)
                {
                    // Odd levels are drawn into scratch and even ones into source, each from the
                    // level above in the other texture, so a texture is not read while it is the
                    // target. Level 1 reads source level 0, level 2 reads scratch level 1, and so
                    // on.
                    RenderTexture& into = (i & 1) != 0 ? *scratch : *source;
                    const Texture& from = (i & 1) != 0 ? static_cast<const Texture&>(*source) : *scratch;
                    for (int face = 0; face < 6; ++face)
                    {
                        if (!masked(face))
                            continue;
                        // Bound again for each face, which costs nothing while the blur stays
                        // bound but is needed after a copy has replaced it.
                        Bind(state, *blur);
                        state.properties.SetFloat(names.texel, 0, 1.0f / float(size));
                        state.properties.SetFloat(names.scale, 0, 1.0f);
                        state.properties.SetFloat(names.radius, 0, 3.0f);
                        state.properties.SetFloat(names.level, 0, float(i - 1));
                        SetTexture(state.properties, names.mainTex, &from);
                        DrawCubeFace(device, state, into, int(i), face, z);
                        z -= kDepthStep;
                    }
                    // Follows the last level drawn in this call, so it is true only if the range
                    // got as far as the level of one texel.
                    smallestReached = size == 1;
                }
                else if (i < firstMip && i == firstMip - 1 && (i & 1) != 0 && source != scratch && (flags & 1u) == 0)
                {
                    // A call that resumes at an even level reads the odd level before it from
                    // scratch. Starting at 4, level 3 is first copied there from source, where the
                    // earlier call left it. Bit 0 of the flags turns this copy off.
                    for (int face = 0; face < 6; ++face)
                        if (masked(face))
                            CopyFace(device, state, *copy, *source, float(firstMip - 1), *scratch, int(firstMip - 1), face, z);
                }
            }
        }

        // The closing pass needs the complete chain, so it runs only when this call drew the
        // smallest level and the caller asked for it.
        if (smallestReached && final)
        {
            // Gathers the whole chain in scratch. The odd levels of this call are there already;
            // the even ones and everything before firstMip are in source. With firstMip 4 that
            // means levels 0 to 3, then 4, 6 and so on.
            for (uint32_t j = 0; (width >> j) >= 1 && j < mipLimit; ++j)
                if (j < firstMip || (j & 1) == 0)
                    for (int face = 0; face < 6; ++face)
                        if (masked(face))
                            CopyFace(device, state, *copy, *source, float(j), *scratch, int(j), face, z);
            // ComputeClosingPassLevel gives fractional levels, which need blending between two
            // mips.
            scratch->SetFilterModeInternal(kFilterTrilinear);
            // Starts at 1, so level 0 of the source keeps the captured image unfiltered.
            for (uint32_t d = 1; (width >> d) >= 1 && d < mipLimit; ++d)
                for (int face = 0; face < 6; ++face)
                    if (masked(face))
                        CopyFace(device, state, *copy, *scratch, ComputeClosingPassLevel(int(width), int(d)), *source, int(d), face, z);
            // Faces are drawn in rising order, so when a caller spreads them over several calls,
            // the one with face 5 counts as the last.
            result = masked(5);
        }
        else if (source != scratch && width / 2 >= 1)
        {
            // An unfinished run copies its odd levels back from scratch. The source then holds
            // every level drawn so far, and the next call can go on from it.
            uint32_t lastSize = 0;
            for (uint32_t i = 1; (width >> i) > 0 && i < mipLimit; i += 2)
            {
                if (i < firstMip || i > lastMip)
                    continue;
                for (int face = 0; face < 6; ++face)
                    if (masked(face))
                        CopyFace(device, state, *copy, *scratch, float(i), *source, int(i), face, z);
                lastSize = width >> i;
            }
            result = masked(5) && lastSize == 1;
        }
        RenderTexture::SetActive(nullptr);
        // Until a call finishes, the source stays on point filtering, as the next step expects to
        // read single levels.
        if (result)
            source->SetFilterModeInternal(kFilterTrilinear);
    }
    if (beganFrame)
        device.EndFrame();
    return result ? 1 : 0;
}

int ConvolveReflectionProbe(ReflectionProbeRenderData& record, uint32_t flags, uint32_t faceMask, uint32_t firstMip, uint32_t lastMip, bool final)
{
    RenderTexture* capture = record.capture;
    // A capture without lower mips has nothing to filter and gives 0; a missing scratch texture is
    // reported as -1 by the convolution itself.
    if (capture == nullptr || capture->GetMipmapCount() <= 1)
        return 0;
    return ConvolveCubemap(capture, record.scratch, flags, faceMask, firstMip, lastMip, final);
}

int GetReflectionProbeCaptureCount()
{
    return CubemapFilteringDetail::s_CaptureCount;
}

ReflectionProbeCaptureScope::ReflectionProbeCaptureScope()
{
    // Raised and lowered by the scope's lifetime, so the count is right on every way out of a
    // capture.
    ++CubemapFilteringDetail::s_CaptureCount;
}

ReflectionProbeCaptureScope::~ReflectionProbeCaptureScope()
{
    --CubemapFilteringDetail::s_CaptureCount;
}

void RenderReflectionProbe(ReflectionProbeRenderData& record, ReflectionProbe* probe, int faceMask, bool useOcclusionCulling)
{
    using namespace CubemapFilteringDetail;
    RenderTexture* capture = record.capture;
    ReflectionProbes* probes = GetReflectionProbes();
    if (capture == nullptr || probes == nullptr)
        return;
    // No probe counts as a cube capture. The card branch is therefore reached only with a probe
    // and can use it without another check.
    const int32_t type = probe != nullptr ? probe->GetProbeType() : ReflectionProbe::kTypeCube;
    if (type != ReflectionProbe::kTypeCube && type != ReflectionProbe::kTypeCard)
        return;
    Camera& camera = probes->GetCamera();
    // The ID is kept so that the camera can be looked up again after rendering, in case it was
    // destroyed meanwhile.
    const int32_t cameraID = camera.GetInstanceID();
    Transform* transform = camera.GetGameObject().GetTransformPtr();
    camera.SetOcclusionCulling(useOcclusionCulling);
    QualitySettings* quality = GetQualitySettingsPtr();
    // The shadow distance belongs to the global quality settings, so the probe's value is put in
    // only for the capture and the old one restored at the end.
    const float savedShadowDistance = quality != nullptr ? quality->GetShadowDistance() : 0.0f;
    if (probe != nullptr)
    {
        if (quality != nullptr)
            quality->SetShadowDistance(probe->GetShadowDistance());
        camera.SetNear(probe->GetNearClip());
        camera.SetFar(probe->GetFarClip());
        camera.SetClearFlags(probe->GetClearFlags());
        ColorRGBAf background = probe->GetBackgroundColor();
        // The probe's own alpha is ignored; the background is always opaque.
        background.a = 1.0f;
        camera.SetBackgroundColor(background);
        camera.SetCullingMask(probe->GetCullingMask());
    }
    camera.SetAspect(1.0f);
    // Lives until the function returns, so the capture count is raised during all of the rendering
    // below but not on the early returns above.
    const ReflectionProbeCaptureScope capturing;

    if (type == ReflectionProbe::kTypeCube)
    {
        // 63 has the low six bits set, one for each face. With a smaller mask the faces that are
        // not redrawn still hold pixels from earlier calls.
        RenderTexture::DiscardContents(capture, faceMask == 63, true);
        camera.SetOrthographic(false);
        camera.SetHDR(IsFloatFormat(uint32_t(capture->GetColorFormat())));
        Vector3f position(0.0f, 0.0f, 0.0f);
        if (probe != nullptr)
        {
            Transform* probeTransform = probe->GetGameObject().GetTransformPtr();
            position = probeTransform->GetPosition();
        }
        else
            camera.SetClearFlags(1);
        // Cube faces lie along the world axes, so only the probe's position is used and its
        // rotation has no effect.
        transform->SetPositionAndRotation(position, Quaternionf::identity);
        camera.RenderToCubemap(capture, faceMask, 1.0f);
    }
    else
    {
        Transform* probeTransform = probe->GetGameObject().GetTransformPtr();
        Matrix4x4f m;
        probeTransform->GetLocalToWorldMatrix(m);
        // The matrix columns carry the probe's scale, so they are normalised before they serve as
        // directions.
        const Vector3f forward = Normalize(m.GetAxisZ());
        const Vector3f up = Normalize(m.GetAxisY());
        const Vector3f scale = probeTransform->GetWorldScaleLossy();
        Quaternionf rotation;
        LookRotationToQuaternion(-forward, -up, rotation);
        // The camera looks back along the probe's negative Z axis from one near-clip distance in
        // front, which puts its near plane through the probe's origin. With a near clip of 0.3 it
        // stands 0.3 along Z.
        transform->SetPositionAndRotation(m.GetPosition() + forward * probe->GetNearClip(), rotation);
        camera.SetOrthographic(true);
        // The lower limit keeps the division for the aspect valid for a flat or negative scale. A
        // scale of 4 by 2 gives size 2 and aspect 2, in place of the aspect of 1 set earlier.
        const float height = std::max(scale.y, 0.01f);
        camera.SetOrthographicSize(height);
        camera.SetAspect(std::max(scale.x, 0.01f) / height);
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        camera.SetTargetTexture(capture);
        camera.StandaloneRenderWithDefaults(kStandaloneRenderFlags, nullptr, nullptr);
        // The camera is shared by all captures, so it must not keep this texture as its target.
        // The lookup gives null if the camera is gone.
        if (Camera* still = dynamic_cast<Camera*>(Object::IDToPointer(cameraID)))
            still->SetTargetTexture(nullptr);
    }

    // Restored only if the same settings object is still in place, as rendering could have
    // replaced it and the saved pointer would then be stale.
    if (quality != nullptr && GetQualitySettingsPtr() == quality)
        quality->SetShadowDistance(savedShadowDistance);
}
