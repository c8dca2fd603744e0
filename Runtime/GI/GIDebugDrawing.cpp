/*
 * Turns GI debug views into immediate-mode quads and lines on the current device. A pass function
 * takes a material from GetMaterial, fills in its properties and then applies its pass. The
 * drawing functions emit geometry afterwards, with the vertex channels of the pass last set, so
 * the pass has to come first. The state shared between calls is the material table and the device,
 * whose viewport and matrices the drawing functions put back. The parameter, size and outline
 * calculations work on their arguments alone and need no device.
 */
#include "Runtime/GI/GIDebugDrawing.h"

#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

const ColorRGBAf kGIOutlineColor(51.0f / 255.0f, 111.0f / 255.0f, 244.0f / 255.0f, 95.0f / 255.0f);
const ColorRGBAf kGIHighlightedLayoutColor(250.0f / 255.0f, 250.0f / 255.0f, 0.0f, 95.0f / 255.0f);

namespace
{
    constexpr uint32_t kDebugMaterialHideFlags = 61;
    const ColorRGBAf kScaledFrameColor(1.0f, 1.0f, 1.0f, 1.0f);
    const ColorRGBAf kFrameColor(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

    struct Names
    {
        int32_t mainTex = GetPropertyId("_MainTex");
        int32_t staticUV1 = GetPropertyId("_StaticUV1");
        int32_t decodeHDR = GetPropertyId("_Decode_HDR");
        int32_t convertToLinear = GetPropertyId("_ConvertToLinearSpace");
        int32_t exposure = GetPropertyId("_Exposure");
        int32_t color = GetPropertyId("_Color");
        int lightmapST = BuiltinVectorParamIndex("trelm_LightmapST");
        int dynamicLightmapST = BuiltinVectorParamIndex("trelm_DynamicLightmapST");
    };
    const Names& GetNames()
    {
        // Built on the first call rather than during static initialisation, so the property ids
        // are not asked for before something is about to draw.
        static const Names names;
        return names;
    }

    // The values index both kShaderNames and s_Materials, so a new material needs its enumerator
    // and its shader name at the same position, before kDebugMaterialCount.
    enum DebugMaterial { kTextureUV, kColor, kUVsAsPositions, kDebugMaterialCount };
    const char* const kShaderNames[kDebugMaterialCount] = {"Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions"};
    PPtr<Material> s_Materials[kDebugMaterialCount];

    // Drops the references without destroying the materials; the next GetMaterial after it starts
    // from the shader again.
    void ForgetMaterials(void*)
    {
        for (PPtr<Material>& material : s_Materials)
            material = PPtr<Material>();
    }
    RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, &ForgetMaterials, 0);

    // Returns the kept material, or makes it. A failed lookup is not remembered: with no script
    // mapper or no such shader the result is null and the next call tries again, so a shader that
    // turns up later is still found.
    Material* GetMaterial(DebugMaterial which)
    {
        if (Material* material = s_Materials[which])
            return material;
        const ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(kShaderNames[which])) : nullptr;
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(*shader, kDebugMaterialHideFlags);
        s_Materials[which] = PPtr<Material>(material);
        return material;
    }

    // Both lightmap transforms get the same value, so the view is placed alike whichever of the
    // two UV sets the shader reads.
    void SetLightmapST(GfxDevice& device, const Vector4f& st)
    {
        device.SetBuiltinVector(GetNames().lightmapST, st);
        device.SetBuiltinVector(GetNames().dynamicLightmapST, st);
    }

    // Fills the viewport with a quad whose texture coordinates equal its positions. It relies on
    // the caller for a projection that maps 0..1 to the whole viewport, and for a pass set just
    // before, because the channels are read from that pass. The viewport stays changed on return.
    void DrawUnitQuad(GfxDevice& device, const RectInt& viewport)
    {
        device.SetViewport(viewport);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(kPrimitiveQuads, uint32_t(Material::GetLastSetPassChannels()));
        for (const auto& corner : corners)
        {
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
    }
}

// The decode vector has to match how the kind's texture is stored. Irradiance gets the factor 5
// just when the device can't sample RGB9e5, the case in which BuildSystemTexture falls back to
// RGBM. Baked passes on the caller's decode values and asks for no conversion even in gamma space.
// The default case takes its UV flag from GetGITextureUVSet, and the baked case's fixed 1 agrees
// with it.
GITextureViewParameters GetGITextureViewParameters(int kind, bool deviceSamplesRGB9e5, bool gammaColorSpace, const Vector4f& bakedDecode)
{
    const Vector4f plain(-1.0f, 1.0f, 0.0f, 0.0f);
    switch (kind)
    {
    case kGITextureTypeIrradiance:
        return {deviceSamplesRGB9e5 ? plain : Vector4f(5.0f, 1.0f, 0.0f, 0.0f), gammaColorSpace ? 1.0f : 0.0f, 0.0f};
    case kGITextureTypeEmissive:
        return {plain, gammaColorSpace ? 1.0f : 0.0f, 0.0f};
    case kGITextureTypeBaked:
        return {bakedDecode, 0.0f, 1.0f};
    default:
        return {plain, 0.0f, GetGITextureUVSet(kind) == 0 ? 1.0f : 0.0f};
    }
}

int GetGITextureUVSet(int kind)
{
    return kind == 5 || kind == 6 || (kind >= 8 && kind <= 14) ? 0 : 1;
}

void ComputeGITextureOverlaySize(int textureWidth, int textureHeight, float displayScale, int screenWidth, int screenHeight, int& width, int& height)
{
    width = textureWidth;
    height = textureHeight;
    // Written as a negated comparison so that a NaN scale also keeps the texture's own size. The
    // size checks keep the divisions below away from zero.
    if (!(displayScale > 0.0f) || textureWidth <= 0 || textureHeight <= 0)
        return;
    const float aspect = float(textureHeight) / float(textureWidth);
    // The height is the smaller of what the screen's height allows and what its width allows at
    // this aspect; the width then follows from it, so the ratio holds up to truncation. A 32 × 64
    // texture at scale 1 on 1136 × 640 has aspect 2: min(630, 2 × 1126) = 630, and 630 / 2 gives
    // width 315.
    height = std::min(int((float(screenHeight) - 10.0f + 0.5f) * displayScale), int(aspect * float(int((float(screenWidth) - 10.0f + 0.5f) * displayScale))));
    width = int(float(height) / aspect);
}

void BuildGIBoundsOutline(const AABB& bounds, Vector3f vertices[24])
{
    const Vector3f c = bounds.GetCenter();
    const Vector3f e = bounds.GetExtent() + bounds.GetExtent() * 0.01f;
    // Corners 0 to 3 go round the bottom face and corner i + 4 lies straight above corner i. Both
    // loops below depend on this order.
    const Vector3f corner[8] = {
        c + Vector3f(-e.x, -e.y, -e.z), c + Vector3f(e.x, -e.y, -e.z), c + Vector3f(e.x, -e.y, e.z), c + Vector3f(-e.x, -e.y, e.z),
        c + Vector3f(-e.x, e.y, -e.z),  c + Vector3f(e.x, e.y, -e.z),  c + Vector3f(e.x, e.y, e.z),  c + Vector3f(-e.x, e.y, e.z),
    };
    int n = 0;
    for (int face = 0; face < 2; ++face)
        for (int i = 0; i < 4; ++i)
        {
            vertices[n++] = corner[face * 4 + i];
            // The modulo closes the loop: for the top face's last edge, i = 3 joins corner 7 to
            // corner 4.
            vertices[n++] = corner[face * 4 + (i + 1) % 4];
        }
    for (int i = 0; i < 4; ++i)
    {
        vertices[n++] = corner[i];
        vertices[n++] = corner[4 + i];
    }
}

int SetTextureViewPass(Texture* texture, int kind, const Vector4f& lightmapST, const Vector4f& decodeHDR, float exposure)
{
    Material* material = GetMaterial(kTextureUV);
    if (material == nullptr)
        return -1;
    GfxDevice& device = GetGfxDevice();
    // The device is touched only after the material check, so a missing shader leaves its state as
    // it was.
    SetLightmapST(device, lightmapST);
    const bool rgb9e5 = GetGraphicsCaps().IsFormatSupported(kFormatRGB9E5_UFloat, 1u);
    const GITextureViewParameters parameters = GetGITextureViewParameters(kind, rgb9e5, GetActiveColorSpace() == ColorSpace::Gamma, decodeHDR);
    const Names& names = GetNames();
    material->SetTexture(names.mainTex, texture);
    material->SetFloat(names.staticUV1, parameters.staticUV1);
    material->SetVector(names.decodeHDR, parameters.decodeHDR);
    material->SetFloat(names.convertToLinear, parameters.convertToLinearSpace);
    material->SetFloat(names.exposure, exposure);
    // Applied last, once the material holds this call's values; a property set after this point
    // would miss the pass.
    material->SetPassWithShader(0, GetDefaultPassContext(), 0);
    return 0;
}

int SetColorPass(const ColorRGBAf& color)
{
    Material* material = GetMaterial(kColor);
    if (material == nullptr)
        return -1;
    material->SetColor(GetNames().color, color);
    material->SetPassWithShader(0, GetDefaultPassContext(), 0);
    return 0;
}

int SetUVLayoutPass(const ColorRGBAf& color, const Vector4f& lightmapST, int uvSet)
{
    if (uvSet == -1)
        return -1;
    Material* material = GetMaterial(kUVsAsPositions);
    if (material == nullptr)
        return -1;
    SetLightmapST(GetGfxDevice(), lightmapST);
    material->SetColor(GetNames().color, color);
    material->SetFloat(GetNames().staticUV1, uvSet == 0 ? 1.0f : 0.0f);
    material->SetPassWithShader(0, GetDefaultPassContext(), 0);
    return 0;
}

void DrawGITextureOverlay(Texture* texture, int kind, Object*, float displayScale)
{
    // Nothing touches the device unless something can be drawn.
    if (texture == nullptr || (GetMaterial(kColor) == nullptr && GetMaterial(kTextureUV) == nullptr))
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    // Puts the device's matrices back at the end of the scope. The viewport is restored by hand on
    // the last line.
    ScopedDeviceMatrices matrices(device);
    int width, height;
    ComputeGITextureOverlaySize(texture->GetDataWidth(), texture->GetDataHeight(), displayScale, GetScreenManager().GetWidth(), GetScreenManager().GetHeight(), width,
                                height);
    Matrix4x4f projection;
    // Maps the unit square onto the viewport with y flipped, as DrawUnitQuad expects.
    projection.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (SetColorPass(displayScale > 0.0f ? kScaledFrameColor : kFrameColor) == 0)
        DrawUnitQuad(device, RectInt {4, 4, width + 2, height + 2});
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const Vector4f decode = settings != nullptr ? settings->GetLightmapDecodeValues() : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    if (SetTextureViewPass(texture, kind, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), decode, 0.0f) == 0)
        DrawUnitQuad(device, RectInt {5, 5, width, height});
    device.SetViewport(viewport);
}

void DrawUVLayout(int, Renderer*, bool)
{
}

void DrawBoundsOutline(const AABB& bounds)
{
    if (GetMaterial(kColor) == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The bounds are taken as world positions already, so the world matrix must not move them;
    // view and projection stay those of the caller.
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The result needs no check, as the material was found above.
    SetColorPass(kGIOutlineColor);
    Vector3f vertices[24];
    BuildGIBoundsOutline(bounds, vertices);
    // The two faces as a batch each, then each vertical edge on its own.
    const int batches[6][2] = {{0, 8}, {8, 8}, {16, 2}, {18, 2}, {20, 2}, {22, 2}};
    for (const auto& batch : batches)
    {
        device.ImmediateBegin(kPrimitiveLines, uint32_t(Material::GetLastSetPassChannels()));
        for (int i = batch[0]; i < batch[0] + batch[1]; ++i)
            device.ImmediateVertex(vertices[i].x, vertices[i].y, vertices[i].z);
        device.ImmediateEnd();
    }
    device.SetWorldMatrix(world);
}
