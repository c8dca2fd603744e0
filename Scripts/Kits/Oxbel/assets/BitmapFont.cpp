/*
 * Keeps a font's glyphs in a stored list and in a dictionary rebuilt from that list, answers
 * glyphs by character and clips them to a rectangle. GetGlyph is where the dictionary gets filled,
 * so additions and removals go through GetGlyph and Clear to keep the two in step. Kerning sits in
 * the glyph as a flat list of pairs, the previous character and then its amount.
 */
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Differences of stored numbers, taken wide and held to the int range.
int32_t Held(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

FontGlyph* FontGlyph::New()
{
    auto* glyph = static_cast<FontGlyph*>(StaticClass()->NewObject());
    if (glyph == nullptr)
        throw std::bad_alloc();
    return glyph;
}

int32_t FontGlyph::GetKerning(int32_t previous)
{
    // 0 stands for no previous character, as at the start of a text, so it has no pair to look
    // for.
    if (previous == 0 || kerning == nullptr)
        return 0;
    // Pairs: a list of odd length has no adjustment for its last character.
    for (int32_t i = 0; i + 1 < kerning->Count(); i += 2)
        if ((*kerning)[i] == previous)
            return (*kerning)[i + 1];
    return 0;
}

void FontGlyph::SetKerning(int32_t previous, int32_t amount)
{
    // The list is made with the first pair, so a glyph without kerning carries none.
    if (kerning == nullptr)
        Collector::StoreReference(&kerning, Tarnix::List<int32_t>::New());
    for (int32_t i = 0; i + 1 < kerning->Count(); i += 2)
        if ((*kerning)[i] == previous)
        {
            (*kerning)[i + 1] = amount;
            return;
        }
    // An odd stored list gets its last character's adjustment first.
    if ((kerning->Count() & 1) != 0)
        kerning->RemoveAt(kerning->Count() - 1);
    // An unpaired last entry is gone by now, so the new pair starts at an even position: {65, -1,
    // 86} becomes {65, -1, previous, amount}. Starting at an odd one would make the readers take
    // amounts for characters.
    kerning->Add(previous);
    kerning->Add(amount);
}

void FontGlyph::Trim(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    // The far edges are taken before x and width change. With x 2, width 10 and the range 5 to 9,
    // right is 12; the near cut leaves x 5, width 7 and offsetX 3 more, and the far cut takes 12 -
    // 9 = 3, leaving width 4.
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    if (x < xMin)
    {
        const int64_t offset = int64_t(xMin) - x;
        width = Held(width - offset);
        offsetX = Held(offsetX + offset);
        x = xMin;
    }
    if (y < yMin)
    {
        const int64_t offset = int64_t(yMin) - y;
        height = Held(height - offset);
        offsetY = Held(offsetY + offset);
        y = yMin;
    }
    if (right > xMax)
        width = Held(width - (right - xMax));
    if (bottom > yMax)
        height = Held(height - (bottom - yMax));
}

void BitmapFont::Ctor()
{
    charSize = 16;
    Collector::StoreReference(&glyphs, GlyphList::New());
    Collector::StoreReference(&lookup, GlyphMap::New());
}

BitmapFont* BitmapFont::New()
{
    auto* font = static_cast<BitmapFont*>(StaticClass()->NewObject());
    if (font == nullptr)
        throw std::bad_alloc();
    font->Ctor();
    return font;
}

FontGlyph* BitmapFont::GetGlyph(int32_t index, bool createIfMissing)
{
    if (lookup == nullptr)
        Collector::StoreReference(&lookup, GlyphMap::New());
    if (glyphs == nullptr)
        Collector::StoreReference(&glyphs, GlyphList::New());
    // The dictionary is not stored, so a loaded font arrives here with it empty. Once it holds
    // anything it is not filled again, and a glyph put straight into the list would not be found.
    if (lookup->Count() == 0)
        for (int32_t i = 0; i < glyphs->Count(); ++i)
        {
            FontGlyph* glyph = (*glyphs)[i];
            FontGlyph* known = nullptr;
            if (glyph != nullptr && !lookup->TryGetValue(glyph->index, known))
                lookup->Add(glyph->index, glyph);
        }
    FontGlyph* glyph = nullptr;
    if (lookup->TryGetValue(index, glyph))
        return glyph;
    if (!createIfMissing)
        return nullptr;
    glyph = FontGlyph::New();
    // The index is set before the glyph goes into either container, since a later refill takes its
    // key from the glyph.
    glyph->index = index;
    glyphs->Add(glyph);
    lookup->Add(index, glyph);
    return glyph;
}

void BitmapFont::Clear()
{
    // Both are emptied together: a dictionary left filled would go on answering glyphs that the
    // list has lost.
    if (lookup != nullptr)
        lookup->Clear();
    if (glyphs != nullptr)
        glyphs->Clear();
}

void BitmapFont::Trim(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    // Covers a null list as well as an empty one, so the loop can use the list directly. Trimming
    // leaves each glyph's index alone, so the dictionary stays right.
    if (!GetIsValid())
        return;
    for (int32_t i = 0; i < glyphs->Count(); ++i)
        if ((*glyphs)[i] != nullptr)
            (*glyphs)[i]->Trim(xMin, yMin, xMax, yMax);
}

void RegisterBitmapFont(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    // Keeps the dictionary out of the stored record; GetGlyph builds it again from the list.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<FontGlyph>(game, "", "FontGlyph", RH::kSerializableRecord)
        .Field("index", &FontGlyph::index)
        .Field("x", &FontGlyph::x)
        .Field("y", &FontGlyph::y)
        .Field("width", &FontGlyph::width)
        .Field("height", &FontGlyph::height)
        .Field("offsetX", &FontGlyph::offsetX)
        .Field("offsetY", &FontGlyph::offsetY)
        .Field("advance", &FontGlyph::advance)
        .Field("channel", &FontGlyph::channel)
        .Field("kerning", &FontGlyph::kerning)
        .Method("GetKerning", &FontGlyph::GetKerning)
        .Method("SetKerning", &FontGlyph::SetKerning)
        .Method("Trim", &FontGlyph::Trim);
    using Self = BitmapFont;
    ClassBuilder<Self>(game, "", "BitmapFont", RH::kSerializableRecord)
        .Field("charSize", &Self::charSize)
        .Field("baseOffset", &Self::baseOffset)
        .Field("texWidth", &Self::texWidth)
        .Field("texHeight", &Self::texHeight)
        .Field("spriteName", &Self::spriteName)
        .Field("glyphs", &Self::glyphs)
        .Field("lookup", &Self::lookup, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_isValid", &Self::GetIsValid, RH::kAccessor)
        .Method("get_glyphCount", &Self::GetGlyphCount, RH::kAccessor)
        .Method("GetGlyph", RH::Member<Self, FontGlyph*(int32_t, bool)>(&Self::GetGlyph))
        .Method("GetGlyph", RH::Member<Self, FontGlyph*(int32_t)>(&Self::GetGlyph))
        .Method("Clear", &Self::Clear)
        .Method("Trim", &Self::Trim);
}
} // namespace Oxbel
