/*
 * Fills six square faces of linear RGBA floats with the ambient sky, taken from a drawn skybox
 * material, three trilight colours or one flat colour. The public functions all end in the
 * ProcessSkyboxOutcome overload that takes settings, which checks the arguments and picks the
 * branch from the ambient mode. The drawn branch goes through RenderSkybox, which opens a device
 * frame when none is open, and RenderFaces, which saves the device state, draws, reads back and
 * converts one face at a time, then restores the state. A file-level flag carries over between
 * calls so that a run of sun failures logs a single error.
 */
#include "Runtime/Rendering/Environment/SkyboxProcessor.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraRenderState.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Environment/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Camera/SkyboxProcessor"

namespace
{
    // The pass of a six-sided skybox each face draws (+X, -X, +Y, -Y, +Z, -Z).
    constexpr int kSixSidedFacePasses[6] = {2, 3, 4, 5, 0, 1};

    void FillFace(float* face, int32_t faceSize, const float rgba[4])
    {
        // Both factors are widened before the product: a face size of 46341 squared would already
        // pass the int32_t range.
        const size_t texels = size_t(faceSize) * size_t(faceSize);
        for (size_t i = 0; i < texels; ++i)
            std::copy(rgba, rgba + 4, face + i * 4);
    }

    // A trilight colour passes through an 8-bit image on its way: each channel clamped to 0..1.
    uint8_t ToByte(float value)
    {
        // The clamp comes first because converting a float outside 0..255 to uint8_t is undefined.
        // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
        return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    void FillTrilightFace(float* face, int32_t faceSize, const ColorRGBAf& color)
    {
        // Linearising starts from the rounded byte, so 0.5 becomes 128 / 255 and then about
        // 0.21586, where the unrounded value would give 0.21404. The colour's own alpha is
        // ignored.
        const float rgba[4] = {GammaToLinearSpace(ToByte(color.r) / 255.0f), GammaToLinearSpace(ToByte(color.g) / 255.0f),
                               GammaToLinearSpace(ToByte(color.b) / 255.0f), 1.0f};
        FillFace(face, faceSize, rgba);
    }

    // A read-back face (RGBA bytes or floats) into the cube: made linear from gamma, or from
    // linear values that went through gamma for the multiplier; alpha 1.
    void ConvertFace(const ImageReference& image, bool floats, bool gammaSpace, float multiplier, float* face)
    {
        // The width serves as the height too, so the image must be square.
        const int32_t n = image.GetWidth();
        for (int32_t y = 0; y < n; ++y)
        {
            // The row pointer is fetched for each y, so the image's row stride need not equal n
            // texels. The destination, in contrast, is packed without gaps.
            const uint8_t* row = image.GetRowPtr(y);
            for (int32_t x = 0; x < n; ++x)
            {
                float* out = face + (size_t(y) * size_t(n) + size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                {
                    // Float texels are 16 bytes wide and are copied out with memcpy, which avoids
                    // reading a float through a byte pointer; byte texels are 4 wide and scaled to
                    // 0..1.
                    float v;
                    if (floats)
                        std::memcpy(&v, row + size_t(x) * 16 + size_t(c) * 4, 4);
                    else
                        v = row[size_t(x) * 4 + size_t(c)] / 255.0f;
                    // The multiplier acts on the gamma value in both cases, so the two kinds of
                    // input agree: a stored 1 with multiplier 0.5 gives GammaToLinearSpace(0.5),
                    // about 0.214, not 0.5.
                    out[c] = gammaSpace ? GammaToLinearSpace(multiplier * v) : GammaToLinearSpace(multiplier * LinearToGammaSpace(v));
                }
                out[3] = 1.0f;
            }
        }
    }

    // Set while the sun has stayed outside a hierarchy since it was reported: realtime GI asks
    // for its sky again every frame until it renders. Main thread.
    bool s_ReportedSunOutsideHierarchy = false;

    // The sun's light direction and a black light colour for the sky's shaders; false when the
    // sun's transform is not yet in a hierarchy (reported once until a sun is placed again).
    bool SetSunBuiltins(const RenderSettings& settings, GfxDevice& device)
    {
        // Without a sun this vector is used as it stands; with one, the same vector is turned by
        // the sun's transform.
        Vector3f direction(0.0f, 0.0f, -1.0f);
        if (Light* sun = settings.GetSun())
        {
            Transform* transform = sun->GetGameObjectPtr() != nullptr ? sun->GetGameObject().GetTransformPtr() : nullptr;
            if (transform == nullptr || transform->GetHierarchy() == nullptr)
            {
                if (!s_ReportedSunOutsideHierarchy)
                    TRELM_ERROR("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.");
                // Set on each failing call, but the error above is logged only when the flag was
                // still clear.
                s_ReportedSunOutsideHierarchy = true;
                return false;
            }
            direction = transform->TransformDirection(direction);
        }
        // Reached when the sun is usable or there is none, so the next failure is logged again.
        s_ReportedSunOutsideHierarchy = false;
        // The name lookups run on the first call that gets this far; later calls reuse the
        // indices.
        static const int s_LightPosition = BuiltinVectorParamIndex("_WorldSpaceLightPos0");
        static const int s_LightColor = BuiltinVectorParamIndex("_LightColor0");
        // A w of 0 marks a direction rather than a position.
        device.SetBuiltinVector(s_LightPosition, Vector4f(direction.x, direction.y, direction.z, 0.0f));
        device.SetBuiltinVector(s_LightColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return true;
    }

    // Once the state is saved there is no early return: a failure is kept in outcome, the face
    // loop stops or is skipped, and control still reaches the restoring lines at the end.
    SkyboxOutcome RenderFaces(const RenderSettings& settings, Material& material, int32_t n, float* destination, GfxDevice& device)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool linear = GetActiveColorSpace() == ColorSpace::Linear;
        const bool hdr = caps.IsFormatSupported(kFormatRGBA16_SFloat, kFormatUsageRender);
        uint32_t format = hdr ? caps.defaultHDRFormat : caps.defaultLDRFormat[linear ? 1 : 0];
        // A format of 0 means the caps name none for this case, so the general default is used.
        if (format == 0)
            format = caps.defaultFormat;
        RenderBufferManager& pool = GetRenderBufferManager();
        RenderTexture* target = pool.GetTempBuffer(n, n, kRTDepth16, int(format), 0, 1);
        if (target == nullptr)
            return SkyboxOutcome::kFailed;
        // The image's layout follows hdr, and ConvertFace gets the same flag. The two must agree,
        // or texels would be read with the wrong size.
        Image image(n, n, hdr ? kTexFormatRGBA32Float : kTexFormatRGBA8, kMemTempAlloc);

        CameraRenderState saved;
        SaveCameraRenderState(saved);
        RenderTexture::SetActive(target);
        const bool backface = device.GetBuiltinState().userBackface;
        device.SetUserBackfaceMode(true);
        Matrix4x4f projection;
        // A 90 degree view with aspect 1 makes the six faces meet without gap or overlap. With the
        // identity world matrix the unit sphere and the corners of the cube, at about 1.73, lie
        // between the planes at 0.1 and 10.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device.SetProjectionMatrix(projection);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);

        // The image is tested first, so a failed allocation gives kFailed without touching the
        // sun's shader values or its log flag.
        SkyboxOutcome outcome = image.GetImageData() == nullptr ? SkyboxOutcome::kFailed
                                : SetSunBuiltins(settings, device)  ? SkyboxOutcome::kRendered
                                                                    : SkyboxOutcome::kNotYet;
        const bool gammaSpace = IsSRGBFormat(format) || !linear;
        const bool sixSided = material.GetPassCount() == kSixSidedSkyboxPassCount;
        const size_t faceFloats = size_t(n) * size_t(n) * 4;
        for (int face = 0; outcome == SkyboxOutcome::kRendered && face < 6; ++face)
        {
            device.SetViewMatrix(GetCubemapFaceRotation(face));
            // The six faces share one target, so what the previous face left is cleared before the
            // next draw.
            ClearActiveRenderTarget(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, nullptr);
            if (sixSided)
                DrawSixSidedSkyboxFace(material, kSixSidedFacePasses[face]);
            else
                DrawSkyboxSphere(material);
            const bool read = device.ReadPixels(&image, 0, 0, n, n, 0, 0);
            if (!caps.depthConventionFlag)
                FlipImageY(image);
            // A refused read ends the loop, with faces converted earlier already in the
            // destination. The caller can rely on the buffer only for kRendered.
            if (!read)
                outcome = SkyboxOutcome::kFailed;
            else
                ConvertFace(image, hdr, gammaSpace, settings.GetAmbientIntensity(), destination + size_t(face) * faceFloats);
        }

        device.SetUserBackfaceMode(backface);
        RestoreCameraRenderState(saved);
        pool.ReleaseTempBuffer(target);
        return outcome;
    }

    SkyboxOutcome RenderSkybox(const RenderSettings& settings, Material& material, int32_t n, float* destination)
    {
        if (!IsGfxDeviceValid())
            return SkyboxOutcome::kNotYet;
        GfxDevice& device = GetGfxDevice();
        // The frame is closed below only if it was opened here, so a call from inside a running
        // frame leaves that frame open.
        const bool beganFrame = !device.IsInsideFrame();
        if (beganFrame)
            device.BeginFrame();
        const SkyboxOutcome outcome = device.IsValidState() ? RenderFaces(settings, material, n, destination, device) : SkyboxOutcome::kNotYet;
        if (beganFrame)
            device.EndFrame();
        return outcome;
    }
}

bool ProcessSkybox(int32_t faceSize, float* destination)
{
    // Both kNotYet and kFailed become false here; a caller that wants to know whether to retry
    // needs the outcome function.
    return ProcessSkyboxOutcome(faceSize, destination) == SkyboxOutcome::kRendered;
}

bool ProcessSkybox(const RenderSettings& settings, int32_t faceSize, float* destination)
{
    return ProcessSkyboxOutcome(settings, faceSize, destination) == SkyboxOutcome::kRendered;
}

SkyboxOutcome ProcessSkyboxOutcome(int32_t faceSize, float* destination)
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? ProcessSkyboxOutcome(*settings, faceSize, destination) : SkyboxOutcome::kNotYet;
}

SkyboxOutcome ProcessSkyboxOutcome(const RenderSettings& settings, int32_t faceSize, float* destination)
{
    if (destination == nullptr || faceSize < 1)
        return SkyboxOutcome::kFailed;
    const size_t faceFloats = size_t(faceSize) * size_t(faceSize) * 4;
    const int32_t mode = settings.GetAmbientMode();
    if (mode == 0)
    {
        // Mode 0 without a skybox material does not fail: it falls through to the flat sky colour
        // at the end.
        if (Material* skybox = settings.GetSkyboxMaterial())
            return RenderSkybox(settings, *skybox, faceSize, destination);
    }
    if (mode == 1)
    {
        // +Y sees the sky, -Y the ground, the sides the equator.
        const ColorRGBAf colors[6] = {settings.GetAmbientEquatorColor(), settings.GetAmbientEquatorColor(), settings.GetAmbientSkyColor(),
                                      settings.GetAmbientGroundColor(), settings.GetAmbientEquatorColor(), settings.GetAmbientEquatorColor()};
        for (int face = 0; face < 6; ++face)
            FillTrilightFace(destination + face * faceFloats, faceSize, colors[face]);
        return SkyboxOutcome::kRendered;
    }
    // Unlike the trilight colours, the flat colour skips the byte step: it is neither clamped nor
    // rounded, and the sky colour's alpha is kept.
    const ColorRGBAf sky = settings.GetAmbientSkyColor();
    const float rgba[4] = {GammaToLinearSpace(sky.r), GammaToLinearSpace(sky.g), GammaToLinearSpace(sky.b), sky.a};
    for (int face = 0; face < 6; ++face)
        FillFace(destination + face * faceFloats, faceSize, rgba);
    return SkyboxOutcome::kRendered;
}
