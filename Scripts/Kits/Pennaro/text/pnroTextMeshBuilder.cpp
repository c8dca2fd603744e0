/*
 * Turns a text, its record and its font into quads for a text mesh: four vertices and six indices
 * per cell. PrepareInput comes first, since it runs the type initializer and fills the one shared
 * input; GeometryCounts then gives the sizes for the arrays that BuildGlyphGeometry and
 * BuildQuadIndices fill. The build measures the text for its vertical anchor, walks it once,
 * shifts each finished line sideways and collapses the cells it did not use. Inline codes after a
 * caret change static colour and gradient state that later cells read, so two builds must not
 * interleave. MeasureText must step over those codes exactly as the build does, or anchoring
 * drifts.
 */
#include "Scripts/Kits/Pennaro/text/pnroTextMeshBuilder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/KitSizeBounds.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;
using Self = pnroTextMeshBuilder;

namespace TextBuild
{
constexpr char16_t kCaret = u'^';
constexpr char16_t kNewline = u'\n';
constexpr TE::Color32 kWhite = {255, 255, 255, 255};

// A view into a string's characters that owns nothing, so it must not be kept longer than the
// string. It lets the code parsers look at the rest of a text without making substrings.
struct Span
{
    const char16_t* chars = nullptr;
    int32_t length = 0;
};

// A null text becomes an empty span, which is why Require checks the record and the font but not
// the text.
Span SpanOf(String* text)
{
    return text != nullptr ? Span{text->GetChars(), text->GetLength()} : Span{};
}

// An index at or past the end gives an empty span, so a caret or code letter that ends the text
// needs no special case in the callers.
Span After(Span span, int32_t index)
{
    return index < span.length ? Span{span.chars + index, span.length - index} : Span{};
}

// A programmer's error of the caller: an assertion record in debug builds, else an error.
void ReportMisuse(const std::string& message)
{
#ifndef NDEBUG
    TE::Debug::LogAssertion(Text(message));
#else
    LogError(message);
#endif
}

// Checks a whole range before the first write, so a wrong size leaves the array untouched instead
// of half filled. The sums are 64-bit because a large 32-bit offset plus a count could overflow
// and seem to fit.
template<class T>
bool Fits(Tarnix::ArrayOf<T>* array, int64_t offset, int64_t count, const char* operation, const char* what)
{
    if (array != nullptr && offset >= 0 && count >= 0 && offset + count <= int64_t(array->GetLength()))
        return true;
    ReportMisuse(std::string("pnroTextMeshBuilder.") + operation + ": the " + what + " array " +
                 (array != nullptr ? "holds " + std::to_string(array->GetLength()) + " elements, too few for" : "is null, with") + " offset " +
                 std::to_string(offset) + " and " + std::to_string(count) + " elements; nothing was written");
    return false;
}

void Require(pnroTextGeometryInput* input)
{
    if (input == nullptr || input->textRecord == nullptr || input->font == nullptr)
        RaiseNullReference();
}

// The glyphs a text may show.
int32_t Limit(pnroTextGeometryInput* input)
{
    // A negative limit counts as zero, which keeps the cell counts and array sizes derived from it
    // from going negative.
    return std::max(input->textRecord->characterLimit, 0);
}

// The cells geometry is sized for, or none (reported) past what one mesh holds.
int32_t Cells(pnroTextGeometryInput* input)
{
    // GeometryCounts, the glyph build and the index build all take their count from here, so their
    // sizes agree for the same input. Past the maximum they all get zero cells, not a shortened
    // text.
    const int32_t cells = Self::WantedCells(input);
    if (cells > kMaxTextCharacters)
    {
        ReportMisuse("pnroTextMeshBuilder: " + Self::TooManyCharacters(input) + "; it gets none");
        return 0;
    }
    return cells;
}

// With a line step of 20, a line gap of 2 and a vertical scale of 0.5, lines are 11 apart. The gap
// is scaled together with the step.
float LineAdvance(pnroTextGeometryInput* input)
{
    return (input->font->lineStep + input->textRecord->lineGap) * input->textRecord->glyphScale.y;
}

// The glyph whose metrics are needed: an empty slot is a null reference.
pnroGlyph* Metrics(pnroFontData* font, int32_t code, int32_t& effectiveCode)
{
    pnroGlyph* glyph = Self::LookupGlyph(font, code, effectiveCode);
    if (glyph == nullptr)
        RaiseNullReference();
    return glyph;
}

// A linear search in which the first matching pair wins. It runs for each drawn glyph that has a
// next character while kerning is on, so long pair lists cost time in both measuring and building.
float Kerning(pnroFontData* font, int32_t left, int32_t right)
{
    for (int32_t k = 0; k < LengthOf(font->kerningPairs); ++k)
        if (pnroKerningPair* pair = (*font->kerningPairs)[k]; pair != nullptr && pair->leftCode == left && pair->rightCode == right)
            return pair->adjust;
    return 0.0f;
}

// The advance after the glyph at index i, with its kerning against the next character.
float Advance(pnroTextGeometryInput* input, pnroGlyph* glyph, Span text, int32_t i)
{
    pnroTextRecord* record = input->textRecord;
    // The letter gap is added after every glyph, the last of a line included, so it counts in the
    // line's width. With a step of 10, a gap of 1 and a scale of 2 the advance is 22; a kerning
    // adjust of -1 makes it 20.
    float advance = (glyph->stepX + record->letterGap) * record->glyphScale.x;
    // The neighbour is the raw next character, even when it is a newline or the caret of an inline
    // code.
    if (record->applyKerning && i < text.length - 1)
        advance += Kerning(input->font, text.chars[i], text.chars[i + 1]) * record->glyphScale.x;
    return advance;
}

int32_t HexValue(char16_t digit)
{
    if (digit >= u'0' && digit <= u'9')
        return digit - u'0';
    if (digit >= u'a' && digit <= u'f')
        return digit - u'a' + 10;
    if (digit >= u'A' && digit <= u'F')
        return digit - u'A' + 10;
    return -1;
}

// Returns true on failure, not on success. The colour is assigned only after all four parts have
// parsed, so a bad digit leaves the caller's value as it was. Digits beyond the needed 4 or 8 are
// ignored.
bool ParseColourSpan(Span digits, bool isLong, TE::Color32& colour)
{
    int32_t parts[4];
    if (digits.length < (isLong ? 8 : 4))
        return true;
    for (int32_t p = 0; p < 4; ++p)
    {
        parts[p] = isLong ? Self::HexPair(digits.chars[2 * p], digits.chars[2 * p + 1]) : Self::HexDigit17(digits.chars[p]);
        if (parts[p] < 0)
            return true;
    }
    colour = {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]), uint8_t(parts[3])};
    return false;
}

// Applies a colour code to the shared top and bottom colours and returns how many digits it spans:
// 4 or 8 for one colour, twice that for a gradient.
int32_t ColourCode(Span digits, bool isGradient, bool isLong)
{
    const int32_t colourLength = isLong ? 8 : 4;
    const int32_t needed = colourLength * (isGradient ? 2 : 1);
    bool failed = digits.length < needed;
    if (!failed)
    {
        failed = ParseColourSpan(digits, isLong, Self::currentTopColour);
        // The bottom colour is parsed even when the top one failed, and either failure counts for
        // the whole code.
        if (isGradient)
            failed = ParseColourSpan(After(digits, colourLength), isLong, Self::currentBottomColour) || failed;
        else
            Self::currentBottomColour = Self::currentTopColour;
    }
    // Both colours are replaced together, so a valid top half never stays beside a broken bottom
    // half.
    if (failed)
    {
        Self::currentTopColour = Self::errorColour;
        Self::currentBottomColour = Self::errorColour;
    }
    // The nominal length is consumed even past the end of the text, which then ends the layout.
    return needed;
}

// Takes the text after the caret and returns how many characters to skip. An unknown letter
// returns 0: only the caret vanishes and the letter is drawn next, so "^x" shows "x".
int32_t InlineCode(Span rest)
{
    if (rest.length == 0)
        return 0;
    const char16_t letter = rest.chars[0];
    if (letter >= u'0' && letter <= u'9')
    {
        Self::SelectTextureGradient(letter);
        return 1;
    }
    // The 1 added to each result below counts the code letter itself. The totals 5, 9, 9 and 17
    // must match InlineCodeSkip, or MeasureText and the build would disagree about which
    // characters are drawn.
    const Span digits = After(rest, 1);
    switch (letter)
    {
    case u'c': return ColourCode(digits, false, false) + 1;
    case u'C': return ColourCode(digits, false, true) + 1;
    case u'g': return ColourCode(digits, true, false) + 1;
    case u'G': return ColourCode(digits, true, true) + 1;
    default: return 0;
    }
}

// value snapped down to a whole multiple of step; a zero or unusable step leaves it as it is.
float SnappedDown(float value, float step)
{
    if (step == 0.0f || !std::isfinite(step))
        return value;
    return step * std::floor(value / step);
}

// Decides whether centred offsets are snapped to whole texel steps. Only the middle row and middle
// column ask; the other anchors are used unsnapped.
bool Snaps(pnroTextGeometryInput* input)
{
    return input->font->fontVersion >= 2;
}

// Writes the four vertices of one glyph in the order upper left, upper right, lower left, lower
// right. BuildQuadIndices, CollapseCells and the top and bottom colours depend on that order.
void WriteCell(Self::Vector3Array* positions, Self::Vector2Array* uvs, Self::Vector2Array* gradientUvs, Self::Color32Array* colours, int32_t v,
               pnroTextGeometryInput* input, pnroGlyph* glyph, float x, float y)
{
    pnroFontData* font = input->font;
    const TE::Vector3 scale = input->textRecord->glyphScale;
    const float left = x + glyph->cornerA.x * scale.x;
    const float right = x + glyph->cornerB.x * scale.x;
    const float upper = y + glyph->cornerA.y * scale.y;
    const float lower = y + glyph->cornerB.y * scale.y;
    (*positions)[v + 0] = {left, upper, 0.0f};
    (*positions)[v + 1] = {right, upper, 0.0f};
    (*positions)[v + 2] = {left, lower, 0.0f};
    (*positions)[v + 3] = {right, lower, 0.0f};
    const TE::Vector3 a = glyph->texA;
    const TE::Vector3 b = glyph->texB;
    // A turned glyph has its texture axes swapped: going from the first vertex to the second
    // changes the texture's y instead of its x.
    if (!glyph->turned)
    {
        (*uvs)[v + 0] = {a.x, a.y};
        (*uvs)[v + 1] = {b.x, a.y};
        (*uvs)[v + 2] = {a.x, b.y};
        (*uvs)[v + 3] = {b.x, b.y};
    }
    else
    {
        (*uvs)[v + 0] = {b.x, b.y};
        (*uvs)[v + 1] = {b.x, a.y};
        (*uvs)[v + 2] = {a.x, b.y};
        (*uvs)[v + 3] = {a.x, a.y};
    }
    if (font->hasGradients)
    {
        if (glyph->gradientCoords == nullptr)
            RaiseNullReference();
        for (int32_t k = 0; k < 4; ++k)
        {
            const TE::Vector2 g = (*glyph->gradientCoords)[k];
            (*gradientUvs)[v + k] = {g.x + Self::currentGradientOffset, g.y};
        }
    }
    // For a channel-packed font the vertex colour carries the glyph's channel mask, so colour
    // codes are still parsed and skipped but do not show in these colours.
    if (font->channelPacked)
    {
        const TE::Color32 channel = (*Self::channelColours)[glyph->channelIndex];
        for (int32_t k = 0; k < 4; ++k)
            (*colours)[v + k] = channel;
    }
    else
    {
        (*colours)[v + 0] = (*colours)[v + 1] = Self::currentTopColour;
        (*colours)[v + 2] = (*colours)[v + 3] = Self::currentBottomColour;
    }
}

// Cells are sized by characters, but newlines and inline codes draw nothing. "a\nb" gets three
// cells and fills two; the third becomes a quad of no area here, so whatever a reused array held
// before does not show.
void CollapseCells(Self::Vector3Array* positions, Self::Vector2Array* uvs, Self::Vector2Array* gradientUvs, Self::Color32Array* colours,
                   int32_t firstVertex, int32_t fromCell, int32_t toCell, pnroFontData* font)
{
    for (int32_t q = fromCell; q < toCell; ++q)
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t v = firstVertex + 4 * q + k;
            (*positions)[v] = {0.0f, 0.0f, 0.0f};
            (*uvs)[v] = {0.0f, 0.0f};
            if (font->hasGradients)
                (*gradientUvs)[v] = {0.0f, 0.0f};
            if (font->channelPacked)
                (*colours)[v] = {0, 0, 0, 0};
            else
                (*colours)[v] = k < 2 ? Self::currentTopColour : Self::currentBottomColour;
        }
}
} // namespace TextBuild

void pnroTextGeometryInput::Ctor()
{
    Collector::StoreReference(&text, String::Empty());
}

// Creates the shared input and the channel table and gives the build state its starting values.
// The gradient count starts at 1, so a gradient digit applied before any build is divided by 1.
void pnroTextMeshBuilder::Cctor()
{
    auto* input = static_cast<pnroTextGeometryInput*>(pnroTextGeometryInput::StaticClass()->NewObject());
    input->Ctor();
    Collector::StoreReference(&sharedInput, input);
    auto* channels = Tarnix::ArrayOf<TE::Color32>::New(4);
    (*channels)[0] = {0, 0, 255, 0};
    (*channels)[1] = {0, 255, 0, 0};
    (*channels)[2] = {255, 0, 0, 0};
    (*channels)[3] = {0, 0, 0, 255};
    Collector::StoreReference(&channelColours, channels);
    currentTopColour = TextBuild::kWhite;
    currentBottomColour = TextBuild::kWhite;
    currentGradientOffset = 0.0f;
    gradientCount = 1;
    errorColour = {255, 0, 255, 255};
}

// Returns the same object each time, so the next call overwrites what an earlier caller still
// holds. Use the result before preparing another text.
pnroTextGeometryInput* pnroTextMeshBuilder::PrepareInput(pnroTextRecord* textRecord, pnroFontData* font, String* text)
{
    StaticClass()->EnsureInitialized();
    Collector::StoreReference(&sharedInput->textRecord, textRecord);
    Collector::StoreReference(&sharedInput->font, font);
    Collector::StoreReference(&sharedInput->text, text);
    return sharedInput;
}

// Counts every character, newlines and code characters included, so it is an upper bound on the
// glyphs drawn. It is not capped at what a mesh holds; Cells does that.
int32_t pnroTextMeshBuilder::WantedCells(pnroTextGeometryInput* input)
{
    TextBuild::Require(input);
    return std::min(TextBuild::Limit(input), TextBuild::SpanOf(input->text).length);
}

std::string pnroTextMeshBuilder::TooManyCharacters(pnroTextGeometryInput* input)
{
    TextBuild::Require(input);
    return "a text of " + std::to_string(TextBuild::SpanOf(input->text).length) + " characters under a character limit of " +
           std::to_string(input->textRecord->characterLimit) + " is more than the " + std::to_string(kMaxTextCharacters) + " characters one mesh holds";
}

// Ten cells give 40 vertices and 60 indices.
void pnroTextMeshBuilder::GeometryCounts(pnroTextGeometryInput* input, int32_t& vertexCount, int32_t& indexCount)
{
    TextBuild::Require(input);
    const int32_t cells = TextBuild::Cells(input);
    vertexCount = cells * 4;
    indexCount = cells * 6;
}

// An unknown code falls back to the glyph at 0. The result can still be null for an empty slot,
// which callers must check when they need the metrics.
pnroGlyph* pnroTextMeshBuilder::LookupGlyph(pnroFontData* font, int32_t code, int32_t& effectiveCode)
{
    if (font == nullptr)
        RaiseNullReference();
    pnroGlyph* glyph = nullptr;
    bool found = false;
    if (font->useGlyphMap)
    {
        if (font->glyphMap == nullptr)
            RaiseNullReference();
        found = font->glyphMap->TryGetValue(code, glyph);
        if (!found)
            font->glyphMap->TryGetValue(0, glyph);
    }
    else
    {
        if (font->glyphTable == nullptr)
            RaiseNullReference();
        const int32_t slots = LengthOf(font->glyphTable);
        found = code >= 0 && code < slots;
        if (found)
            glyph = (*font->glyphTable)[code];
        else if (slots > 0)
            glyph = (*font->glyphTable)[0];
    }
    // A caret keeps its own code even when the font lacks it, so inline codes work with any font.
    // Other unknown codes are reported as 0.
    effectiveCode = found || code == TextBuild::kCaret ? code : 0;
    return glyph;
}

int32_t pnroTextMeshBuilder::InlineCodeSkip(char16_t letter)
{
    switch (letter)
    {
    case u'c': return 5;
    case u'C': return 9;
    case u'g': return 9;
    case u'G': return 17;
    default: return letter >= u'0' && letter <= u'9' ? 1 : 0;
    }
}

// Measures the given text, which need not be the input's own, with the input's font and record. It
// uses InlineCodeSkip rather than InlineCode, so measuring leaves the current colours and gradient
// alone.
TE::Vector2 pnroTextMeshBuilder::MeasureText(String* text, pnroTextGeometryInput* input)
{
    using namespace TextBuild;
    Require(input);
    const Span span = SpanOf(text);
    const int32_t limit = Limit(input);
    const bool codes = input->textRecord->colourCodes;
    const float lineAdvance = LineAdvance(input);
    float x = 0.0f;
    float widest = 0.0f;
    float y = 0.0f;
    int32_t glyphs = 0;
    for (int32_t i = 0; i < span.length && glyphs < limit; ++i)
    {
        if (span.chars[i] == kNewline)
        {
            widest = std::max(x, widest);
            x = 0.0f;
            y -= lineAdvance;
            continue;
        }
        // The same steps over a code as the build: a doubled caret is drawn once, from its
        // second caret; any other code (or a caret ending the text) draws nothing.
        if (span.chars[i] == kCaret && codes)
        {
            if (i + 1 < span.length && span.chars[i + 1] == kCaret)
                ++i;
            else
            {
                i += i + 1 < span.length ? InlineCodeSkip(span.chars[i + 1]) : 0;
                continue;
            }
        }
        int32_t effective = 0;
        x += Advance(input, Metrics(input->font, span.chars[i], effective), span, i);
        ++glyphs;
    }
    widest = std::max(x, widest);
    // The height is negative because lines run downwards: with a line advance of 10, one line or
    // an empty text gives -10 and two lines give -20.
    return {widest, y - lineAdvance};
}

// Takes the negative height from MeasureText. For two lines of advance 10 (height -20), row 0 puts
// the first line at -10, row 1 at 0 and row 2 at 10, which brings the last line to 0.
float pnroTextMeshBuilder::VerticalAnchorOffset(pnroTextGeometryInput* input, float height)
{
    TextBuild::Require(input);
    const float lineAdvance = TextBuild::LineAdvance(input);
    switch (static_cast<int32_t>(input->textRecord->alignment) / 3)
    {
    case 2: return -height - lineAdvance;
    case 1:
    {
        const float offset = height * -0.5f - lineAdvance;
        return TextBuild::Snaps(input) ? TextBuild::SnappedDown(offset, input->font->texelScale.y * input->textRecord->glyphScale.y) : offset;
    }
    default: return -lineAdvance;
    }
}

float pnroTextMeshBuilder::HorizontalAnchorOffset(pnroTextGeometryInput* input, float width)
{
    TextBuild::Require(input);
    // The alignment value holds the row as its quotient by 3 and the column as its remainder: 5 is
    // row 1, column 2. A centred width of 15 gives -7.5, which snaps to -8 with a step of 1.
    switch (static_cast<int32_t>(input->textRecord->alignment) % 3)
    {
    case 2: return -width;
    case 1:
    {
        const float offset = width * -0.5f;
        return TextBuild::Snaps(input) ? TextBuild::SnappedDown(offset, input->font->texelScale.x * input->textRecord->glyphScale.x) : offset;
    }
    default: return 0.0f;
    }
}

void pnroTextMeshBuilder::ShiftLine(Vector3Array* positions, int32_t firstVertex, int32_t fromCell, int32_t toCell, float dx)
{
    // An empty line is left before the array is checked, so it reports nothing.
    if (toCell <= fromCell)
        return;
    const int64_t first = int64_t(firstVertex) + 4 * int64_t(fromCell);
    // A negative cell is passed on as offset -1 to make the check fail. With first vertex 8, cell
    // -1 would otherwise give vertex 4, which is in range but lies before this text's own
    // vertices.
    if (!TextBuild::Fits(positions, fromCell < 0 ? -1 : first, 4 * (int64_t(toCell) - fromCell), "ShiftLine", "position"))
        return;
    for (int64_t v = first; v < first + 4 * (int64_t(toCell) - fromCell); ++v)
        (*positions)[int32_t(v)].x += dx;
}

int32_t pnroTextMeshBuilder::BuildGlyphGeometry(Vector3Array* positions, Vector2Array* uvs, Vector2Array* gradientUvs, Color32Array* colours,
                                                int32_t firstVertex, pnroTextGeometryInput* input)
{
    using namespace TextBuild;
    Require(input);
    pnroFontData* font = input->font;
    pnroTextRecord* record = input->textRecord;
    const int32_t limit = Cells(input);
    const int64_t vertices = 4 * int64_t(limit);
    const char* op = "BuildGlyphGeometry";
    // The check covers every wanted cell, not just the drawn ones, because the collapsed tail is
    // written too. The gradient array may be null when the font has no gradients.
    if (!Fits(positions, firstVertex, vertices, op, "position") || !Fits(uvs, firstVertex, vertices, op, "texture coordinate") ||
        !Fits(colours, firstVertex, vertices, op, "colour") || (font->hasGradients && !Fits(gradientUvs, firstVertex, vertices, op, "gradient coordinate")))
        return 0;

    // Colours and gradient are reset for each build; otherwise the last inline code of one text
    // would colour the start of the next.
    currentTopColour = kWhite;
    currentBottomColour = kWhite;
    gradientCount = font->gradientCount;
    // Index 1 of 4 gradients gives an offset of 0.25. The lower bound of 1 avoids a division by
    // zero for a font with none.
    currentGradientOffset = float(record->gradientIndex) / float(std::max(1, gradientCount));

    const Span text = SpanOf(input->text);
    const bool codes = record->colourCodes;
    const float lineAdvance = LineAdvance(input);
    const float yBase = VerticalAnchorOffset(input, MeasureText(input->text, input).y);
    float x = 0.0f;
    float y = 0.0f;
    int32_t lineStart = 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < text.length && drawn < limit; ++i)
    {
        int32_t effective = 0;
        pnroGlyph* glyph = LookupGlyph(font, text.chars[i], effective);
        if (effective == kNewline)
        {
            // A line's width is known only at its end, so its cells are first placed from x = 0
            // and moved here. The last line has no newline and is moved after the loop.
            ShiftLine(positions, firstVertex, lineStart, drawn, HorizontalAnchorOffset(input, x));
            lineStart = drawn;
            x = 0.0f;
            y -= lineAdvance;
            continue;
        }
        if (effective == kCaret && codes)
        {
            if (i + 1 < text.length && text.chars[i + 1] == kCaret)
                glyph = LookupGlyph(font, text.chars[++i], effective);
            else
            {
                // The loop's own increment steps over the caret, so only the characters after it
                // are added.
                i += InlineCode(After(text, i + 1));
                continue;
            }
        }
        // Checked only now, since newlines and inline codes draw nothing and may have an empty
        // slot in the font.
        if (glyph == nullptr)
            RaiseNullReference();
        WriteCell(positions, uvs, gradientUvs, colours, firstVertex + 4 * drawn, input, glyph, x, yBase + y);
        x += Advance(input, glyph, text, i);
        ++drawn;
    }
    ShiftLine(positions, firstVertex, lineStart, drawn, HorizontalAnchorOffset(input, x));
    CollapseCells(positions, uvs, gradientUvs, colours, firstVertex, drawn, limit, font);
    return drawn;
}

// Uses the same cell count as the vertices, so unused cells get indices too. The indices depend on
// the count and the offsets, not on which glyphs are shown.
void pnroTextMeshBuilder::BuildQuadIndices(IndexArray* indices, int32_t firstIndex, int32_t firstVertex, pnroTextGeometryInput* input)
{
    TextBuild::Require(input);
    const int32_t cells = TextBuild::Cells(input);
    if (firstVertex < 0 || int64_t(firstVertex) + 4 * int64_t(cells) > INT32_MAX)
    {
        TextBuild::ReportMisuse("pnroTextMeshBuilder.BuildQuadIndices: first vertex " + std::to_string(firstVertex) + " and " +
                                std::to_string(cells) + " cells give vertex numbers beyond a signed 32-bit index; nothing was written");
        return;
    }
    if (!TextBuild::Fits(indices, firstIndex, 6 * int64_t(cells), "BuildQuadIndices", "index"))
        return;
    for (int32_t j = 0; j < cells; ++j)
    {
        const int32_t b = firstVertex + 4 * j;
        const int32_t at = firstIndex + 6 * j;
        // Two triangles with the same winding that share the diagonal from upper left to lower
        // right. Cell 1 with first vertex 0 gives 4, 5, 7 and 6, 4, 7.
        const int32_t quad[6] = {b, b + 1, b + 3, b + 2, b, b + 3};
        for (int32_t k = 0; k < 6; ++k)
            (*indices)[at + k] = quad[k];
    }
}

int32_t pnroTextMeshBuilder::ApplyInlineCode(String* rest)
{
    StaticClass()->EnsureInitialized();
    return TextBuild::InlineCode(TextBuild::SpanOf(rest));
}

int32_t pnroTextMeshBuilder::ApplyColourCode(String* digits, bool isGradient, bool isLong)
{
    StaticClass()->EnsureInitialized();
    return TextBuild::ColourCode(TextBuild::SpanOf(digits), isGradient, isLong);
}

bool pnroTextMeshBuilder::ParseColour(String* digits, bool isLong, TE::Color32& colour)
{
    return TextBuild::ParseColourSpan(TextBuild::SpanOf(digits), isLong, colour);
}

// The digit picks a gradient by number, so with 4 gradients "2" gives an offset of 0.5. It uses
// the gradient count of the latest build and expects a character from 0 to 9.
void pnroTextMeshBuilder::SelectTextureGradient(char16_t digitChar)
{
    currentGradientOffset = float(digitChar - u'0') / float(std::max(1, gradientCount));
}

// "8" and "0" give 128. One bad digit makes the whole pair -1, which the colour parser treats as
// failure.
int32_t pnroTextMeshBuilder::HexPair(char16_t highChar, char16_t lowChar)
{
    const int32_t high = TextBuild::HexValue(highChar);
    const int32_t low = TextBuild::HexValue(lowChar);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Spreads one digit over the full byte range, as doubling it would: "8" gives 136 and "f" gives
// 255.
int32_t pnroTextMeshBuilder::HexDigit17(char16_t digit)
{
    const int32_t value = TextBuild::HexValue(digit);
    return value < 0 ? -1 : value * 17;
}

void RegisterTextMeshBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<pnroTextGeometryInput>(game, "", "pnroTextGeometryInput")
        .Field("textRecord", &pnroTextGeometryInput::textRecord)
        .Field("font", &pnroTextGeometryInput::font)
        .Field("text", &pnroTextGeometryInput::text)
        .Constructor<&pnroTextGeometryInput::Ctor>();
    // The numbers given to Out are zero-based parameter positions and must follow any change to
    // the signatures: 1 and 2 are the two counts, and 2 is the parsed colour.
    ClassBuilder<Self>(game, "", "pnroTextMeshBuilder", RH::kStaticClass)
        .StaticField("sharedInput", &Self::sharedInput, RH::kPrivateStatic)
        .StaticField("channelColours", &Self::channelColours, RH::kPrivateStatic)
        .StaticField("currentGradientOffset", &Self::currentGradientOffset, RH::kPrivateStatic)
        .StaticField("gradientCount", &Self::gradientCount, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Method("PrepareInput", &Self::PrepareInput)
        .Method("GeometryCounts", &Self::GeometryCounts).Out(1).Out(2)
        .Method("BuildGlyphGeometry", &Self::BuildGlyphGeometry)
        .Method("BuildQuadIndices", &Self::BuildQuadIndices)
        .Method("MeasureText", &Self::MeasureText)
        .Method("VerticalAnchorOffset", &Self::VerticalAnchorOffset)
        .Method("HorizontalAnchorOffset", &Self::HorizontalAnchorOffset)
        .Method("ShiftLine", &Self::ShiftLine)
        .Method("InlineCodeSkip", &Self::InlineCodeSkip)
        .Method("ApplyInlineCode", &Self::ApplyInlineCode)
        .Method("ApplyColourCode", &Self::ApplyColourCode)
        .Method("ParseColour", &Self::ParseColour).Out(2)
        .Method("SelectTextureGradient", &Self::SelectTextureGradient)
        .Method("HexPair", &Self::HexPair)
        .Method("HexDigit17", &Self::HexDigit17);
}
} // namespace Pennaro
