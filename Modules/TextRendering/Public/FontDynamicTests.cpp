// Dynamic fonts over DejaVu Sans (Debian's fonts-dejavu-core) under unhinted loading: requests
// and lookups against FreeType's own metrics, the turned storage of wide glyphs, the packing
// cells, the texture's growth and rebuild with the glyphs in use, and the faces' synthetic
// styles. Metrics and structure only, never pixel identity.
#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/FontTextureHooks.h"
#include "Modules/TextRendering/Public/RichTextTags.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using TextRendering::Font;
using TextRendering::FontImpl;
using TextRendering::GlyphBitmap;

namespace
{
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Not among the installed fonts of the tests: its bold and italic are synthetic.
const char* const kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Raised by the hook that SetUp installs; a test reads it to learn whether a request rebuilt the
// texture.
int s_Rebuilds = 0;
void CountRebuild() { ++s_Rebuilds; }

// A file that cannot be opened gives an empty vector, which DynamicFont reports as a failure
// together with the path.
std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Widens each byte to one UTF-16 unit without decoding, so it is right for ASCII only; other
// characters are written as char16_t values in the tests.
std::u16string Text(const char* ascii) { return std::u16string(ascii, ascii + strlen(ascii)); }

// Runs each test against a recording graphics device, a manual clock and a fixed texture limit.
// These are process-wide settings, so TearDown puts the capabilities back and clears the device,
// the time source and the hooks.
class FontDynamicTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied whole because single tests also change the texture limit or the partial update
        // flag.
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        // Glyphs go through the texture's CPU-side image, which the tests read back.
        GetGraphicsCaps().partialTextureUpdatesUnsupported = true;
        SetGfxDevice(&m_Device);
        SetTimeSource(&m_Clock);
        // The third argument is the frame number that requested glyphs receive as lastUsedFrame.
        m_Clock.Set(0, 0, 1);
        s_Rebuilds = 0;
        TextRendering::SetFontTextureHooks({&CountRebuild});
    }
    void TearDown() override
    {
        TextRendering::SetFontTextureHooks({});
        // The fonts and textures are destroyed while the device and the clock are still installed,
        // in case their destruction uses either.
        for (Object* object : m_Objects)
            Object::DestroyObject(object);
        SetTimeSource(nullptr);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
    }

    // A dynamic font of fontSize over the file's bytes with its own texture, awoken.
    Font& DynamicFont(const char* path, int32_t fontSize, const char* name)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        Font& font = *CreateObjectFromCode<Font>(1);
        m_Objects.push_back(&font);
        font.SetFontSize(fontSize);
        font.SetTexture(texture->GetInstanceID());
        // Size, texture, dynamic marker, bytes and name all have to be in place before
        // AwakeFromLoad, which opens the face from the bytes and prepares the texture; nothing
        // after it in this helper would make up for a missing one.
        FontImpl& impl = font.GetImpl();
        impl.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
        const std::vector<uint8_t> bytes = ReadFile(path);
        EXPECT_FALSE(bytes.empty()) << path;
        for (uint8_t byte : bytes)
            impl.m_FontData.push_back(byte);
        impl.m_FontNames.push_back(core::string(name));
        font.AwakeFromLoad(1);
        return font;
    }

    // The length is in UTF-16 units, not bytes. With no tag list the whole text takes the given
    // size and style.
    bool Request(Font& font, const std::u16string& text, int32_t size, int32_t style = 0)
    {
        return font.GetImpl().RequestCharacters(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), size, style,
            nullptr, 1);
    }

    // The cast holds because DynamicFont gives each font a Texture2D.
    static Texture2D& TextureOf(Font& font) { return *static_cast<Texture2D*>(Object::IDToPointer(font.GetTexture())); }

    // FreeType's own unhinted advance of character at size pixels, rounded.
    static float ReferenceAdvance(const char* path, int32_t character, int32_t size)
    {
        // A FreeType library of its own keeps the expected value independent of the engine's faces
        // and their current size.
        FT_Library library = nullptr;
        FT_Init_FreeType(&library);
        FT_Face face = nullptr;
        FT_New_Face(library, path, 0, &face);
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 16 passes 1024 and gives
        // 16 pixels per em.
        FT_Set_Char_Size(face, 0, size * 64, 72, 72);
        FT_Load_Char(face, FT_ULong(character), FT_LOAD_NO_HINTING);
        // The metric is in 1/64 pixel; adding a half before the floor rounds to the nearest pixel,
        // so 650 becomes 10.16 and then 10.
        const float advance = std::floor(float(face->glyph->metrics.horiAdvance) / 64.0f + 0.5f);
        // The face has to go before its library, since closing the library also frees the faces
        // still open in it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return advance;
    }

    GraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    ManualClock m_Clock;
    // Everything DynamicFont creates, destroyed in creation order by TearDown.
    std::vector<Object*> m_Objects;
};
}

TEST_F(FontDynamicTests, RequestedGlyphsAreFoundWithFreeTypesMetrics)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    EXPECT_EQ(impl.GetTextureWidth(), 256u);
    EXPECT_EQ(impl.GetBlockSize(), 128u);
    EXPECT_GT(font.GetAscent(), 10.0f);
    EXPECT_STREQ(impl.m_FontNames[0].c_str(), "DejaVu Sans");
    // A frame other than the 1 from SetUp, so the stamps checked at the end can only come from
    // this request.
    m_Clock.Set(0, 0, 7);
    ASSERT_TRUE(Request(font, Text("Hello"), 16));
    EXPECT_EQ(s_Rebuilds, 0);
    Texture2D& texture = TextureOf(font);
    EXPECT_EQ(texture.GetDataWidth(), 256);
    ImageReference image;
    ASSERT_TRUE(texture.GetImageReference(image, 0, 0));
    // Each distinct letter once: the second 'l' of "Hello" shares the first one's cache entry,
    // hence the four glyphs counted below.
    for (char c : std::string("Helo"))
    {
        ASSERT_TRUE(impl.HasCharacterInTexture(c, 16, 0, nullptr, 1)) << c;
        // Size 0 means the font's own size, here 16, so the lookup finds the glyph requested at
        // 16.
        EXPECT_FLOAT_EQ(impl.GetCharacterAdvance(c, 0, 0, nullptr, 1), ReferenceAdvance(kDejaVuSans, c, 16)) << c;
        Rectf vert, uv;
        // Starts as true so that the check below proves the call wrote it.
        bool flipped = true;
        impl.GetCharacterRenderInfo(c, 16, 0, vert, uv, flipped, nullptr, 1);
        EXPECT_FALSE(flipped) << c;
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x + uv.width, 1.0f);
        // The height is negative, so uv.y is the larger edge and uv.y + uv.height the smaller; the
        // two range checks below are swapped accordingly.
        EXPECT_LT(uv.height, 0.0f);
        EXPECT_GE(uv.y + uv.height, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
        EXPECT_GT(vert.width, 2.0f);
        EXPECT_LT(vert.height, 0.0f);
        // Coverage inside the glyph's rectangle, none on its padding ring (padding 1).
        const int x0 = int(std::lround(uv.x * 256));
        // Multiplying by the texture's side turns coordinates into pixel edges, and rounding
        // removes float error. With uv.y 0.0625 and height -0.0625, y1 is 16 and y0 is 0, so rows
        // 0 to 15 are read.
        const int y1 = int(std::lround(uv.y * 256));
        const int y0 = int(std::lround((uv.y + uv.height) * 256));
        const int x1 = int(std::lround((uv.x + uv.width) * 256));
        int covered = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t value = image.GetRowPtr(y)[x];
                // x1 and y1 are exclusive, so the ring's last column and row are x1 - 1 and y1 -
                // 1. Stray coverage here could bleed into a neighbouring glyph when the texture is
                // filtered.
                if (x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1)
                {
                    EXPECT_EQ(value, 0) << c << " " << x << " " << y;
                }
                covered += value != 0;
            }
        EXPECT_GT(covered, 10) << c;
    }
    for (const CharacterInfo& glyph : impl.GetGlyphCache())
        EXPECT_EQ(glyph.lastUsedFrame, 7);
    EXPECT_EQ(impl.GetGlyphCache().size(), 4u);
    // A space takes a cell of padding only and advances.
    ASSERT_TRUE(Request(font, Text(" "), 16));
    EXPECT_GT(impl.GetCharacterAdvance(' ', 16, 0, nullptr, 1), 3.0f);
    // Control characters are never requested.
    const std::u16string control(1, char16_t(9));
    // A skipped character does not count as a failure: the request succeeds and adds nothing.
    ASSERT_TRUE(Request(font, control, 16));
    EXPECT_FALSE(impl.HasCharacterInTexture(9, 16, 0, nullptr, 1));
}

// Nothing to render is a success, whether the text is empty or consists of tags alone.
TEST_F(FontDynamicTests, EmptyAndTagOnlyRequestsAddNothing)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    EXPECT_TRUE(Request(font, Text(""), 16));
    const std::u16string tagged = Text("<b></b>");
    dynamic_array<RichTextTag> tags;
    dynamic_array<RichTextLinkRange> links;
    ParseRichTextTags(reinterpret_cast<const uint16_t*>(tagged.data()), int32_t(tagged.size()), tags, links);
    // The opening and the closing tag are reported separately.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_TRUE(impl.RequestCharacters(reinterpret_cast<const uint16_t*>(tagged.data()), int32_t(tagged.size()), 16, 0, &tags, 1));
    EXPECT_TRUE(impl.GetGlyphCache().empty());
    // Tags set each character's size and style.
    const std::u16string styled = Text("a<size=30><b>a</b></size>");
    ParseRichTextTags(reinterpret_cast<const uint16_t*>(styled.data()), int32_t(styled.size()), tags, links);
    EXPECT_TRUE(impl.RequestCharacters(reinterpret_cast<const uint16_t*>(styled.data()), int32_t(styled.size()), 16, 0, &tags, 1));
    // One letter makes two entries because size and style belong to a glyph's identity: the first
    // 'a' is 16 and plain, the second 30 and bold, as the nested tags combine. The characters of
    // the tags themselves add no glyphs.
    EXPECT_EQ(impl.GetGlyphCache().size(), 2u);
    EXPECT_TRUE(impl.HasCharacterInTexture('a', 16, 0, nullptr, 1));
    EXPECT_TRUE(impl.HasCharacterInTexture('a', 30, 1, nullptr, 1));
    EXPECT_FALSE(impl.HasCharacterInTexture('a', 30, 0, nullptr, 1));
    // Sizes past 500 are requested and found as 500.
    EXPECT_TRUE(Request(font, Text("i"), 600));
    EXPECT_TRUE(impl.HasCharacterInTexture('i', 500, 0, nullptr, 1));
}

TEST_F(FontDynamicTests, WideGlyphsAreStoredTurned)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    // The em dash, far wider than it is tall.
    const std::u16string dash(1, char16_t(0x2014));
    ASSERT_TRUE(Request(font, dash, 16));
    Rectf vert, uv;
    // Starts as false, the opposite of what is expected, so the check cannot pass on an untouched
    // value.
    bool flipped = false;
    impl.GetCharacterRenderInfo(0x2014, 16, 0, vert, uv, flipped, nullptr, 1);
    EXPECT_TRUE(flipped);
    // The stored image is as wide as the glyph is tall (plus padding), and as tall as it is wide.
    EXPECT_NEAR(uv.width * 256, -vert.height, 0.01f);
    // The minus signs undo the negative heights. A glyph rectangle 18 wide and 3 tall would be
    // stored 3 texels wide and 18 tall.
    EXPECT_NEAR(-uv.height * 256, vert.width, 0.01f);
    // Confirms the premise: on a square glyph the two comparisons above could not show a turn.
    EXPECT_GT(vert.width, -vert.height);
}

TEST_F(FontDynamicTests, CellsWithoutPaddingAndSpacingTouch)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    // Both values change after the font has awoken, so they have to be read when a glyph is placed
    // and not once at load.
    impl.m_CharacterPadding = 0;
    impl.m_CharacterSpacing = 0;
    ASSERT_TRUE(Request(font, Text("HI"), 16));
    const dynamic_array<RectInt>& cells = impl.GetPlacedCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].x, 0);
    EXPECT_EQ(cells[0].y, 0);
    // With no gap the second cell starts exactly where the first one ends; cells of widths 12 and
    // 5 would start at 0 and 12.
    EXPECT_EQ(cells[1].x, cells[0].x + cells[0].width);
    EXPECT_EQ(cells[1].y, 0);

    impl.m_CharacterPadding = 2;
    impl.m_CharacterSpacing = 3;
    ASSERT_TRUE(Request(font, Text("J"), 16));
    // The newest cell is the last in the list, so this is the one of 'J'.
    const RectInt& padded = impl.GetPlacedCells().back();
    Rectf vert, uv;
    bool flipped;
    impl.GetCharacterRenderInfo('J', 16, 0, vert, uv, flipped, nullptr, 1);
    // The texture rectangle includes the padding but not the spacing, so the cell is wider by
    // exactly the 3 of spacing: 10 texels give a cell of 13.
    EXPECT_EQ(float(padded.width), std::round(uv.width * 256) + 3);
}

TEST_F(FontDynamicTests, CellsLargerThanABlockTryEveryBlockOnce)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    ASSERT_EQ(impl.GetBlockSize(), 128u);
    // At 300 pixels a 'W' exceeds a 128-pixel block in both directions. The 256 x 256 texture has
    // two blocks a side, numbered 0 to 3; the search ends on the last one and does not start over.
    EXPECT_FALSE(impl.AddCharacterToTexture('W', 300, 0, 1));
    EXPECT_EQ(impl.GetBlockIndex(), 3u);
    // A failed placement must not record a cell, or later glyphs would be kept out of an area that
    // holds nothing.
    EXPECT_TRUE(impl.GetPlacedCells().empty());
}

TEST_F(FontDynamicTests, TextureGrowsToTheLimitThenRefusesItsReset)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    // Height doubles first, then width, so the texture is either square or twice as tall as it is
    // wide. The last step goes past 4096 on purpose: growing does not enforce the limit, the reset
    // below does.
    const std::pair<uint32_t, uint32_t> sizes[] = {{256, 512}, {512, 512}, {512, 1024}, {1024, 1024}, {1024, 2048},
        {2048, 2048}, {2048, 4096}, {4096, 4096}, {4096, 8192}};
    for (const auto& size : sizes)
    {
        impl.GrowTexture(40);
        EXPECT_EQ(impl.GetTextureWidth(), size.first);
        EXPECT_EQ(impl.GetTextureHeight(), size.second);
    }
    EXPECT_EQ(impl.GetBlockSize(), 256u);
    TestLogCapture log;
    // The height of 8192 is over the limit of 4096, so the reset fails, logs a single message and
    // brings the size back to the limit.
    EXPECT_FALSE(impl.ResetCachedTexture());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].find("all the needed characters do not fit onto a single texture (max size 4096)"), std::string::npos);
    EXPECT_EQ(impl.GetTextureWidth(), 4096u);
    EXPECT_EQ(impl.GetTextureHeight(), 4096u);
    // The device's smaller maximum is the limit.
    GetGraphicsCaps().maxTextureSize = 1024;
    TestLogCapture second;
    EXPECT_FALSE(impl.ResetCachedTexture());
    EXPECT_EQ(impl.GetTextureWidth(), 1024u);
}

TEST_F(FontDynamicTests, FullTextureRebuildsKeepingThisFramesGlyphs)
{
    // How many glyphs of 100 pixels one 256 x 256 texture holds, from a first font.
    Font& probe = DynamicFont(kDejaVuSans, 100, "DejaVu Sans");
    int fitting = 0;
    // Asks for one letter per call until the first rebuild. The letter that causes it is not
    // counted, so fitting is what the texture held before.
    for (char c = 'A'; c <= 'Z' && s_Rebuilds == 0; ++c)
    {
        ASSERT_TRUE(Request(probe, std::u16string(1, char16_t(c)), 100));
        if (s_Rebuilds == 0)
            ++fitting;
    }
    ASSERT_GE(fitting, 4);
    // Keeps the letters used below inside the alphabet: with the largest allowed value, 24, the
    // two that follow are 'Y' and 'Z'.
    ASSERT_LT(fitting, 25);
    // The probe's rebuild must not count for the second font.
    s_Rebuilds = 0;

    Font& font = DynamicFont(kDejaVuSans, 100, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    std::u16string first;
    for (int i = 0; i < fitting; ++i)
        first.push_back(char16_t('A' + i));
    ASSERT_TRUE(Request(font, first, 100));
    // Confirms that the probe's count also holds for a new font that gets all the letters in one
    // call.
    ASSERT_EQ(s_Rebuilds, 0);
    // The first letters carry frame 1, so from frame 2 on they are no longer in use and a rebuild
    // may drop them.
    m_Clock.Set(0, 0, 2);
    const std::u16string next = {char16_t('A' + fitting), char16_t('A' + fitting + 1)};
    ASSERT_TRUE(Request(font, next, 100));
    EXPECT_EQ(s_Rebuilds, 1);
    // An unchanged size shows that dropping the old letters made enough room without growth.
    EXPECT_EQ(impl.GetTextureWidth(), 256u);
    EXPECT_EQ(impl.GetTextureHeight(), 256u);
    EXPECT_TRUE(impl.HasCharacterInTexture(next[0], 100, 0, nullptr, 1));
    EXPECT_TRUE(impl.HasCharacterInTexture(next[1], 100, 0, nullptr, 1));
    EXPECT_FALSE(impl.HasCharacterInTexture('A', 100, 0, nullptr, 1));
    EXPECT_EQ(impl.GetGlyphCache().size(), 2u);

    // One frame asking for more than fits grows the texture.
    m_Clock.Set(0, 0, 3);
    std::u16string many;
    // The second bound stops at 'z' when fitting + 6 would run past the alphabet.
    for (int i = 0; i < fitting + 6 && i < 26; ++i)
        many.push_back(char16_t('a' + i));
    // All these letters belong to the current frame, so none of them may be dropped and only a
    // larger texture can hold them.
    ASSERT_TRUE(Request(font, many, 100));
    // Areas are compared because a single growth step may change the height alone, as from 256 x
    // 256 to 256 x 512.
    EXPECT_GT(impl.GetTextureWidth() * impl.GetTextureHeight(), 256u * 256u);
    for (char16_t c : many)
        EXPECT_TRUE(impl.HasCharacterInTexture(c, 100, 0, nullptr, 1)) << char(c);
}

TEST_F(FontDynamicTests, PartialUpdatesUploadEachGlyph)
{
    GetGraphicsCaps().partialTextureUpdatesUnsupported = false;
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    // Discards the calls made while the font was set up, so the count covers the request alone:
    // one upload each for 'a' and 'b'.
    m_Device.ClearCalls();
    ASSERT_TRUE(Request(font, Text("ab"), 16));
    EXPECT_EQ(m_Device.Count("UploadTextureSubData2D"), 2);
    // No CPU-side image is kept in this mode, which is why the pixel checks elsewhere turn partial
    // updates off.
    EXPECT_FALSE(TextureOf(font).IsReadable());
}

TEST_F(FontDynamicTests, WithoutADeviceGlyphsGoIntoTheTexturesImage)
{
    // A program without a graphics device (the data writer laying text out) has nothing to
    // upload to: the glyphs go into the CPU-side image even where partial updates are supported.
    GetGraphicsCaps().partialTextureUpdatesUnsupported = false;
    // Removed before the font exists, so its texture is also set up without a device.
    SetGfxDevice(nullptr);
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    ASSERT_TRUE(Request(font, Text("ab"), 16));
    EXPECT_TRUE(font.GetImpl().HasCharacterInTexture('b', 16, 0, nullptr, 1));
    Texture2D& texture = TextureOf(font);
    ASSERT_TRUE(texture.IsReadable());
    ImageReference image;
    ASSERT_TRUE(texture.GetImageReference(image, 0, 0));
    // Counts over the whole image, since only the presence of pixels matters here and not their
    // place.
    int covered = 0;
    for (int y = 0; y < texture.GetDataHeight(); ++y)
        for (int x = 0; x < texture.GetDataWidth(); ++x)
            covered += image.GetRowPtr(y)[x] != 0;
    EXPECT_GT(covered, 20) << "the glyphs' pixels are in the image";
}

TEST_F(FontDynamicTests, IndexAtWidth)
{
    Font& font = DynamicFont(kDejaVuSans, 16, "DejaVu Sans");
    FontImpl& impl = font.GetImpl();
    const std::u16string text = Text("iiii");
    // No request comes first, so the call has to obtain the glyphs' advances itself.
    const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
    // Empty text gives 0, which is distinct from the -1 for text that cannot be measured.
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(units, 0, 16, 0, 100), 0);
    const float advance = ReferenceAdvance(kDejaVuSans, 'i', 16);
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(units, 4, 16, 0, 1000), 4);
    // Two letters fit whole and the third would cross the width, so the answer is 2. When
    // everything fits, as in the line above, it is the text's length.
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(units, 4, 16, 0, advance * 2.5f), 2);
    const std::u16string withControl = {u'i', char16_t(9)};
    // Code 9 is below 32 and never becomes a glyph, so the answer is -1 although a width of 1000
    // is ample.
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(reinterpret_cast<const uint16_t*>(withControl.data()), 2, 16, 0, 1000), -1);
}

TEST_F(FontDynamicTests, SyntheticBoldAndItalic)
{
    Font& font = DynamicFont(kDejaVuSerif, 32, "DejaVu Serif");
    GlyphBitmap regular, bold, italic;
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 'l', 32, 0, 1, regular));
    const int regularWidth = regular.width;
    const float regularY = regular.vertY;
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 'l', 32, 1, 1, bold));
    // Strength max(32 / 55, 1) = 1 pixel.
    EXPECT_FLOAT_EQ(bold.vertY, regularY + 1.0f);
    EXPECT_GT(bold.width, regularWidth);
    // The shear moves the stem of 'I' right by a quarter of each row's height (0x4000 / 0x10000):
    // between the rows at a quarter and three quarters of its height by a quarter of their
    // distance; upright, the stem's left edge is the same column in both.
    auto leftEdgeShift = [](const GlyphBitmap& glyph) {
        // The first column with more than half coverage, which ignores the faint pixels of a
        // smoothed edge. A row without such a column gives the glyph's width.
        auto leftEdge = [&](int row) {
            for (int x = 0; x < glyph.width; ++x)
                if (glyph.pixels[size_t(row) * size_t(glyph.pitch) + size_t(x)] > 127)
                    return x;
            return glyph.width;
        };
        // The upper row's edge minus the lower row's; rows run from the top down, so a lean to the
        // right is positive.
        return leftEdge(glyph.rows / 4) - leftEdge(glyph.rows * 3 / 4);
    };
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 'I', 32, 0, 1, regular));
    // The pixels are valid only until the next glyph is rendered, so each shift is measured before
    // the next call.
    EXPECT_LE(std::abs(leftEdgeShift(regular)), 1);
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 'I', 32, 2, 1, italic));
    // With 24 rows the samples are rows 6 and 18, 12 apart, so the expected shift is 3 pixels; the
    // tolerance of 1 allows for rounding to whole columns.
    EXPECT_NEAR(float(leftEdgeShift(italic)), 0.25f * float(italic.rows * 3 / 4 - italic.rows / 4), 1.0f);
    // Scale renders larger and reports layout units.
    GlyphBitmap scaled;
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 'l', 32, 0, 2, scaled));
    EXPECT_NEAR(float(scaled.rows), 2.0f * float(regular.rows), 2.0f);
    // The pixel rows double with the scale while vertHeight stays in layout units, so it is
    // compared without the factor of 2.
    EXPECT_NEAR(scaled.vertHeight, regular.vertHeight, 1.0f);
}

TEST_F(FontDynamicTests, StyleSuffixesFindTheFamilysStyledFace)
{
    Font& font = DynamicFont(kDejaVuSansBold, 16, "DejaVu Sans Bold");
    FontImpl& impl = font.GetImpl();
    // The file's own family comes first; its bold face also serves the regular style.
    ASSERT_EQ(impl.m_FontNames.size(), 2u);
    EXPECT_STREQ(impl.m_FontNames[0].c_str(), "DejaVu Sans");
    // Two keys although the bytes hold only the bold face.
    EXPECT_EQ(impl.GetFaces().Size(), 2u);
    // Leaves only "DejaVu Sans Bold", so the glyph has to be found through a name that carries its
    // style as a suffix.
    impl.m_FontNames.erase(impl.m_FontNames.begin());
    GlyphBitmap glyph;
    EXPECT_TRUE(TextRendering::RenderGlyphBitmap(font, 'A', 16, 0, 1, glyph));
    EXPECT_GT(glyph.width, 0);
    // A name no face answers finds no face: the installed fonts' substitutes of other families
    // are refused, there is no default font here and the fake platform has no character
    // fallback, so the glyph is the replacement box.
    impl.m_FontNames[0] = core::string("Nowhere Sans");
    EXPECT_TRUE(TextRendering::RenderGlyphBitmap(font, 'A', 16, 0, 1, glyph));
    // The call returns true for the box as well; only this flag tells it from a real glyph.
    EXPECT_TRUE(glyph.replacement);
}

// Runs without the fixture. The list is filled once, on first use, so the fake language table has
// to be installed before anything asks for it. Nine fixed names, one from the table and
// "LastResort" make 11; the table's closing null adds none.
TEST(FontFallbackNamesTests, NineNamesThenTheLanguagesThenLastResort)
{
    const dynamic_array<core::string>& names = TextRendering::GetFallbackFontNames();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_STREQ(names[0].c_str(), "Arial");
    EXPECT_STREQ(names[8].c_str(), "Nirmala UI");
    EXPECT_STREQ(names[9].c_str(), "Fake Fallback");
    EXPECT_STREQ(names[10].c_str(), "LastResort");
}
