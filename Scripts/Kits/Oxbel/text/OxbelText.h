#pragma once
// OxbelText: the kit's text layout engine, one process-wide set of settings read by static
// operations. A caller fills the settings, calls Refresh, then the operations; every pass fills
// them again first (labels share the one state). Main thread only.
//
//   settings and derived values   below; glyph metrics in OxbelTextGlyphs.cpp
//   markup                        OxbelTextMarkup.cpp (MarkupText.h on script strings)
//   line breaking and fitting     OxbelTextBreak.cpp
//   printing glyph quadrangles    OxbelTextPrint.cpp
//   measuring and hit testing     OxbelTextMeasure.cpp
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;
using ColorList = OxbelList<TE::Color>;
using FloatList = OxbelList<float>;
using VertexList = Tarnix::List<TE::Vector3>;
using UVList = Tarnix::List<TE::Vector2>;
using ColorsList = Tarnix::List<TE::Color>;
using IndexList = Tarnix::List<int32_t>;

enum class LineAlignment : int32_t
{
    Automatic = 0,
    Left = 1,
    Center = 2,
    Right = 3,
    Justified = 4,
};

enum class SymbolMode : int32_t
{
    Off = 0,
    Plain = 1,
    Tinted = 2,
    Unoutlined = 3,
};

// One glyph's quadrangle relative to the pen (layout units, y up; p0 the lower-left and p1 the
// upper-right corner of a bitmap glyph), its texture corners for the four vertices, pen
// advance and packed channel mask (0 for dynamic glyphs). One shared instance, refilled by
// every FetchGlyph.
struct GlyphQuad
{
    TE::Vector2 p0, p1;
    TE::Vector2 u0, u1, u2, u3;
    float advance;
    int32_t channel;
};

class OxbelText : public Tarnix::Object
{
    TARNIX_CLASS(OxbelText, Tarnix::Object)
public:
    static void Cctor();

    // The tag at index applied (pushed to or popped from colors when given, premultiplied when
    // asked) and index moved past it; false with nothing changed when none starts there.
    static bool ReadMarkupTag(Tarnix::String* text, int32_t& index, ColorList* colors, bool premultiply, int32_t& scriptMode, bool& bold,
                              bool& italic, bool& underline, bool& strike, bool& ignoreColor);
    static bool ReadMarkupTag(Tarnix::String* text, int32_t& index);
    // Every tag removed; none stays none.
    static Tarnix::String* StripSymbols(Tarnix::String* text);
    static float ParseAlphaByte(Tarnix::String* text, int32_t index);
    static TE::Color ParseColor(Tarnix::String* text, int32_t offset) { return ParseColorRgb(text, offset); }
    static TE::Color ParseColorRgb(Tarnix::String* text, int32_t offset);
    static TE::Color ParseColorRgba(Tarnix::String* text, int32_t offset);
    // "RRGGBB", "RRGGBBAA", "AA": upper-case, zero-padded.
    static Tarnix::String* EncodeColor(TE::Color color) { return EncodeColorRgb(color); }
    static Tarnix::String* EncodeColorRgb(TE::Color color);
    static Tarnix::String* EncodeColorRgba(TE::Color color);
    static Tarnix::String* EncodeAlphaByte(float alpha);
    // The colour's tag, the text, the pop tag.
    static Tarnix::String* EncodeColor(Tarnix::String* text, TE::Color color);
    static bool IsHexDigit(char16_t ch);
    static void LinkWebAddresses(Tarnix::String*& text, Tarnix::String* prefix, Tarnix::String* suffix);
    static bool LinkKeyword(Tarnix::String*& text, int32_t& index, Tarnix::String* keyword, Tarnix::String* target, Tarnix::String* prefix,
                            Tarnix::String* suffix);
    static bool LinkAddressAt(Tarnix::String*& text, int32_t& index, Tarnix::String* scheme, Tarnix::String* prefix, Tarnix::String* suffix);

    // ---- Glyph metrics -------------------------------------------------------------------
    static void Refresh() { Refresh(true); }
    // The derived values; with requestGlyphs and a dynamic font, its baseline measured anew.
    static void Refresh(bool requestGlyphs);
    static bool UsesDynamicFont() { return !bitmapFont; }
    // Empties the colour stack; a dynamic font rasterises the text's characters.
    static void PrepareText(Tarnix::String* text);
    static FontSymbol* MatchSymbol(Tarnix::String* text, int32_t offset, int32_t textLength);
    // Pen advance after prev (0 for none) times scale; 0 for a missing glyph.
    static float GlyphAdvance(int32_t ch, int32_t prev, float scale);
    // currentGlyph filled, or null for a missing glyph.
    static GlyphQuad* FetchGlyph(int32_t ch, int32_t prev, float scale);
    static bool IsSpaceLike(int32_t ch) { return ch == 0x20 || ch == 0x2009 || ch == 0x200A || ch == 0x200B; }

    // ---- Line breaking and fitting --------------------------------------------------------
    // The text with line feeds where it wraps in fitWidth x fitHeight and lineLimit; whether it
    // all fitted.
    static bool BreakLines(Tarnix::String* text, Tarnix::String*& finalText, bool keepCharCount, bool carryColors, bool useEllipsis);
    static bool BreakLines(Tarnix::String* text, Tarnix::String*& finalText, bool carryColors)
    {
        return BreakLines(text, finalText, false, carryColors, false);
    }
    static void EndLineInBuilder(std::u16string& builder);
    static void SpaceToNewline(std::u16string& builder);
    // How many leading characters to drop so that the rest fits fitWidth on one line.
    static int32_t FitOffset(Tarnix::String* text);
    static Tarnix::String* TailThatFits(Tarnix::String* text);

    // ---- Printing -------------------------------------------------------------------------
    // Glyph quadrangles appended (four vertices each; uvs and cols when given).
    static void PrintGlyphs(Tarnix::String* text, VertexList* verts, UVList* uvs, ColorsList* cols);
    // Shifts the vertices from start on for the alignment; perGlyph vertices per character.
    static void AlignLine(VertexList* verts, int32_t start, float printedWidth, int32_t perGlyph);

    // ---- Measuring and hit testing --------------------------------------------------------
    // The printed size rounded up to whole units; (0, 0) for no text.
    static TE::Vector2 MeasureText(Tarnix::String* text);
    // A point per character boundary with the character index it stands for.
    static void MapCharactersCoarse(Tarnix::String* text, VertexList* verts, IndexList* indices);
    // Per visible character its index and its cell's lower-left and upper-right corners.
    static void MapCharactersExact(Tarnix::String* text, VertexList* verts, IndexList* indices);
    static int32_t FindCharacterExact(VertexList* verts, IndexList* indices, float x, float y);
    // The lists must not be empty.
    static int32_t FindCharacterNearest(VertexList* verts, IndexList* indices, float x, float y);
    // The caret's quadrangle and the selection's (either list may be null).
    static void BuildCaretAndSelection(Tarnix::String* text, int32_t start, int32_t end, VertexList* caret, VertexList* highlight);

    // ---- Settings (filled by callers, in declaration order) -------------------------------
    // The fonts: bitmapFont for a bitmap font, else dynamicFont (an engine font object).
    static void SetBitmapFont(FontRef font);
    static void SetDynamicFont(TE::Object* font);
    static inline FontRef bitmapFont;
    static inline TE::Object* dynamicFont = nullptr;
    static inline GlyphQuad currentGlyph = {};
    static inline int32_t fontSize = 16;
    static inline float fontScale = 1.0f;
    static inline float densityScale = 1.0f;
    static inline int32_t fontStyle = 0;
    static inline LineAlignment alignment = LineAlignment::Left;
    static inline TE::Color baseColor = {1, 1, 1, 1};
    static inline int32_t boxWidth = 1000000;
    static inline int32_t boxHeight = 1000000;
    static inline int32_t fitWidth = 1000000;
    static inline int32_t fitHeight = 1000000;
    static inline int32_t lineLimit = 0;
    static inline bool useGradient = false;
    static inline TE::Color bottomColor = {1, 1, 1, 1};
    static inline TE::Color topColor = {1, 1, 1, 1};
    static inline bool parseMarkup = false;
    static inline float charSpacing = 0.0f;
    static inline float lineSpacing = 0.0f;
    static inline bool premultipliedAlpha = false;
    static inline SymbolMode symbolMode = SymbolMode::Off;

    // ---- Derived by Refresh ---------------------------------------------------------------
    static inline int32_t pixelSize = 16;
    static inline float advanceGap = 0.0f;
    static inline float lineAdvance = 16.0f;
    static inline float baselineOffset = 0.0f;
    static inline bool symbolsEnabled = false;

    // ---- Scratch shared by the passes -----------------------------------------------------
    static inline TE::Color clearColor = {0, 0, 0, 0};
    // The markup colour stack (made on first use).
    static ColorList* GetColorStack();
    static inline ColorList* colorStack = nullptr;
    static inline float markupAlpha = 1.0f;
    static inline DynamicCharacter scratchCharInfo = {};
    static inline FloatList* widthScratch = nullptr;
    static inline TE::Color gradientLow = {1, 1, 1, 1};
    static inline TE::Color gradientHigh = {1, 1, 1, 1};
    static const float boldOffsets[8];
};

void RegisterOxbelText(Tarnix::Image* game);
} // namespace Oxbel
