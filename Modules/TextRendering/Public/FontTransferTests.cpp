// The stored font: its type tree, every transfer kind over static and dynamic fonts, the
// conversions of older versions (line spacing, descent, glyph advance, grid fonts) and hostile
// bytes (huge counts, any byte in a bool, cut streams).
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TextRendering::Font;
using TextRendering::FontImpl;
using TextRendering::KerningPair;

namespace
{
// Stores fonts to bytes, changes or cuts those bytes, and reads them back. Most tests read twice,
// with the plain reader that goes by position and with the type-checked one that also uses the
// stored type tree, and expect the same from both. Older versions are imitated by small structs
// that write the old fields under the real type names, and go through the type-checked reader
// alone, since it does the converting. The fixture owns the objects a test creates and destroys
// them afterwards.
class FontTransferTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyObject(object);
    }

    // The reference stays valid until TearDown; the test must not destroy the font itself.
    Font& NewFont()
    {
        Font* font = CreateObjectFromCode<Font>(1);
        m_Objects.push_back(font);
        return *font;
    }

    // A static font with two glyphs, unsorted kerning and every stored setting off its default.
    Font& StaticFont()
    {
        Font& font = NewFont();
        font.SetName("Pixel");
        font.SetFontSize(14);
        font.SetLineSpacing(17.5f);
        FontImpl& impl = font.GetImpl();
        impl.m_AsciiStartOffset = 3;
        impl.m_Tracking = 1.25f;
        impl.m_CharacterSpacing = 2;
        impl.m_CharacterPadding = 4;
        impl.m_ConvertCase = 1;
        CharacterInfo a;
        a.index = 62;
        a.uv = Rectf(0.5f, 0.25f, 0.125f, 0.25f);
        a.vert = Rectf(1, -2, 8, -12);
        a.advance = 9;
        a.flipped = true;
        impl.m_CharacterRects.push_back(a);
        a.index = 63;
        a.flipped = false;
        impl.m_CharacterRects.push_back(a);
        // Pushed in descending key order on purpose, so that a read has something to sort.
        impl.m_KerningValues.push_back(KerningPair{{66, 65}, -1.5f});
        impl.m_KerningValues.push_back(KerningPair{{65, 86}, -2});
        impl.m_PixelScale = 0.5f;
        impl.m_FontData.push_back(7);
        impl.m_Ascent = 11;
        impl.m_Descent = -3;
        impl.m_DefaultStyle = 2;
        impl.m_FontNames.push_back(core::string("Pixel Sans"));
        impl.m_FontNames.push_back(core::string("Other"));
        impl.m_FallbackFonts.push_back(PPtr<Font>(1234));
        impl.m_FontRenderingMode = 2;
        impl.m_UseLegacyBoundsCalculation = true;
        impl.m_ShouldRoundAdvanceValue = false;
        return font;
    }

    // Glyphs and kerning are left to the callers, because a dynamic font stores no glyphs and
    // kerning comes back sorted. Fallback fonts are compared by count alone.
    void ExpectSameStoredFields(Font& read, Font& written)
    {
        const FontImpl& r = read.GetImpl();
        const FontImpl& w = written.GetImpl();
        EXPECT_STREQ(read.GetName(), written.GetName());
        EXPECT_EQ(read.GetFontSize(), written.GetFontSize());
        EXPECT_EQ(read.GetLineSpacing(), written.GetLineSpacing());
        EXPECT_EQ(r.m_AsciiStartOffset, w.m_AsciiStartOffset);
        EXPECT_EQ(r.m_Tracking, w.m_Tracking);
        EXPECT_EQ(r.m_CharacterSpacing, w.m_CharacterSpacing);
        EXPECT_EQ(r.m_CharacterPadding, w.m_CharacterPadding);
        EXPECT_EQ(r.m_ConvertCase, w.m_ConvertCase);
        EXPECT_EQ(r.m_PixelScale, w.m_PixelScale);
        EXPECT_EQ(r.m_Ascent, w.m_Ascent);
        EXPECT_EQ(r.m_Descent, w.m_Descent);
        EXPECT_EQ(r.m_DefaultStyle, w.m_DefaultStyle);
        EXPECT_EQ(r.m_FontRenderingMode, w.m_FontRenderingMode);
        EXPECT_EQ(r.m_UseLegacyBoundsCalculation, w.m_UseLegacyBoundsCalculation);
        EXPECT_EQ(r.m_ShouldRoundAdvanceValue, w.m_ShouldRoundAdvanceValue);
        // The size must match first, or memcmp could run past the shorter array. A failed ASSERT
        // leaves just this helper, not the calling test.
        ASSERT_EQ(r.m_FontData.size(), w.m_FontData.size());
        EXPECT_EQ(0, memcmp(r.m_FontData.data(), w.m_FontData.data(), r.m_FontData.size()));
        ASSERT_EQ(r.m_FontNames.size(), w.m_FontNames.size());
        for (size_t i = 0; i < r.m_FontNames.size(); ++i)
            EXPECT_STREQ(r.m_FontNames[i].c_str(), w.m_FontNames[i].c_str());
        ASSERT_EQ(r.m_FallbackFonts.size(), w.m_FallbackFonts.size());
    }

    std::vector<Object*> m_Objects;
};

// Names and types are parallel arrays in the order Font::Transfer walks the fields; a new stored
// field needs an entry in both, at the same place.
const char* const kFieldNames[] = {
    "m_Name", "m_LineSpacing", "m_DefaultMaterial", "m_FontSize", "m_Texture", "m_AsciiStartOffset", "m_Tracking",
    "m_CharacterSpacing", "m_CharacterPadding", "m_ConvertCase", "m_CharacterRects", "m_KerningValues", "m_PixelScale",
    "m_FontData", "m_Ascent", "m_Descent", "m_DefaultStyle", "m_FontNames", "m_FallbackFonts", "m_FontRenderingMode",
    "m_UseLegacyBoundsCalculation", "m_ShouldRoundAdvanceValue",
};
const char* const kFieldTypes[] = {
    "string", "float", "PPtr<Material>", "float", "PPtr<Texture>", "int", "float", "int", "int", "int", "vector", "map",
    "float", "vector", "float", "float", "unsigned int", "vector", "vector", "int", "bool", "bool",
};

// Byte offsets in the stream of a font with an empty name and empty arrays.
constexpr size_t kFontSizeOffset = 20;
// From the font size at 20: 4 bytes for it and 12 for the texture reference lead to 36, then five
// 4-byte fields lead to 56.
constexpr size_t kCharacterRectsCount = 56;
constexpr size_t kKerningCount = 60;
// After the kerning count at 60 and the pixel scale at 64.
constexpr size_t kFontDataCount = 68;
// The empty font data count is followed by ascent, descent and default style, 4 bytes each: 68 + 4
// + 12 = 84.
constexpr size_t kFontNamesCount = 84;
// Names, fallback fonts and rendering mode take 4 bytes each from 84 on.
constexpr size_t kLegacyBoundsByte = 96;
// The two bools take one byte each and nothing pads the end, hence 96 + 2. Tests check this size
// before they patch, so a changed layout fails there instead of hitting the wrong field.
constexpr size_t kEmptyFontBytes = 98;

// Copies bytes, so the offset needs no alignment, but offset + 4 must lie within the array.
void PutInt(dynamic_array<uint8_t>& bytes, size_t offset, uint32_t value) { memcpy(bytes.data() + offset, &value, 4); }
void PutFloat(dynamic_array<uint8_t>& bytes, size_t offset, float value) { memcpy(bytes.data() + offset, &value, 4); }
}

TEST_F(FontTransferTests, TypeTreeHasTheStoredLayout)
{
    Stored stored = StoreObject(StaticFont());
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ(root.Type(), "Font");
    EXPECT_EQ(root.GetNode().m_Version, 5);
    size_t i = 0;
    for (TypeTreeIterator field = root.Children(); !field.IsNull(); field = field.Next(), ++i)
    {
        // Stops before the tables are overrun when the tree has more fields than they list; the
        // count after the loop catches a tree with fewer.
        ASSERT_LT(i, std::size(kFieldNames));
        EXPECT_STREQ(field.Name(), kFieldNames[i]);
        EXPECT_STREQ(field.Type(), kFieldTypes[i]) << kFieldNames[i];
        if (std::string(field.Name()) == "m_CharacterRects")
        {
            // The element is the second node below the vector's first child.
            const TypeTreeIterator element = field.Children().Children().Next();
            EXPECT_STREQ(element.Type(), "CharacterInfo");
            EXPECT_EQ(element.GetNode().m_Version, 2);
            std::vector<std::string> members;
            for (TypeTreeIterator member = element.Children(); !member.IsNull(); member = member.Next())
                members.push_back(member.Name());
            EXPECT_EQ(members, (std::vector<std::string>{"index", "uv", "vert", "advance", "flipped"}));
        }
    }
    EXPECT_EQ(i, std::size(kFieldNames));
}

TEST_F(FontTransferTests, StaticFontRoundTripsThroughEveryReader)
{
    Font& written = StaticFont();
    Stored stored = StoreObject(written);
    // Kerning is kept in key order.
    Font& streamed = NewFont();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    Font& checked = NewFont();
    // The returned count shows that the type-checked read consumed the whole stream.
    EXPECT_EQ(CheckedReadInto(checked, stored), stored.bytes.size());
    for (Font* read : {&streamed, &checked})
    {
        ExpectSameStoredFields(*read, written);
        const FontImpl& impl = read->GetImpl();
        ASSERT_EQ(impl.m_CharacterRects.size(), 2u);
        EXPECT_EQ(impl.m_CharacterRects[0].index, 62u);
        EXPECT_TRUE(impl.m_CharacterRects[0].flipped);
        EXPECT_FALSE(impl.m_CharacterRects[1].flipped);
        EXPECT_FLOAT_EQ(impl.m_CharacterRects[1].vert.height, -12.0f);
        EXPECT_FLOAT_EQ(impl.m_CharacterRects[1].advance, 9.0f);
        // The scale is not a stored field, so a glyph that was read keeps the default.
        EXPECT_EQ(impl.m_CharacterRects[1].scale, 1.0f);
        ASSERT_EQ(impl.m_KerningValues.size(), 2u);
        // The pair starting with 65 was written second and now comes first, with the -1.5 pair
        // behind it.
        EXPECT_EQ(impl.m_KerningValues[0].first.first, 65);
        EXPECT_EQ(impl.m_KerningValues[1].second, -1.5f);
        EXPECT_EQ(impl.m_FallbackFonts[0].GetInstanceID(), 1234);
    }
}

TEST_F(FontTransferTests, DynamicFontStoresNoGlyphs)
{
    Font& written = StaticFont();
    written.GetImpl().m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    Stored stored = StoreObject(written);
    // Storing must not empty the glyph table of the font being stored.
    EXPECT_EQ(written.GetImpl().m_CharacterRects.size(), 2u);
    // A static font's bytes read into a dynamic one drop the stored glyphs too.
    Stored staticStored = StoreObject(StaticFont());
    for (Stored* bytes : {&stored, &staticStored})
    {
        Font& streamed = NewFont();
        streamed.GetImpl().m_ConvertCase = TextRendering::kDynamicFontConvertCase;
        DeserializeObjectFromBytes(streamed, bytes->bytes, 0);
        Font& checked = NewFont();
        CheckedReadInto(checked, *bytes);
        if (bytes == &stored)
        {
            EXPECT_TRUE(streamed.GetImpl().m_CharacterRects.empty());
            EXPECT_TRUE(checked.GetImpl().m_CharacterRects.empty());
            EXPECT_TRUE(checked.GetDynamic());
            ExpectSameStoredFields(checked, written);
        }
    }
}

TEST_F(FontTransferTests, FontSizeIsStoredAsAFloatAndReadTruncated)
{
    Font& font = NewFont();
    font.SetFontSize(12);
    Stored stored = StoreObject(font);
    ASSERT_EQ(stored.bytes.size(), kEmptyFontBytes);
    float size = 0;
    memcpy(&size, stored.bytes.data() + kFontSizeOffset, 4);
    EXPECT_EQ(size, 12.0f);
    // -3.7 tells truncation from rounding down, which would give -4; 12.9 tells it from rounding
    // to nearest.
    for (const std::pair<float, int32_t>& c : {std::pair<float, int32_t>{12.9f, 12}, {-3.7f, -3}, {500.2f, 500}})
    {
        PutFloat(stored.bytes, kFontSizeOffset, c.first);
        Font& streamed = NewFont();
        DeserializeObjectFromBytes(streamed, stored.bytes, 0);
        Font& checked = NewFont();
        CheckedReadInto(checked, stored);
        EXPECT_EQ(streamed.GetFontSize(), c.second);
        EXPECT_EQ(checked.GetFontSize(), c.second);
    }
}

TEST_F(FontTransferTests, RemapVisitsNameMaterialTextureAndFallbacks)
{
    // Notes each reference in visiting order and answers with the ID plus one, so the test can see
    // both the walk and the values written back.
    struct Recorder : GenerateIDFunctor
    {
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            visits.emplace_back(instanceID, metaFlags);
            return instanceID + 1;
        }
        std::vector<std::pair<int32_t, uint32_t>> visits;
    };
    Font& font = StaticFont();
    font.SetMaterial(10);
    font.SetTexture(20);
    font.GetImpl().m_FallbackFonts.push_back(PPtr<Font>(30));
    Recorder recorder;
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&recorder);
    font.TransferRemap(remapper);
    // One material, one texture and two fallback fonts, the first of them the 1234 set by
    // StaticFont. The name holds no reference and adds no visit.
    ASSERT_EQ(recorder.visits.size(), 4u);
    EXPECT_EQ(recorder.visits[0], (std::pair<int32_t, uint32_t>{10, 0}));
    EXPECT_EQ(recorder.visits[1].first, 20);
    // The lowest bit comes from the flag Font::Transfer passes with the texture and the fallback
    // fonts; the material is passed without it.
    EXPECT_NE(recorder.visits[1].second & 1, 0u);
    EXPECT_EQ(recorder.visits[2].first, 1234);
    EXPECT_NE(recorder.visits[2].second & 1, 0u);
    EXPECT_EQ(recorder.visits[3].first, 30);
    EXPECT_EQ(font.GetMaterial(), 11);
    EXPECT_EQ(font.GetImpl().m_FallbackFonts[1].GetInstanceID(), 31);
}

namespace
{
// Glyphs as version 1 stored them: the advance under "width".
struct OldCharacterInfo
{
    uint32_t index = 5;
    Rectf uv = Rectf(0, 0, 0.5f, 0.5f);
    Rectf vert = Rectf(0, 0, 6, -7);
    // Differs from the quad's width of 6, so a test can tell which of the two became the advance.
    float width = 99;
    bool flipped = false;

    // Must equal the real glyph's type name, or the type-checked read would not take these for
    // glyphs.
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// The fields an old font stored, at a chosen version; grid fonts (version 3 and lower) add
// their grid.
struct OldFont
{
    int16_t version = 1;
    float lineSpacing = 2.5f;
    float ascent = 10;
    // No conversion produces 99 from the values here, so seeing it means the stored descent was
    // used.
    float descent = 99;
    int32_t asciiStartOffset = 0;
    dynamic_array<OldCharacterInfo> rects;
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    dynamic_array<StoredPair<int32_t, float>> perCharacterKerning;

    // Writes a part of the font's fields; the type-checked read finds fields by name, so the rest
    // keep what the new font had.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(ascent, "m_Ascent");
        transfer.Transfer(descent, "m_Descent");
        transfer.Transfer(gridFont, "m_GridFont");
        transfer.Align();
        transfer.Transfer(countX, "m_FontCountX");
        transfer.Transfer(countY, "m_FontCountY");
        transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    }
};
}

TEST_F(FontTransferTests, OlderVersionsAreConverted)
{
    struct Case { int16_t version; float lineSpacing; float descent; };
    // The stored spacing is 2.5 and the ascent 10. Version 1 adds 1 to the spacing and derives 10
    // - 3.5 = 6.5; versions 2 to 4 derive 10 - 2.5 = 7.5; version 5 reads the stored 99.
    const Case cases[] = {
        {1, 3.5f, 6.5f},
        {2, 2.5f, 7.5f},
        {3, 2.5f, 7.5f},
        {4, 2.5f, 7.5f},
        {5, 2.5f, 99.0f},
    };
    for (const Case& c : cases)
    {
        OldFont old;
        old.version = c.version;
        // Glyphs carry a version of their own, here 1 in each case, so their advance is converted
        // even inside a version 5 font.
        old.rects.push_back(OldCharacterInfo());
        Stored stored = Store(old, "Font");
        Font& font = NewFont();
        CheckedReadInto(font, stored);
        EXPECT_FLOAT_EQ(font.GetLineSpacing(), c.lineSpacing) << c.version;
        EXPECT_FLOAT_EQ(font.GetImpl().m_Descent, c.descent) << c.version;
        ASSERT_EQ(font.GetImpl().m_CharacterRects.size(), 1u);
        // A version-1 glyph's advance is its quad's width.
        EXPECT_FLOAT_EQ(font.GetImpl().m_CharacterRects[0].advance, 6.0f);
        EXPECT_EQ(font.GetImpl().m_CharacterRects[0].index, 5u);
    }
}

TEST_F(FontTransferTests, GridFontsBecomeGlyphTables)
{
    OldFont old;
    old.version = 3;
    old.gridFont = true;
    old.countX = 16;
    old.countY = 16;
    old.asciiStartOffset = 32;
    old.perCharacterKerning.push_back(StoredPair<int32_t, float>{65, 0.5f});
    // A second entry for the same code: the later 0.75 has to win.
    old.perCharacterKerning.push_back(StoredPair<int32_t, float>{65, 0.75f});
    Stored stored = Store(old, "Font");

    Font& font = NewFont();
    CheckedReadInto(font, stored);
    const FontImpl& impl = font.GetImpl();
    ASSERT_EQ(impl.m_CharacterRects.size(), 256u);
    // Before the awake, the scale holds the negated column count.
    EXPECT_EQ(impl.m_PixelScale, -16.0f);
    const CharacterInfo& first = impl.m_CharacterRects[0];
    EXPECT_FLOAT_EQ(first.uv.x, 0.0f);
    EXPECT_FLOAT_EQ(first.uv.y, 1.0f - 1.0f / 16);
    EXPECT_FLOAT_EQ(first.uv.width, 1.0f / 16);
    EXPECT_FLOAT_EQ(first.uv.height, 1.0f / 16);
    EXPECT_FLOAT_EQ(first.vert.width, 1.0f);
    EXPECT_FLOAT_EQ(first.vert.height, -1.0f);
    EXPECT_FLOAT_EQ(first.advance, 1.0f);
    // Code 65 less the start offset 32 is cell 33, in column 1 of row 2. Its lower edge is 1 -
    // 2/16 - 1/16 = 1 - 3/16.
    const CharacterInfo& cell = impl.m_CharacterRects[16 * 2 + 1];
    EXPECT_EQ(cell.index, 33u);
    EXPECT_FLOAT_EQ(cell.advance, 0.75f);
    EXPECT_FLOAT_EQ(cell.uv.x, 1.0f / 16);
    EXPECT_FLOAT_EQ(cell.uv.y, 1.0f - 3.0f / 16);

    // The awake turns the cells into glyph units of the texture's scale: 16 / 256 px.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    // Handing the texture to the fixture gets it destroyed along with the fonts.
    m_Objects.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(256, 256, 1, 0, 1, 1, nullptr));
    font.SetTexture(texture->GetInstanceID());
    font.SetLineSpacing(1);
    font.AwakeFromLoad(1);
    // With 16 columns on 256 pixels a cell is 16 pixels wide, so lengths counted in cells grow by
    // 16: the quad from 1 to 16, the advance from 0.75 to 12, the line spacing from 1 to 16.
    EXPECT_FLOAT_EQ(impl.m_PixelScale, 1.0f / 16);
    EXPECT_FLOAT_EQ(impl.m_CharacterRects[0].vert.width, 16.0f);
    EXPECT_FLOAT_EQ(impl.m_CharacterRects[0].vert.height, -16.0f);
    EXPECT_FLOAT_EQ(impl.m_CharacterRects[33].advance, 12.0f);
    EXPECT_FLOAT_EQ(font.GetLineSpacing(), 16.0f);
    EXPECT_EQ(impl.GetGlyphCache().size(), 256u);

    // Grids that are no font give no cells.
    for (const std::pair<int32_t, int32_t>& counts : {std::pair<int32_t, int32_t>{0, 16}, {-1, 4}, {65536, 65536}, {2147483647, 2}})
    {
        // Zero and negative counts are refused as such. The two large pairs would wrap in 32 bits,
        // 65536 * 65536 to 0 and 2147483647 * 2 to -2, so they show that the limit is checked on a
        // 64-bit product.
        old.countX = counts.first;
        old.countY = counts.second;
        Stored bad = Store(old, "Font");
        Font& other = NewFont();
        CheckedReadInto(other, bad);
        EXPECT_TRUE(other.GetImpl().m_CharacterRects.empty()) << counts.first;
    }
}

TEST_F(FontTransferTests, HostileCountsAreRefusedWithoutAllocating)
{
    Font& font = NewFont();
    Stored stored = StoreObject(font);
    ASSERT_EQ(stored.bytes.size(), kEmptyFontBytes);
    for (size_t offset : {kCharacterRectsCount, kKerningCount, kFontDataCount, kFontNamesCount})
    {
        // As signed numbers the first and third are negative and the second is the largest; 1000
        // looks plausible but is far more than the 98 bytes can hold.
        for (uint32_t count : {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 1000u})
        {
            // A fresh copy each time, so one damaged count is tested alone.
            Stored hostile = stored;
            PutInt(hostile.bytes, offset, count);
            TestLogCapture log;
            Font& streamed = NewFont();
            DeserializeObjectFromBytes(streamed, hostile.bytes, 0);
            Font& checked = NewFont();
            CheckedReadInto(checked, hostile);
            for (Font* read : {&streamed, &checked})
            {
                const FontImpl& impl = read->GetImpl();
                EXPECT_TRUE(impl.m_CharacterRects.empty()) << offset << " " << count;
                EXPECT_TRUE(impl.m_KerningValues.empty()) << offset << " " << count;
                // A bad count earlier in the stream can shift where later fields are read, so
                // these two arrays may come back with something in them, but with no more than the
                // bytes could carry. A name takes at least the 4 bytes of its length.
                EXPECT_LE(impl.m_FontData.size(), hostile.bytes.size()) << offset << " " << count;
                EXPECT_LE(impl.m_FontNames.size(), hostile.bytes.size() / 4) << offset << " " << count;
                // The size alone would miss a reader that reserves for the claimed count and then
                // fails to fill it.
                EXPECT_LE(impl.m_FontData.capacity(), hostile.bytes.size()) << offset << " " << count;
            }
        }
    }
}

TEST_F(FontTransferTests, StoredBoolsMayHoldAnyByte)
{
    Font& font = NewFont();
    Stored stored = StoreObject(font);
    for (uint8_t byte : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(0x80), uint8_t(255)})
    {
        stored.bytes[kLegacyBoundsByte] = byte;
        // Pairs the bytes so that both fields change: 0 goes with 1, 1 with 0, 2 with 3, 0x80 with
        // 0x81 and 255 with 254. With that, the second field is false in the case of 1 alone.
        stored.bytes[kLegacyBoundsByte + 1] = uint8_t(byte ^ 1);
        Font& streamed = NewFont();
        DeserializeObjectFromBytes(streamed, stored.bytes, 0);
        Font& checked = NewFont();
        CheckedReadInto(checked, stored);
        for (Font* read : {&streamed, &checked})
        {
            uint8_t held[2];
            // Looks at the raw byte, because a bool holding something other than 0 or 1 is
            // undefined to read and a plain comparison could hide it.
            memcpy(&held[0], &read->GetImpl().m_UseLegacyBoundsCalculation, 1);
            memcpy(&held[1], &read->GetImpl().m_ShouldRoundAdvanceValue, 1);
            EXPECT_EQ(held[0], byte != 0 ? 1 : 0) << int(byte);
            EXPECT_EQ(held[1], (byte ^ 1) != 0 ? 1 : 0) << int(byte);
        }
    }
}

TEST_F(FontTransferTests, CutStreamsReadWithoutOverrun)
{
    Stored stored = StoreObject(StaticFont());
    // Steps of 3 against fields that are mostly 4 bytes wide put cuts inside fields as well as
    // between them. Length 0 is the empty stream.
    for (size_t length = 0; length < stored.bytes.size(); length += 3)
    {
        Stored cut = stored;
        cut.bytes.resize_uninitialized(length);
        TestLogCapture log;
        Font& streamed = NewFont();
        DeserializeObjectFromBytes(streamed, cut.bytes, 0);
        Font& checked = NewFont();
        CheckedReadInto(checked, cut);
        // The complete font holds two glyphs and two names, so a shortened stream must not yield
        // more.
        EXPECT_LE(checked.GetImpl().m_CharacterRects.size(), 2u);
        EXPECT_LE(streamed.GetImpl().m_FontNames.size(), 2u);
    }
}
