#pragma once
// FontImpl: a font's glyph table, glyph cache, packing state and stored settings.
//
//   Glyph cache .......... CharacterToIndex, HasCharacterInTexture, GetCharacterRenderInfo,
//                          GetCharacterAdvance, AddCharacterInfo, CacheRects
//   Life cycle ........... AwakeFromLoad
//
// The cache is an array sorted by GlyphCacheKey: lookups are binary searches and allocate
// nothing. Sizes are clamped to 500 pixels everywhere. Main thread only.

#include "Modules/TextRendering/Public/CharacterInfo.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TextRendering
{
class Font;

// Error bits of a lookup on a static font.
enum FontLookupError : int32_t
{
    kFontErrorSizeOverride = 1,
    kFontErrorStyleOverride = 2,
};

constexpr int32_t kMaxFontSize = 500;
constexpr int32_t kDynamicFontConvertCase = -2;

typedef StoredPair<StoredPair<uint16_t, uint16_t>, float> KerningPair;

class FontImpl
{
public:
    FontImpl(Font& font, MemLabelId label);

    // Codes 0-127 fold to lower case (m_ConvertCase 2) or upper case (1); other codes stay
    // whole. Then less m_AsciiStartOffset.
    int32_t CharacterToIndex(int32_t character) const;

    // Dynamic font: any code of 32 or more. Static: found in the texture (stamped as used).
    bool HasCharacter(int32_t character, int32_t size, int32_t style);
    // errorBits may be null; it gets kFontError* bits for a static font's overrides.
    bool HasCharacterInTexture(int32_t character, int32_t size, int32_t style, int32_t* errorBits, float scale);
    // Zero rectangles and not flipped when the glyph is missing.
    void GetCharacterRenderInfo(int32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped,
        int32_t* errorBits, float scale);
    // advance x m_Tracking, 0 when missing.
    float GetCharacterAdvance(int32_t character, int32_t size, int32_t style, int32_t* errorBits, float scale);

    // Appends a glyph to the table and the cache (index: character less the start offset).
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, int32_t character, bool flipped, int32_t size, int32_t style,
        float advance, float scale);
    // Rebuilds the cache from m_CharacterRects (unset indices and sizes filled in first).
    void CacheRects();

    // Finishes an old grid font, caches the table, notifies per mode (0, bit 0).
    void AwakeFromLoad(int mode);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }
    const dynamic_array<CharacterInfo>& GetGlyphCache() const { return m_GlyphCache; }

    // Stored settings (the font's transfer reads and writes them in place).
    dynamic_array<KerningPair> m_KerningValues;
    float m_Tracking = 1;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    bool m_UseLegacyBoundsCalculation = false;
    bool m_ShouldRoundAdvanceValue = true;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    dynamic_array<uint8_t> m_FontData;
    dynamic_array<core::string> m_FontNames;
    dynamic_array<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0;
    float m_Descent = 0;
    int32_t m_FontRenderingMode = 0;

private:
    CharacterInfo* FindGlyph(int32_t character, int32_t size, int32_t style, int32_t* errorBits, float scale);
    void InsertIntoCache(const CharacterInfo& info);

    Font& m_Font;
    dynamic_array<CharacterInfo> m_GlyphCache;
};

// The text meshes' refresh after a font texture was rebuilt; the text-mesh cache installs it.
typedef void (*FontTextureRebuiltHook)();
void SetFontTextureRebuiltHook(FontTextureRebuiltHook hook);
void OnFontTextureRebuilt();
}
