/*
 * Keeps a font's glyphs in two arrays: the stored table m_CharacterRects and m_GlyphCache, a
 * sorted copy that the lookups search. AwakeFromLoad rescales an old table, lets CacheRects
 * complete it and build the cache, then sets up faces and texture for a dynamic font;
 * AddCharacterInfo later appends to both arrays. Glyph queries meet in FindGlyph, which turns
 * character, size, style and scale into one key. Because the cache holds copies, a direct edit of
 * the table shows in lookups only after CacheRects runs again.
 */
#include "Modules/TextRendering/Public/FontImpl.h"

#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontTextureHooks.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/FontImpl.cpp"

namespace TextRendering
{
namespace
{
FontTextureHooks s_TextureHooks;

int32_t ClampSize(int32_t size) { return std::min(size, kMaxFontSize); }

bool KeyLess(const CharacterInfo& entry, const GlyphCacheKey& key) { return GetGlyphCacheKey(entry) < key; }
}

void SetFontTextureHooks(const FontTextureHooks& hooks) { s_TextureHooks = hooks; }

void OnFontTextureRebuilt()
{
    if (s_TextureHooks.textureRebuilt != nullptr)
        s_TextureHooks.textureRebuilt();
}

FontImpl::FontImpl(Font& font, MemLabelId label)
    : m_KerningValues(kMemNewDelete)
    , m_CharacterRects(label)
    , m_FontData(label)
    , m_FontNames(label)
    , m_FallbackFonts(label)
    , m_Font(font)
    , m_GlyphCache(kMemFont)
    , m_PlacedCells(kMemFont)
    , m_FaceTable(TRELM_NEW(FontFaceMap, kMemFont)())
{
    m_CurrentPosition = m_FreePositions.insert(Vector2Int(0, 0)).first;
}

FontImpl::~FontImpl()
{
    TRELM_DELETE(m_FaceTable, kMemFont);
}

void FontImpl::ResetFaces()
{
    if (m_FaceTable->IsEmpty())
        return;
    // The map is replaced, not emptied, so a reference taken from GetFaces before this call must
    // not be used after it.
    TRELM_DELETE(m_FaceTable, kMemFont);
    m_FaceTable = TRELM_NEW(FontFaceMap, kMemFont)();
}

int32_t FontImpl::CharacterToIndex(int32_t character) const
{
    // Only ASCII letters fold: folding the low byte of every code would alias U+0141 to 'A'.
    if (m_ConvertCase == 2 && character >= 'A' && character <= 'Z')
        character += 32;
    else if (m_ConvertCase == 1 && character >= 'a' && character <= 'z')
        character -= 32;
    // The offset is stored data: the index wraps as the unsigned glyph index does.
    return int32_t(uint32_t(character) - uint32_t(m_AsciiStartOffset));
}

// The result points into m_GlyphCache and holds good only until the next insertion or rebuild
// moves the entries.
CharacterInfo* FontImpl::FindGlyph(int32_t character, int32_t size, int32_t style, int32_t* errorBits, float scale)
{
    GlyphCacheKey key;
    key.index = uint32_t(CharacterToIndex(character));
    key.size = ClampSize(size == 0 ? m_Font.GetFontSize() : size);
    key.style = uint32_t(style);
    key.scale = scale;
    if (!IsDynamic())
    {
        int32_t errors = 0;
        if (key.size != m_Font.GetFontSize())
        {
            // Turns the search into a miss: CacheRects replaced zero sizes with the font's own, so
            // a 16-pixel font asked for 20 finds no entry of size 0.
            key.size = 0;
            errors |= kFontErrorSizeOverride;
        }
        if (key.style != 0)
        {
            // Unlike a wrong size, a style still gets a glyph, the one stored as style 0; the bit
            // reports the substitution.
            key.style = 0;
            errors |= kFontErrorStyleOverride;
        }
        key.scale = 1;
        if (errorBits != nullptr)
            *errorBits |= errors;
    }
    CharacterInfo* found = std::lower_bound(m_GlyphCache.begin(), m_GlyphCache.end(), key, KeyLess);
    // lower_bound gives the first entry not less than the key, which may be another glyph, so
    // equality has to be checked as well.
    if (found == m_GlyphCache.end() || !(GetGlyphCacheKey(*found) == key))
        return nullptr;
    return found;
}

bool FontImpl::HasCharacter(int32_t character, int32_t size, int32_t style)
{
    if (IsDynamic())
        return character >= 32;
    return HasCharacterInTexture(character, size, style, nullptr, 1);
}

bool FontImpl::HasCharacterInTexture(int32_t character, int32_t size, int32_t style, int32_t* errorBits, float scale)
{
    CharacterInfo* glyph = FindGlyph(character, size, style, errorBits, scale);
    if (glyph == nullptr)
        return false;
    // The stamp goes on the cache's copy; the entry in m_CharacterRects keeps its old value.
    glyph->lastUsedFrame = GetTimeSource().GetFrameCount();
    return true;
}

void FontImpl::GetCharacterRenderInfo(int32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped,
    int32_t* errorBits, float scale)
{
    const CharacterInfo* glyph = FindGlyph(character, size, style, errorBits, scale);
    vert = glyph != nullptr ? glyph->vert : Rectf(0, 0, 0, 0);
    uv = glyph != nullptr ? glyph->uv : Rectf(0, 0, 0, 0);
    flipped = glyph != nullptr && glyph->flipped;
}

float FontImpl::GetCharacterAdvance(int32_t character, int32_t size, int32_t style, int32_t* errorBits, float scale)
{
    const CharacterInfo* glyph = FindGlyph(character, size, style, errorBits, scale);
    return glyph != nullptr ? glyph->advance * m_Tracking : 0.0f;
}

void FontImpl::InsertIntoCache(const CharacterInfo& info)
{
    const GlyphCacheKey key = GetGlyphCacheKey(info);
    CharacterInfo* position = std::lower_bound(m_GlyphCache.begin(), m_GlyphCache.end(), key, KeyLess);
    // The first glyph with a key wins and a later one is dropped. Inserting at the lower bound
    // keeps the order that FindGlyph's search needs.
    if (position != m_GlyphCache.end() && GetGlyphCacheKey(*position) == key)
        return;
    m_GlyphCache.insert(position, info);
}

void FontImpl::AddCharacterInfo(const Rectf& uv, const Rectf& vert, int32_t character, bool flipped, int32_t size, int32_t style,
    float advance, float scale)
{
    CharacterInfo info;
    // No case folding here: on an upper-casing font 'k' would be stored as 107 while a lookup of
    // 'k' searches for 75, so the caller has to pass the folded code.
    info.index = uint32_t(character) - uint32_t(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.advance = advance;
    info.size = size == 0 ? m_Font.GetFontSize() : size;
    info.style = style;
    info.scale = scale;
    info.lastUsedFrame = GetTimeSource().GetFrameCount();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    InsertIntoCache(info);
}

void FontImpl::CacheRects()
{
    m_GlyphCache.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == 0xFFFFFFFFu)
            info.index = uint32_t(i);
        if (info.size == 0)
            info.size = m_Font.GetFontSize();
        InsertIntoCache(info);
    }
}

void FontImpl::AwakeFromLoad(int mode)
{
    // A negative scale marks the old format, and its magnitude is the number of cells across the
    // texture: -16 at width 512 gives 0.03125, so each glyph becomes 32 by -32 and an advance of
    // 0.5 becomes 16. The result is positive, so a second awakening skips this step.
    if (m_PixelScale < 0)
    {
        // An old grid font: the cells become glyph rectangles of the texture's real scale.
        Texture* texture = PPtr<Texture>(m_Font.GetTexture()).Get();
        const int32_t width = texture != nullptr ? texture->GetDataWidth() : 0;
        m_PixelScale = width > 0 ? -m_PixelScale / float(width) : 1.0f;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0, 0, 1.0f / m_PixelScale, -1.0f / m_PixelScale);
            info.advance /= m_PixelScale;
        }
        m_Font.SetLineSpacing(m_Font.GetLineSpacing() / m_PixelScale);
    }
    CacheRects();
    if (!IsDynamic())
    {
        if ((mode & 1) == 0)
            OnFontTextureRebuilt();
        return;
    }
    if (m_FontNames.empty())
    {
        TRELM_ERROR_OBJECT(m_Font.GetInstanceID(), "Font does not contain font names!");
        m_FontNames.push_back(core::string("Arial", m_FontNames.get_memory_label()));
    }
    SetupFontFacesFromMemory(m_Font);
    ResetCachedTexture();
    // Mode 3 has bit 0 set and tells script code alone; mode 2 tells the text meshes alone.
    if (mode == 0)
    {
        InvokeTextureRebuilt();
        OnFontTextureRebuilt();
    }
    else if ((mode & 1) != 0)
    {
        InvokeTextureRebuilt();
    }
    else
    {
        OnFontTextureRebuilt();
    }
}
}
