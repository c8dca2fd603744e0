#pragma once
// HTML-style colour text as rich text writes it: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or
// one of 23 colour names (ASCII case ignored). Any thread.

#include "Runtime/Core/Containers/StringFwd.h"

struct ColorRGBA32;

// True and the colour on success. On failure false, and out is opaque white.
bool ParseHTMLColor(const core::string& text, ColorRGBA32& out);
