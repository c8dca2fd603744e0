#pragma once
// The text tests' static font of known metrics: size 10, ascent 8, descent -2, line spacing 12;
// each glyph's quad spans ascent to descent at its own x and width, all glyphs at one uv.

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Math/Rect.h"

#include <initializer_list>

struct KnownGlyph
{
    char16_t c;
    float advance, x, width;
};

struct KnownKerning
{
    char16_t first, second;
    float offset;
};

// Awoken and ready to lay out; the caller destroys it.
TextRendering::Font* MakeKnownMetricsFont(std::initializer_list<KnownGlyph> glyphs, const Rectf& uv, std::initializer_list<KnownKerning> kerning = {});
