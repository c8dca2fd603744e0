/*
 * Builds the font, material and texture objects for a static or a dynamic font definition, and
 * measures font files with FreeType. MakeCommon does the checks and object set-up both kinds
 * share; MakeStaticFont and MakeDynamicFont then fill the font's implementation record with their
 * own data. The FontObjects passed in should start out empty, because the failure paths destroy
 * whatever it holds and MakeDynamicFont tells its errors apart by whether a font is there.
 */
#include "Tools/DataBuilder/FontWriter.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
    // A dynamic font's texture: the size the packer starts at, one byte (alpha) a texel.
    constexpr int32_t kDynamicTextureSide = 256;
    constexpr int32_t kAlpha8Format = 1;

    // On failure this leaves the objects made so far in out and does not destroy them; both
    // callers follow a false result with out.Destroy. error is written through unchecked, so it
    // must not be null.
    bool MakeCommon(const char* name, int32_t fontSize, Texture2D* texture, Shader* shader, FontObjects& out, std::string* error)
    {
        // Recorded before any check, so that the caller's Destroy also releases the texture when
        // this refuses.
        out.texture = texture;
        if (texture == nullptr || shader == nullptr)
        {
            *error = std::string("font '") + name + "': " + (texture == nullptr ? "no texture" : "no shader");
            return false;
        }
        // Both ends are accepted: 0 and 500 pass, -1 and 501 are refused.
        if (fontSize < 0 || fontSize > TextRendering::kMaxFontSize)
        {
            *error = std::string("font '") + name + "': size " + std::to_string(fontSize) + " is outside 0..500";
            return false;
        }
        texture->SetName(name);
        out.material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
        out.material->SetName(name);
        out.material->SetShader(shader);
        // The shader may be a stand-in that declares no properties, so the values go into the
        // material's stored record itself: a loaded font's material draws with its texture.
        FastPropertyName color;
        color.Init("_Color");
        out.material->GetSavedProperties().m_Colors[color.index] = ColorRGBAf(1, 1, 1, 1);
        out.material->SetColor(color.index, ColorRGBAf(1, 1, 1, 1));
        FastPropertyName mainTexture;
        mainTexture.Init("_MainTex");
        out.material->GetSavedProperties().m_TexEnvs[mainTexture.index].m_Texture = PPtr<Texture>(texture);
        out.material->SetTexture(mainTexture.index, texture);

        out.font = CreateObjectFromCode<TextRendering::Font>();
        if (out.font == nullptr)
        {
            *error = std::string("font '") + name + "': the font class is not registered";
            return false;
        }
        out.font->SetName(name);
        out.font->SetFontSize(fontSize);
        // The font is handed identifiers and not pointers, so the material and texture have to
        // exist by now.
        out.font->SetMaterial(out.material->GetInstanceID());
        out.font->SetTexture(texture->GetInstanceID());
        return true;
    }
}

void FontObjects::Destroy()
{
    // Users go before what they use: the font, then the material, then the texture. Null entries
    // are skipped, which lets this clean up a half-built set.
    for (Object* object : {static_cast<Object*>(font), static_cast<Object*>(material), static_cast<Object*>(texture)})
        if (object != nullptr)
            Object::DestroyObject(object);
    // Cleared so that a second Destroy does nothing.
    font = nullptr;
    material = nullptr;
    texture = nullptr;
}

bool MakeStaticFont(const StaticFontDef& def, Texture2D* texture, Shader* shader, FontObjects& out, std::string* error)
{
    if (def.convertCase < 0 || def.convertCase > 2)
    {
        *error = std::string("font '") + def.name + "': case conversion " + std::to_string(def.convertCase) + " is none of 0, 1, 2";
        // The texture was taken over by the call, so it is put into out for Destroy to release
        // even though nothing has been built yet.
        out.texture = texture;
        out.Destroy();
        return false;
    }
    if (!MakeCommon(def.name, def.fontSize, texture, shader, out, error))
    {
        out.Destroy();
        return false;
    }
    out.font->SetLineSpacing(def.lineSpacing);
    TextRendering::FontImpl& impl = out.font->GetImpl();
    impl.m_Ascent = def.ascent;
    impl.m_Descent = def.descent;
    impl.m_AsciiStartOffset = def.asciiStartOffset;
    impl.m_ConvertCase = def.convertCase;
    impl.m_CharacterRects.clear();
    for (const CharacterInfo& glyph : def.glyphs)
        impl.m_CharacterRects.push_back(glyph);
    // Kept in key order: the layout finds a pair by binary search.
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> kerning(def.kerning);
    // Sorts a copy, since def is const. Keys compare by first character and then second, so ('a',
    // 'b') comes before ('b', 'a'); pairs with equal keys are both kept, in the order given.
    std::stable_sort(kerning.begin(), kerning.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    impl.m_KerningValues.clear();
    for (const auto& pair : kerning)
    {
        TextRendering::KerningPair stored;
        stored.first.first = pair.first.first;
        stored.first.second = pair.first.second;
        stored.second = pair.second;
        impl.m_KerningValues.push_back(stored);
    }
    return true;
}

bool MakeDynamicFont(const DynamicFontDef& def, Shader* shader, FontObjects& out, std::string* error)
{
    // This check and the next come before anything is created, so they can return without touching
    // out.
    if (def.fontData.empty())
    {
        *error = std::string("font '") + def.name + "': no font file bytes";
        return false;
    }
    if (def.renderingMode < 0 || def.renderingMode > 3)
    {
        *error = std::string("font '") + def.name + "': rendering mode " + std::to_string(def.renderingMode) + " is none of 0..3";
        return false;
    }

    Texture2DDef textureDef;
    textureDef.name = def.name;
    textureDef.width = textureDef.height = kDynamicTextureSide;
    textureDef.format = kAlpha8Format;
    textureDef.readable = true;
    Texture2DWriter textures("");
    // One zero byte a texel, 65536 in all, so the texture starts fully transparent.
    const std::vector<uint8_t> clear(size_t(kDynamicTextureSide) * kDynamicTextureSide, 0);
    Texture2D* texture = textures.AddTexture(textureDef, clear, error);
    FontFileMetrics metrics;
    // The order matters: a missing texture or a refused size is reported by MakeCommon before the
    // font file is opened at all.
    if (!MakeCommon(def.name, def.fontSize, texture, shader, out, error) || !MeasureFontFile(def.fontData, def.fontSize, metrics))
    {
        // MakeCommon sets out.font only after its checks have passed, so a font here means that
        // measuring failed. Otherwise the message MakeCommon wrote is kept.
        if (out.font != nullptr)
            *error = std::string("font '") + def.name + "': the font file cannot be read";
        out.Destroy();
        return false;
    }
    TextRendering::FontImpl& impl = out.font->GetImpl();
    impl.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    impl.m_FontRenderingMode = def.renderingMode;
    impl.m_Ascent = metrics.ascent;
    impl.m_Descent = metrics.descent;
    out.font->SetLineSpacing(metrics.lineSpacing);
    // The resized array holds garbage until the copy below fills it; the check at the top
    // guarantees at least one byte to copy.
    impl.m_FontData.resize_uninitialized(def.fontData.size());
    memcpy(impl.m_FontData.data(), def.fontData.data(), def.fontData.size());
    impl.m_FontNames.clear();
    for (const std::string& name : def.fontNames)
        impl.m_FontNames.push_back(core::string(name.c_str(), impl.m_FontNames.get_memory_label()));
    impl.m_FallbackFonts.clear();
    // Fallbacks are kept as references by instance identifier and are not looked up here.
    for (int32_t fallback : def.fallbackFonts)
        impl.m_FallbackFonts.push_back(PPtr<TextRendering::Font>(fallback));
    return true;
}

bool ReadFontFile(const char* path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // Replaces what bytes held. An empty file reads successfully as an empty vector, which
    // MakeDynamicFont then refuses.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool MeasureFontFile(const std::vector<uint8_t>& bytes, int32_t fontSize, FontFileMetrics& metrics)
{
    FT_Library library = nullptr;
    if (bytes.empty() || FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    // Index 0 picks the first face. FreeType reads from the caller's buffer without copying it, so
    // bytes must stay alive until the face is closed.
    const bool opened = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0;
    // A face with no units per em cannot be scaled and would divide by zero below, so it counts as
    // unmeasured.
    const bool measured = opened && face->units_per_EM != 0;
    if (measured)
    {
        // Font units to pixels: at size 20 with 2048 units per em, a descender of -434 becomes
        // -434 * 20 / 2048, about -4.24.
        const float scale = float(fontSize) / float(face->units_per_EM);
        metrics.ascent = float(face->ascender) * scale;
        metrics.descent = float(face->descender) * scale;
        metrics.lineSpacing = float(face->height) * scale;
    }
    // The face is closed before the library that owns it, and the library is closed on failure
    // too.
    if (opened)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return measured;
}
