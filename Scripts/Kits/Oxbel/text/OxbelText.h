#pragma once
// OxbelText: the kit's text layout as static operations. Here: the inline markup (MarkupText.h)
// on script strings, with the layout's shared markup state (the clear colour premultiplied
// colours start from, the alpha the last alpha tag set), in OxbelTextMarkup.cpp. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;
using ColorList = OxbelList<TE::Color>;

class OxbelText : public Tarnix::Object
{
    TARNIX_CLASS(OxbelText, Tarnix::Object)
public:
    static void Cctor();

    // The tag at index applied (pushed to or popped from colors when given, premultiplied when
    // asked) and index moved past it; false with nothing changed when none starts there.
    static bool ReadMarkupTag(Tarnix::String* text, int32_t& index, ColorList* colors, bool premultiply, int32_t& scriptMode, bool& bold,
                              bool& italic, bool& underline, bool& strike, bool& ignoreColor);
    static bool ReadMarkupTag(Tarnix::String* text, int32_t& index);
    // Every tag removed; none stays none.
    static Tarnix::String* StripSymbols(Tarnix::String* text);
    static float ParseAlphaByte(Tarnix::String* text, int32_t index);
    static TE::Color ParseColor(Tarnix::String* text, int32_t offset) { return ParseColorRgb(text, offset); }
    static TE::Color ParseColorRgb(Tarnix::String* text, int32_t offset);
    static TE::Color ParseColorRgba(Tarnix::String* text, int32_t offset);
    // "RRGGBB", "RRGGBBAA", "AA": upper-case, zero-padded.
    static Tarnix::String* EncodeColor(TE::Color color) { return EncodeColorRgb(color); }
    static Tarnix::String* EncodeColorRgb(TE::Color color);
    static Tarnix::String* EncodeColorRgba(TE::Color color);
    static Tarnix::String* EncodeAlphaByte(float alpha);
    // The colour's tag, the text, the pop tag.
    static Tarnix::String* EncodeColor(Tarnix::String* text, TE::Color color);
    static bool IsHexDigit(char16_t ch);
    static void LinkWebAddresses(Tarnix::String*& text, Tarnix::String* prefix, Tarnix::String* suffix);
    static bool LinkKeyword(Tarnix::String*& text, int32_t& index, Tarnix::String* keyword, Tarnix::String* target, Tarnix::String* prefix,
                            Tarnix::String* suffix);
    static bool LinkAddressAt(Tarnix::String*& text, int32_t& index, Tarnix::String* scheme, Tarnix::String* prefix, Tarnix::String* suffix);

    static inline TE::Color clearColor = {0, 0, 0, 0};
    static inline float markupAlpha = 1.0f;
};

void RegisterOxbelText(Tarnix::Image* game);
} // namespace Oxbel
