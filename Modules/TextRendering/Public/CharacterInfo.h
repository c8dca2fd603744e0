#pragma once
// One glyph of a font (CharacterInfo) and the key the glyph cache orders glyphs by.

#include "Runtime/Math/Rect.h"

#include <cstdint>

struct CharacterInfo
{
    // The character code after case folding and the start offset; all ones until set.
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv = Rectf(0, 0, 0, 0);       // texture coordinates
    Rectf vert = Rectf(0, 0, 0, 0);     // glyph units from the pen; height < 0 reaches below y
    float advance = 0;                  // glyph units
    int32_t size = 0;                   // pixels rendered at; 0 in stored data: the font's size
    int32_t style = 0;
    float scale = 1;
    int32_t lastUsedFrame = 0;          // the time source's frame count at the last lookup
    bool flipped = false;               // the image is stored turned a quarter

    static const char* GetTypeString() { return "CharacterInfo"; }
    // Stored at version 2: index, uv, vert, advance ("width" before), flipped.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// (index, size, style, scale): one cache entry per key.
struct GlyphCacheKey
{
    uint32_t index;
    int32_t size;
    uint32_t style;
    float scale;
};

inline GlyphCacheKey GetGlyphCacheKey(const CharacterInfo& info)
{
    return GlyphCacheKey{info.index, info.size, uint32_t(info.style), info.scale};
}

// Index ascending, size ascending, style descending, scale ascending.
inline bool operator<(const GlyphCacheKey& a, const GlyphCacheKey& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return a.style > b.style;
    return a.scale < b.scale;
}

inline bool operator==(const GlyphCacheKey& a, const GlyphCacheKey& b)
{
    return !(a < b) && !(b < a);
}
