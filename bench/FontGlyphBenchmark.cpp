// A dynamic font's glyph requests (DejaVu Sans, 16 pixels, unhinted): 1,000 distinct characters
// into a fresh texture beside the same glyphs rendered by FreeType alone (load, render, copy
// out: what packing and the glyph cache add is the difference), and an already cached
// 200-character line (request and advance lookups) beside a std::map lookup loop.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace
{
// Two pairs of benchmarks time glyph requests, each pair fed the same characters on both sides.
// The engine side shares one lazily built font, whose glyph cache outlives a single benchmark, so
// both users of it issue a request before timing to reach a known state. The FreeType side opens
// its own library and face on the same font file, and the map side fills its own table with
// made-up advances.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSize = 16;

// 1,000 characters DejaVu Sans has: Latin, Greek, Cyrillic and more from U+0021 on.
std::vector<uint16_t> DistinctCharacters(size_t count)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kDejaVuSans, 0, &face);
    std::vector<uint16_t> characters;
    // Stops below 0xFFFF so that each character fits in 16 bits. FreeType returns index 0 for a
    // character the font lacks, and those are skipped; a font with too few characters gives a
    // shorter list.
    for (uint32_t c = 0x21; c < 0xFFFF && characters.size() < count; ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            characters.push_back(uint16_t(c));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return characters;
}

// The null device with its call record on, as the tests' recording device is (test support is
// not built with the benchmarks alone).
struct RecordingDevice : NullGfxDevice
{
    // With recording on, calls pile up in the device until ClearCalls is used.
    RecordingDevice() : NullGfxDevice(GfxDeviceRenderer::kNull) { SetRecording(true); }
};

RecordingDevice& Device()
{
    static RecordingDevice device;
    return device;
}

TextRendering::Font& BenchFont()
{
    // Built on the first call and kept for the whole process; later calls return the same font
    // with whatever its cache then holds.
    static TextRendering::Font* font = nullptr;
    if (font != nullptr)
        return *font;
    StartObjectModel([] {
        RegisterMiscTypes();
        Texture2D::RegisterClass();
        RegisterShaderTypes();
        RegisterTextRenderingTypes();
    });
    SetGfxDevice(&Device());
    // Ample for the test: 1,000 glyphs of about 16 x 16 pixels need some 256,000 pixels, a square
    // of roughly 506 a side.
    GetGraphicsCaps().maxTextureSize = 4096;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    font = CreateObjectFromCode<TextRendering::Font>(1);
    font->SetFontSize(kSize);
    font->SetTexture(texture->GetInstanceID());
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    std::ifstream file(kDejaVuSans, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The cast matters where char is signed: a byte read as -1 is stored as 255.
    for (char byte : bytes)
        impl.m_FontData.push_back(uint8_t(byte));
    impl.m_FontNames.push_back(core::string("DejaVu Sans"));
    // Comes last, once size, texture, font data and name are all in place for it to work from.
    font->AwakeFromLoad(1);
    return *font;
}

void FreshRequest(benchmark::State& state)
{
    TextRendering::FontImpl& impl = BenchFont().GetImpl();
    const std::vector<uint16_t> characters = DistinctCharacters(1000);
    // The texture grows for them once; every request then starts from a cleared texture.
    impl.RequestCharacters(characters.data(), int32_t(characters.size()), kSize, 0, nullptr, 1);
    Device().ClearCalls();
    for (auto _ : state)
    {
        // Without this the second iteration would find all the glyphs cached and time lookups
        // instead of rendering.
        impl.ResetCachedTexture();
        benchmark::DoNotOptimize(impl.RequestCharacters(characters.data(), int32_t(characters.size()), kSize, 0, nullptr, 1));
        // Keeps the call record from growing with the iteration count. It is inside the timed
        // loop, so its cost is part of the result.
        Device().ClearCalls();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters.size()));
}

void FreshRequestFreeType(benchmark::State& state)
{
    const std::vector<uint16_t> characters = DistinctCharacters(1000);
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kDejaVuSans, 0, &face);
    // FreeType takes sizes in 1/64 points, so 16 becomes 1,024. At 72 dpi a point is one pixel,
    // which gives 16 pixels; a width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
    std::vector<uint8_t> texture(512 * 512);
    for (auto _ : state)
    {
        size_t at = 0;
        for (uint16_t c : characters)
        {
            FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            // The bitmap belongs to the face's single glyph slot and is replaced by the next load,
            // so it is copied out before moving on.
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
            {
                const size_t bytes = bitmap.width;
                // Starts over when a row doesn't fit: at 262,140 a 10-byte row would end at
                // 262,150, past the 262,144 bytes. Overwriting earlier rows is fine, since only
                // the cost of copying counts.
                if (at + bytes > texture.size())
                    at = 0;
                // Source rows are pitch bytes apart, which can be more than the width, while the
                // copies are packed tightly.
                memcpy(texture.data() + at, bitmap.buffer + size_t(row) * size_t(bitmap.pitch), bytes);
                at += bytes;
            }
        }
        benchmark::DoNotOptimize(texture.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

std::vector<uint16_t> Line()
{
    // The sentence is 74 characters long with its closing space, so the line holds it twice plus
    // its first 52 characters. Many characters therefore repeat, and 200 requests touch far fewer
    // glyphs.
    const char* const words = "The quick brown fox jumps over the lazy dog, then 0123456789 times again! ";
    std::vector<uint16_t> line;
    while (line.size() < 200)
        line.push_back(uint16_t(words[line.size() % strlen(words)]));
    return line;
}

void CachedLine(benchmark::State& state)
{
    TextRendering::FontImpl& impl = BenchFont().GetImpl();
    const std::vector<uint16_t> line = Line();
    // Puts the glyphs in the cache before timing. It is needed on each run, because FreshRequest
    // clears the same font's cache.
    impl.RequestCharacters(line.data(), int32_t(line.size()), kSize, 0, nullptr, 1);
    for (auto _ : state)
    {
        impl.RequestCharacters(line.data(), int32_t(line.size()), kSize, 0, nullptr, 1);
        float width = 0;
        for (uint16_t c : line)
            width += impl.GetCharacterAdvance(c, kSize, 0, nullptr, 1);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}

// Orders by the key's own operator<, so the map compares the same fields as that operator does.
struct MapKeyLess
{
    bool operator()(const GlyphCacheKey& a, const GlyphCacheKey& b) const { return a < b; }
};

void CachedLineMap(benchmark::State& state)
{
    const std::vector<uint16_t> line = Line();
    std::map<GlyphCacheKey, CharacterInfo, MapKeyLess> glyphs;
    for (uint16_t c : line)
    {
        CharacterInfo info;
        info.index = c;
        info.size = kSize;
        info.advance = float(c % 13);
        // A repeated character overwrites its entry with equal values. The loops below build their
        // keys by hand, so those must match what GetGlyphCacheKey makes here; a mismatch would add
        // 0 to the width instead of failing.
        glyphs[GetGlyphCacheKey(info)] = info;
    }
    for (auto _ : state)
    {
        // A request's presence check, then the lookup of each advance.
        float width = 0;
        // The results go unused, so DoNotOptimize keeps the compiler from dropping the lookups.
        for (uint16_t c : line)
            benchmark::DoNotOptimize(glyphs.find(GlyphCacheKey{c, kSize, 0, 1}));
        for (uint16_t c : line)
        {
            auto found = glyphs.find(GlyphCacheKey{c, kSize, 0, 1});
            width += found != glyphs.end() ? found->second.advance : 0;
        }
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
}

// The part before the slash pairs each benchmark with its peer, and both report in microseconds so
// the times compare directly.
BENCHMARK(FreshRequest)->Name("FreshRequest1000/project")->Unit(benchmark::kMicrosecond);
BENCHMARK(FreshRequestFreeType)->Name("FreshRequest1000/peer-freetype")->Unit(benchmark::kMicrosecond);
BENCHMARK(CachedLine)->Name("CachedLine200/project")->Unit(benchmark::kMicrosecond);
BENCHMARK(CachedLineMap)->Name("CachedLine200/peer-stdmap")->Unit(benchmark::kMicrosecond);
