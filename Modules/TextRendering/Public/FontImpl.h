#pragma once
// FontImpl: a font's glyph table, glyph cache, packing state and stored settings.
//
//   Glyph cache .......... CharacterToIndex, HasCharacterInTexture, GetCharacterRenderInfo,
//                          GetCharacterAdvance, AddCharacterInfo, CacheRects
//   Requests ............. RequestCharacters, GetCharacterIndexAtWidth (FontRequest.cpp)
//   Texture packing ...... AddCharacterToTexture, IsCellFree, GrowTexture, ResetCachedTexture,
//                          ResetPackingState (FontTexturePacking.cpp)
//   Life cycle ........... AwakeFromLoad, InvokeTextureRebuilt
//
// The cache is an array sorted by GlyphCacheKey: lookups are binary searches and allocate
// nothing. Sizes are clamped to 500 pixels everywhere. A dynamic font packs its glyphs into
// square blocks of its texture, block after block; a full texture grows or is rebuilt with the
// glyphs in use. Main thread only.

#include "Modules/TextRendering/Public/CharacterInfo.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <set>

struct RichTextTag;

namespace TextRendering
{
class Font;
class FontFaceMap;

// Error bits of a lookup on a static font.
enum FontLookupError : int32_t
{
    kFontErrorSizeOverride = 1,
    kFontErrorStyleOverride = 2,
};

constexpr int32_t kMaxFontSize = 500;
// A font texture's side never passes this (nor the device's maximum).
constexpr uint32_t kMaxFontTextureSize = 4096;
constexpr int32_t kDynamicFontConvertCase = -2;

typedef StoredPair<StoredPair<uint16_t, uint16_t>, float> KerningPair;

// Free corners of a packing block, nearest the block's top-left first: by x + y, then x.
struct FreePositionLess
{
    bool operator()(const Vector2Int& a, const Vector2Int& b) const
    {
        const int64_t sumA = int64_t(a.x) + a.y;
        const int64_t sumB = int64_t(b.x) + b.y;
        return sumA != sumB ? sumA < sumB : a.x < b.x;
    }
};
typedef std::set<Vector2Int, FreePositionLess, stl_allocator<Vector2Int, kMemFontId>> FreePositionSet;

class FontImpl
{
public:
    FontImpl(Font& font, MemLabelId label);
    ~FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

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

    // Finishes an old grid font, caches the table; a dynamic font sets up its faces and clears
    // its texture. Notifies per mode (0: both, bit 0: script code only, else text meshes only).
    void AwakeFromLoad(int mode);

    // Makes every glyph of chars (count UTF-16 units; tags may be null) present at the size,
    // style and scale it is drawn with; a full texture grows or is rebuilt with the glyphs in
    // use this frame. True on a static font; false when the texture cannot be reset.
    bool RequestCharacters(const uint16_t* chars, int32_t count, int32_t size, int32_t style,
        const dynamic_array<RichTextTag>* tags, float scale);
    // The index of the first character whose advances (scale 1) pass width; count when none
    // does, 0 for an empty text, -1 when a character has advance 0.
    int32_t GetCharacterIndexAtWidth(const uint16_t* chars, int32_t count, int32_t size, int32_t style, float width);

    // Renders and places one glyph; false when no block of the texture has room.
    bool AddCharacterToTexture(int32_t character, int32_t size, int32_t style, float scale);
    // In block coordinates: inside the block and over no placed cell.
    bool IsCellFree(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Doubles the packing width or height (the smaller); the block side follows glyphPixels.
    void GrowTexture(int32_t glyphPixels);
    // Empties the glyphs and clears the texture at the packing size (re-created when needed).
    // False past the size limit (logged, size clamped), without a 2-D texture, or when the
    // texture cannot be re-created.
    bool ResetCachedTexture();
    void ResetPackingState();

    // Calls "InvokeTextureRebuilt_Internal" of the script class "TrelmEngine.Font" with the
    // font's wrapper (nothing without either).
    void InvokeTextureRebuilt();

    FontFaceMap& GetFaces() { return *m_FaceTable; }
    // Closes the faces (the bytes they read are about to change).
    void ResetFaces();
    uint32_t GetTextureWidth() const { return m_TextureWidth; }
    uint32_t GetTextureHeight() const { return m_TextureHeight; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetBlockIndex() const { return m_BlockIndex; }
    const dynamic_array<RectInt>& GetPlacedCells() const { return m_PlacedCells; }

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
    // A free position of the current block for a cw x ch cell, moving on through the blocks.
    bool FindFreePosition(int32_t cw, int32_t ch, FreePositionSet::iterator& position);
    void WriteGlyphPixels(const uint8_t* image, int32_t x, int32_t y, int32_t width, int32_t height);

    Font& m_Font;
    dynamic_array<CharacterInfo> m_GlyphCache;
    dynamic_array<RectInt> m_PlacedCells;
    FreePositionSet m_FreePositions;
    FreePositionSet::iterator m_CurrentPosition;
    uint32_t m_TextureWidth = 256;
    uint32_t m_TextureHeight = 256;
    uint32_t m_BlockSize = 1;
    uint32_t m_BlockIndex = 0;
    int32_t m_RebuildNesting = 0;
    // A request added glyphs through the CPU-side image: the texture is applied once at its end.
    bool m_PendingApply = false;
    FontFaceMap* m_FaceTable;
};

// Tells the text meshes (FontTextureHooks) that a font texture was rebuilt.
void OnFontTextureRebuilt();
// Resets every live font's texture, then refreshes the text meshes once.
void ResetAllFontTextures();
}
