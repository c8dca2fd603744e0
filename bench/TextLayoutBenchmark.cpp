// A 1,000-character paragraph laid out with word wrap at 400 pixels in the built-in font's face
// (Liberation Sans, 16 pixels, its glyphs already in the font texture): the script text
// generator's populate (the text layout with its line breaking, then the vertex, character and
// line records) beside HarfBuzz 6 shaping the same text with the same face (hb_shape over hb-ft,
// then the same greedy wrap over its advances), and a direct advance-sum line breaker over
// FreeType's advances (a table lookup and an add per character: the floor).

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int kSize = 16;
constexpr float kWrapWidth = 400;

std::string Paragraph()
{
    const char* const words = "The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly, and then it rains. ";
    std::string text;
    while (text.size() < 1000)
        text += words[text.size() % strlen(words)];
    return text;
}

TextRendering::Font& BenchFont()
{
    static TextRendering::Font* font = nullptr;
    if (font != nullptr)
        return *font;
    StartObjectModel([] {
        RegisterMiscTypes();
        Texture2D::RegisterClass();
        RegisterShaderTypes();
        RegisterTextRenderingTypes();
    });
    static NullGfxDevice device(GfxDeviceRenderer::kNull);
    SetGfxDevice(&device);
    GetGraphicsCaps().maxTextureSize = 4096;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    font = CreateObjectFromCode<TextRendering::Font>(1);
    font->SetFontSize(kSize);
    font->SetTexture(texture->GetInstanceID());
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    std::ifstream file(kFontFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char byte : bytes)
        impl.m_FontData.push_back(uint8_t(byte));
    impl.m_FontNames.push_back(core::string("Liberation Sans"));
    font->AwakeFromLoad(1);
    return *font;
}

// Greedy word wrap over per-character advances: a line breaks before the word that passes the
// width (a word wider than the line is broken where it passes). The count of lines.
template<class AdvanceOf>
int WrapLines(const std::string& text, AdvanceOf advanceOf, std::vector<int>& lineStarts)
{
    lineStarts.clear();
    lineStarts.push_back(0);
    float x = 0, wordStartX = 0;
    int wordStart = 0;
    for (int i = 0; i < int(text.size()); ++i)
    {
        const char c = text[size_t(i)];
        if (c == ' ')
        {
            x += advanceOf(i);
            wordStart = i + 1;
            wordStartX = x;
            continue;
        }
        const float advance = advanceOf(i);
        if (x + advance > kWrapWidth && i > lineStarts.back())
        {
            const bool breakAtWord = wordStart > lineStarts.back();
            const int start = breakAtWord ? wordStart : i;
            lineStarts.push_back(start);
            x = breakAtWord ? x - wordStartX : 0;
            wordStartX = 0;
        }
        x += advance;
    }
    return int(lineStarts.size());
}

void PopulateParagraph(benchmark::State& state)
{
    TextRendering::Font& font = BenchFont();
    const std::string text = Paragraph();
    TextRendering::TextGenerationSettings settings;
    settings.fontSize = kSize;
    settings.richText = false;
    settings.verticalOverflow = TextRendering::VerticalWrapMode::kOverflow;
    settings.generationExtents = Vector2f(kWrapWidth, 10000);
    TextRendering::TextGenerator generator;
    uint32_t errors = 0;
    // The glyphs enter the texture once; every populate after finds them.
    generator.Populate(text.c_str(), text.size(), &font, settings, errors);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.Populate(text.c_str(), text.size(), &font, settings, errors));
    state.counters["lines"] = double(generator.GetLineCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

struct FreeTypeFace
{
    FreeTypeFace()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFontFile, 0, &face);
        FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
    }
    ~FreeTypeFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

void HarfBuzzParagraph(benchmark::State& state)
{
    FreeTypeFace ft;
    hb_font_t* font = hb_ft_font_create_referenced(ft.face);
    hb_buffer_t* buffer = hb_buffer_create();
    const std::string text = Paragraph();
    std::vector<int> lineStarts;
    std::vector<float> advances(text.size());
    for (auto _ : state)
    {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.c_str(), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // One glyph a character here (no ligatures in this face's default features for Latin text).
        std::fill(advances.begin(), advances.end(), 0.0f);
        for (unsigned g = 0; g < count; ++g)
            advances[infos[g].cluster] += float(positions[g].x_advance) / 64.0f;
        benchmark::DoNotOptimize(WrapLines(text, [&](int i) { return advances[size_t(i)]; }, lineStarts));
    }
    state.counters["lines"] = double(lineStarts.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
}

void AdvanceSumParagraph(benchmark::State& state)
{
    FreeTypeFace ft;
    // Unhinted advances rounded to whole pixels, as the font rounds them, fetched once.
    float advances[128] = {};
    for (int c = 32; c < 128; ++c)
        if (FT_Load_Char(ft.face, FT_ULong(c), FT_LOAD_NO_HINTING) == 0)
            advances[c] = std::floor(float(ft.face->glyph->metrics.horiAdvance) / 64.0f + 0.5f);
    const std::string text = Paragraph();
    std::vector<int> lineStarts;
    for (auto _ : state)
        benchmark::DoNotOptimize(WrapLines(text, [&](int i) { return advances[uint8_t(text[size_t(i)]) & 127]; }, lineStarts));
    state.counters["lines"] = double(lineStarts.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
}

BENCHMARK(PopulateParagraph)->Name("WrappedParagraph1000/project")->Unit(benchmark::kMicrosecond);
BENCHMARK(HarfBuzzParagraph)->Name("WrappedParagraph1000/peer-harfbuzz")->Unit(benchmark::kMicrosecond);
BENCHMARK(AdvanceSumParagraph)->Name("WrappedParagraph1000/peer-advance-sum")->Unit(benchmark::kMicrosecond);
