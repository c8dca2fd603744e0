#pragma once
// pnroTextMeshBuilder: turns a text, a bitmap font and a text record into glyph quads (four
// vertices a character: upper pair from cornerA.y, lower pair from cornerB.y), measures texts,
// places lines for the record's alignment and reads the caret codes (colours, colour gradients,
// texture gradients, a literal caret). It writes only into arrays the caller owns, sized for the
// text's length within the character limit (a stored limit may be far past any text); cells
// beyond the glyphs collapse to a point. Measuring and building read
// the codes with one scanner, so a measured width is the built width. The shared input and the
// current colours are class-wide: main thread only, one PrepareInput -> operation at a time.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Platform/Tarnix/Object.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroFontData;
class pnroGlyph;
class pnroTextRecord;

class pnroTextGeometryInput : public Tarnix::Object
{
    TARNIX_CLASS(pnroTextGeometryInput, Tarnix::Object)
public:
    void Ctor();

    pnroTextRecord* textRecord;
    pnroFontData* font;
    Tarnix::String* text;
};

class pnroTextMeshBuilder : public Tarnix::Object
{
    TARNIX_CLASS(pnroTextMeshBuilder, Tarnix::Object)
public:
    using Vector3Array = Tarnix::ArrayOf<TE::Vector3>;
    using Vector2Array = Tarnix::ArrayOf<TE::Vector2>;
    using Color32Array = Tarnix::ArrayOf<TE::Color32>;
    using IndexArray = Tarnix::ArrayOf<int32_t>;

    static void Cctor();

    static pnroTextGeometryInput* PrepareInput(pnroTextRecord* textRecord, pnroFontData* font, Tarnix::String* text);
    // Not script API: the cells geometry is sized for, the character limit or the text's length
    // if less, and why a count past kMaxTextCharacters (which gets none) is refused.
    static int32_t WantedCells(pnroTextGeometryInput* input);
    static std::string TooManyCharacters(pnroTextGeometryInput* input);
    // WantedCells x 4 vertices and x 6 indices (a negative limit counts as none; past
    // kMaxTextCharacters none, reported).
    static void GeometryCounts(pnroTextGeometryInput* input, int32_t& vertexCount, int32_t& indexCount);
    // Returns the glyphs drawn. Arrays too short for firstVertex + the counts are refused with
    // an assertion record (an error in release builds) and nothing is written.
    static int32_t BuildGlyphGeometry(Vector3Array* positions, Vector2Array* uvs, Vector2Array* gradientUvs, Color32Array* colours,
                                      int32_t firstVertex, pnroTextGeometryInput* input);
    static void BuildQuadIndices(IndexArray* indices, int32_t firstIndex, int32_t firstVertex, pnroTextGeometryInput* input);
    // (width, -downward extent) of the text as the build lays it out.
    static TE::Vector2 MeasureText(Tarnix::String* text, pnroTextGeometryInput* input);
    static float VerticalAnchorOffset(pnroTextGeometryInput* input, float height);
    static float HorizontalAnchorOffset(pnroTextGeometryInput* input, float width);
    static void ShiftLine(Vector3Array* positions, int32_t firstVertex, int32_t fromCell, int32_t toCell, float dx);

    // The glyph of a character code (its own slot, else slot 0; null for an empty slot) and its
    // effective code (the code when it has a slot, else 0; a caret keeps its code).
    static pnroGlyph* LookupGlyph(pnroFontData* font, int32_t code, int32_t& effectiveCode);
    // How many characters after a caret the code of that letter occupies, letter included:
    // c 5, C 9, g 9, G 17, a digit 1, anything else 0. The build consumes the same.
    static int32_t InlineCodeSkip(char16_t letter);

    // The caret codes; each returns the characters consumed after the caret.
    static int32_t ApplyInlineCode(Tarnix::String* rest);
    static int32_t ApplyColourCode(Tarnix::String* digits, bool isGradient, bool isLong);
    // True on failure (too few characters or a digit that is not hex); the colour then is untouched.
    static bool ParseColour(Tarnix::String* digits, bool isLong, TE::Color32& colour);
    static void SelectTextureGradient(char16_t digitChar);
    static int32_t HexPair(char16_t highChar, char16_t lowChar);
    static int32_t HexDigit17(char16_t digit);

    static inline pnroTextGeometryInput* sharedInput = nullptr;
    static inline Tarnix::ArrayOf<TE::Color32>* channelColours = nullptr;
    static inline TE::Color32 currentTopColour = {255, 255, 255, 255};
    static inline TE::Color32 currentBottomColour = {255, 255, 255, 255};
    static inline float currentGradientOffset = 0.0f;
    static inline int32_t gradientCount = 1;
    static inline TE::Color32 errorColour = {255, 0, 255, 255};
};

void RegisterTextMeshBuilder(Tarnix::Image* game);
} // namespace Pennaro
