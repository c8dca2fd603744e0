/*
 * Makes the GUI's materials and its two small textures on first request and keeps handles to them.
 * Each getter returns the object its handle resolves to and builds a new one when that is null, so
 * callers should ask again instead of keeping the pointer. Making a material first makes sure of
 * the clip texture, whose creation also publishes it to the shader programs.
 */
#include "Modules/IMGUI/GUIMaterials.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstring>

namespace GUIMaterialsInternal
{
    constexpr uint32_t kKeptHideFlags = 61;
    constexpr int kClipTextureSize = 16;
    constexpr uint32_t kAlpha8Format = 54;
    constexpr uint32_t kRGBA8Format = 8;
    constexpr int kWhiteTextureSize = 4;
    constexpr int kMaterialCount = 4;

    struct MaterialRow
    {
        const char* shader;
        // "_ManualTex2SRGB" tells the shader whether to linearise the texture itself.
        bool manualSRGB;
    };
    // By GUIMaterialKind.
    const MaterialRow kMaterials[kMaterialCount] = {
        {"Hidden/Internal-GUITextureBlit", true},
        {"Hidden/Internal-GUITextureClip", true},
        {"Hidden/Internal-GUITextureClipText", false},
        {"Hidden/Internal-GUIRoundedRect", true},
    };

    PPtr<Material> g_Materials[kMaterialCount];
    PPtr<Texture2D> g_ClipTexture;
    PPtr<Texture2D> g_WhiteTexture;

    void WriteClipTexel(Texture2D*, void* pixel, int x, int y, int width, int height)
    {
        // In the 16 x 16 texture, columns and rows 0 and 15 are 0 and those from 1 to 14 are 255,
        // which gives an opaque interior with a transparent border one texel wide.
        const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        *static_cast<uint8_t*>(pixel) = edge ? 0 : 255;
    }

    void WriteWhiteTexel(Texture2D*, void* pixel, int, int, int, int)
    {
        // An RGBA8 pixel is four bytes, so this writes opaque white.
        std::memset(pixel, 255, 4);
    }

    Texture2D* MakeClipTexture()
    {
        Texture2D* texture = CreateFilledTexture("TrelmGUIClip", kClipTextureSize, kClipTextureSize, kAlpha8Format, &WriteClipTexel, false);
        // Point filtering keeps the step from 255 to 0 sharp, where blending would fade the clip
        // edge. Clamping makes coordinates outside the texture read the border's 0, where
        // repeating would bring the interior back.
        texture->SetFilterModeInternal(TextureSettings::kFilterPoint);
        texture->SetWrapModeUVW(TextureSettings::kWrapClamp);
        if (ShaderPassContext* context = GetDefaultPassContextIfAny())
        {
            FastPropertyName property;
            property.Init("_GUIClipTexture");
            ShaderTexturePropertyName name;
            name.name = property.index;
            // Set on the pass context, so the materials need not hold the texture themselves.
            context->m_Properties.SetTextureWithDimension(name, texture);
        }
        return texture;
    }
}

Texture2D* GetGUIClipTexture()
{
    using namespace GUIMaterialsInternal;
    if (Texture2D* texture = g_ClipTexture)
        return texture;
    Texture2D* texture = MakeClipTexture();
    g_ClipTexture = PPtr<Texture2D>(texture);
    return texture;
}

Texture2D* GetGUIWhiteTexture()
{
    using namespace GUIMaterialsInternal;
    if (Texture2D* texture = g_WhiteTexture)
        return texture;
    Texture2D* texture = CreateFilledTexture("TrelmGUIWhite", kWhiteTextureSize, kWhiteTextureSize, kRGBA8Format, &WriteWhiteTexel, false);
    g_WhiteTexture = PPtr<Texture2D>(texture);
    return texture;
}

Material* GetGUIMaterial(GUIMaterialKind kind)
{
    using namespace GUIMaterialsInternal;
    // Checked before the kind indexes either table.
    if (kind < 0 || kind >= kMaterialCount)
        return nullptr;
    if (Material* material = g_Materials[kind])
        return material;
    // Called for its effect only: the clip texture has to exist before a material that samples it
    // draws.
    GetGUIClipTexture();
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(kMaterials[kind].shader)) : nullptr;
    // A failure is not stored, so a later call looks for the shader again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kKeptHideFlags);
    if (kMaterials[kind].manualSRGB)
    {
        FastPropertyName property;
        property.Init("_ManualTex2SRGB");
        // The colour space is read when the material is made, and the cached material keeps that
        // value.
        material->SetFloat(property.index, GetActiveColorSpace() == ColorSpace::Linear ? 1.0f : 0.0f);
    }
    g_Materials[kind] = PPtr<Material>(material);
    return material;
}

void ForgetGUIMaterials()
{
    using namespace GUIMaterialsInternal;
    // Only the handles are cleared, and the objects are not destroyed here. The next getter call
    // builds new ones.
    for (PPtr<Material>& material : g_Materials)
        material = PPtr<Material>();
    g_ClipTexture = PPtr<Texture2D>();
    g_WhiteTexture = PPtr<Texture2D>();
}
