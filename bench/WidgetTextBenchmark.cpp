// The widget kit's text layout on a block font (one glyph table of 95 characters, a cell 5 x 7
// advancing 6): BreakLines then PrintGlyphs of 1,000 and 10,000 characters of words, without and
// with markup (a colour, bold and a pop every few words); one label's ProcessText then OnFill;
// beside a direct loop over the same glyph table that sums the advances, wraps at the same width
// and writes the same quadrangles (positions, texture coordinates, colours), which is what a
// caller without the kit's layout would write. Inside the engine with the script runtime
// started as the player starts it.
// Compared (tools/bench-ratios):
//   LayoutPlain ... the engine's break and print of plain text against the direct loop.
// The project-only cases show what markup and the label add:
//   LayoutMarkup, LabelProcessAndFill.
#include "Platform/Tarnix/Collector.h"
#include "bench/OxbelBenchKit.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
namespace TE = TrelmEngine;
using Oxbel::OxbelText;
using OxbelBench::Pin;
using OxbelBench::StartKit;
using Tarnix::Collector;

constexpr int32_t kCellWidth = 5, kCellHeight = 7, kAdvance = 6, kLineHeight = 8, kWrapWidth = 600;

// The block font: printable ASCII, glyph n in cell n of one row of a page 570 x 8.
Oxbel::UIFontAsset* BlockFont()
{
    static Oxbel::UIFontAsset* font = nullptr;
    if (font != nullptr)
        return font;
    StartKit();
    font = Pin(TE::ScriptableObject::CreateInstance<Oxbel::UIFontAsset>());
    Oxbel::BitmapFont* data = font->GetFontData();
    data->charSize = kLineHeight;
    data->texWidth = kAdvance * 95;
    data->texHeight = kLineHeight;
    for (int32_t n = 0; n < 95; ++n)
    {
        Oxbel::FontGlyph* g = data->GetGlyph(0x20 + n, true);
        g->x = n * kAdvance;
        g->width = kCellWidth;
        g->height = kCellHeight;
        g->advance = kAdvance;
    }
    return font;
}

// Words of 2 to 9 letters; with markup a colour, bold and a pop around every fifth word.
std::string Words(int32_t length, bool markup)
{
    std::string text;
    for (int32_t w = 0; int32_t(text.size()) < length; ++w)
    {
        const bool tagged = markup && w % 5 == 0;
        if (tagged)
            text += "[FF8000][b]";
        text.append(size_t(2 + w % 8), char('a' + w % 26));
        if (tagged)
            text += "[/b][-]";
        text += ' ';
    }
    text.resize(size_t(length));
    return text;
}

Tarnix::String* TextOf(int32_t length, bool markup)
{
    static std::map<std::pair<int32_t, bool>, Tarnix::String*> made;
    Tarnix::String*& slot = made[{length, markup}];
    if (slot == nullptr)
        slot = Pin(Tarnix::String::New(Words(length, markup).c_str()));
    return slot;
}

struct Lists
{
    Oxbel::VertexList* verts = Pin(Oxbel::VertexList::New());
    Oxbel::UVList* uvs = Pin(Oxbel::UVList::New());
    Oxbel::ColorsList* cols = Pin(Oxbel::ColorsList::New());
    void Clear()
    {
        verts->Clear();
        uvs->Clear();
        cols->Clear();
    }
};

Lists& TheLists()
{
    static Lists* lists = new Lists();
    return *lists;
}

void Layout(benchmark::State& state, bool markup)
{
    Oxbel::UIFontAsset* font = BlockFont();
    Tarnix::String* text = TextOf(int32_t(state.range(0)), markup);
    Lists& lists = TheLists();
    for (auto _ : state)
    {
        OxbelText::SetBitmapFont(Oxbel::FontRef::Of(font));
        OxbelText::fontSize = kLineHeight;
        OxbelText::fitWidth = OxbelText::boxWidth = kWrapWidth;
        OxbelText::parseMarkup = markup;
        OxbelText::Refresh();
        Tarnix::String* broken = nullptr;
        OxbelText::BreakLines(text, broken, false);
        lists.Clear();
        OxbelText::PrintGlyphs(broken, lists.verts, lists.uvs, lists.cols);
        benchmark::DoNotOptimize(lists.verts->Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LayoutPlain(benchmark::State& state)
{
    Layout(state, false);
}

void LayoutMarkup(benchmark::State& state)
{
    Layout(state, true);
}

// The peer: the glyph table read directly, advances summed, a line broken at the last space
// before the width, the same four corners, texture coordinates and colour written per glyph.
void DirectGlyphLoop(benchmark::State& state)
{
    Oxbel::UIFontAsset* font = BlockFont();
    Oxbel::BitmapFont* data = font->GetFontData();
    Tarnix::String* text = TextOf(int32_t(state.range(0)), false);
    Lists& lists = TheLists();
    const float invX = 1.0f / float(data->texWidth), invY = 1.0f / float(data->texHeight);
    const TE::Color white{1, 1, 1, 1};
    for (auto _ : state)
    {
        lists.Clear();
        const char16_t* chars = text->GetChars();
        const int32_t length = text->GetLength();
        float x = 0.0f, y = 0.0f, wordX = 0.0f;
        int32_t wordVerts = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            Oxbel::FontGlyph* g = data->GetGlyph(chars[i]);
            if (g == nullptr)
                continue;
            if (chars[i] == u' ')
            {
                x += float(g->advance);
                wordX = x;
                wordVerts = lists.verts->Count();
                continue;
            }
            if (x + float(g->advance) > float(kWrapWidth) && wordX > 0.0f)
            {
                // The word moves down a line, back to the left edge.
                for (int32_t v = wordVerts; v < lists.verts->Count(); ++v)
                {
                    (*lists.verts)[v].x -= wordX;
                    (*lists.verts)[v].y -= float(kLineHeight);
                }
                x -= wordX;
                y += float(kLineHeight);
                wordX = 0.0f;
            }
            const float x0 = x + float(g->offsetX), x1 = x0 + float(g->width);
            const float y1 = -y - float(g->offsetY), y0 = y1 - float(g->height);
            lists.verts->Add({x0, y0, 0});
            lists.verts->Add({x0, y1, 0});
            lists.verts->Add({x1, y1, 0});
            lists.verts->Add({x1, y0, 0});
            const float u0 = float(g->x) * invX, u1 = float(g->x + g->width) * invX;
            const float v1 = 1.0f - float(g->y) * invY, v0 = 1.0f - float(g->y + g->height) * invY;
            lists.uvs->Add({u0, v0});
            lists.uvs->Add({u0, v1});
            lists.uvs->Add({u1, v1});
            lists.uvs->Add({u1, v0});
            for (int32_t k = 0; k < 4; ++k)
                lists.cols->Add(white);
            x += float(g->advance);
        }
        benchmark::DoNotOptimize(lists.verts->Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One label: its text processed (fitted to 600 x 100000 by clamping) and filled.
void LabelProcessAndFill(benchmark::State& state)
{
    Oxbel::UIFontAsset* font = BlockFont();
    Tarnix::String* text = TextOf(int32_t(state.range(0)), false);
    GameObject& object = GameObjectUtility::CreateGameObject("label", true, "Transform", nullptr);
    auto* wrapped = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
    auto* label = Pin(wrapped->AddComponent<Oxbel::UILabel>());
    label->width = kWrapWidth;
    label->height = 100000;
    label->overflowMethod = int32_t(Oxbel::LabelOverflow::ClampContent);
    label->SetBitmapFont(font);
    label->SetText(text);
    Lists& lists = TheLists();
    for (auto _ : state)
    {
        label->ProcessText(false, true);
        lists.Clear();
        label->OnFill(lists.verts, lists.uvs, lists.cols);
        benchmark::DoNotOptimize(lists.verts->Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(LayoutPlain)->Name("LayoutPlain/project")->Arg(1000)->Arg(10000);
BENCHMARK(DirectGlyphLoop)->Name("LayoutPlain/peer-direct")->Arg(1000)->Arg(10000);
BENCHMARK(LayoutMarkup)->Arg(1000)->Arg(10000);
BENCHMARK(LabelProcessAndFill)->Arg(1000)->Arg(10000);
