#pragma once
// A bitmap font's glyph table: FontGlyph (one character's rectangle in the font's pixel space,
// rows from the top, its offsets from the pen, advance, channel and kerning pairs) and BitmapFont
// (the glyphs with their nominal size and pixel space, the atlas sprite that holds them, and a
// look-up by character built on first use). Stored records. Main thread.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace Oxbel
{
class FontGlyph : public Tarnix::Object
{
    TARNIX_CLASS(FontGlyph, Tarnix::Object)
public:
    static FontGlyph* New();

    // The adjustment after `previous` (the first pair for it); 0 for 0, no list or no pair.
    int32_t GetKerning(int32_t previous);
    // Overwrites the first pair for `previous` or appends one.
    void SetKerning(int32_t previous, int32_t amount);
    // The rectangle clipped to [xMin, xMax] x [yMin, yMax], the offsets moved with its near edges.
    void Trim(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);

    int32_t index;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t offsetX;
    int32_t offsetY;
    int32_t advance;
    int32_t channel;
    Tarnix::List<int32_t>* kerning;
};

using GlyphList = Tarnix::List<FontGlyph*>;
using GlyphMap = Tarnix::Dictionary<int32_t, FontGlyph*>;

class BitmapFont : public Tarnix::Object
{
    TARNIX_CLASS(BitmapFont, Tarnix::Object)
public:
    void Ctor();
    static BitmapFont* New();

    bool GetIsValid() { return glyphs != nullptr && glyphs->Count() > 0; }
    int32_t GetGlyphCount() { return GetIsValid() ? glyphs->Count() : 0; }
    // The glyph of the character; with createIfMissing a new one is appended when there is none.
    // The look-up is filled from the list when empty (a character listed twice: the first).
    FontGlyph* GetGlyph(int32_t index, bool createIfMissing);
    FontGlyph* GetGlyph(int32_t index) { return GetGlyph(index, false); }
    void Clear();
    void Trim(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);

    int32_t charSize;
    int32_t baseOffset;
    int32_t texWidth;
    int32_t texHeight;
    Tarnix::String* spriteName;
    GlyphList* glyphs;
    GlyphMap* lookup;
};

void RegisterBitmapFont(Tarnix::Image* game);
} // namespace Oxbel
