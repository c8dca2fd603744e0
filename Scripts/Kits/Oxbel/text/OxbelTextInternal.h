#pragma once
// What the layout passes share: the text's characters, rounding halves to even, and the markup
// flags a pass reads tags into.
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"

#include <cmath>

namespace Oxbel::TextPass
{
inline float RoundHalfEven(float value)
{
    return std::nearbyint(value);
}

inline int32_t Length(Tarnix::String* text)
{
    return text != nullptr ? text->GetLength() : 0;
}

// The markup flags of one pass, cleared at its start.
struct Styles
{
    int32_t scriptMode = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool ignoreColor = false;

    // The tag at index applied (colours to colors when given) and index moved past it.
    bool Read(Tarnix::String* text, int32_t& index, ColorList* colors)
    {
        return OxbelText::ReadMarkupTag(text, index, colors, OxbelText::premultipliedAlpha, scriptMode, bold, italic, underline, strike, ignoreColor);
    }
    // fontScale, three quarters of it inside a script.
    float Scale() const { return scriptMode != 0 ? OxbelText::fontScale * 0.75f : OxbelText::fontScale; }
};
} // namespace Oxbel::TextPass
