#pragma once
// The kit's inline text markup over UTF-16 text: the tag reader the layout passes call at each
// '[' (colours [RRGGBB] and [RRGGBBAA], "[-]" popping, alpha [AA], [b] [i] [u] [s] [c] and their
// closers in either case, sub- and superscript, links), its removal, the colour and alpha
// digits both ways (upper-case, fixed width, so a tag is a colour only when it reads back to the
// same digits) and the link inserters. Pure: no script runtime (OxbelText wraps it).
#include <cstdint>
#include <string>
#include <string_view>

namespace Oxbel::Markup
{
struct Rgba
{
    float r, g, b, a;
};

// The stack colour tags push to and "[-]" pops, which never loses its last entry.
class ColorStack
{
public:
    virtual int32_t Count() = 0;
    virtual Rgba Top() = 0;
    virtual void Push(Rgba color) = 0;
    virtual void Pop() = 0;

protected:
    ~ColorStack() = default;
};

struct Styles
{
    // 0 normal, 1 subscript, 2 superscript.
    int32_t scriptMode = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool ignoreColor = false;
};

bool IsHexDigit(char16_t ch);
// '0'-'9', 'A'-'F', 'a'-'f' by value; anything else 15.
int32_t HexValue(char16_t ch);
// Each channel x 255 rounded (halves to even), held to 0..255, packed red to alpha high to low.
uint32_t Pack(Rgba color);
// The digits of the packed value: six (no alpha), eight, or two of the alpha alone.
std::u16string EncodeRgb(Rgba color);
std::u16string EncodeRgba(Rgba color);
std::u16string EncodeAlpha(float alpha);
// The digits at offset (the caller checks they lie in the text): each pair / 255.
Rgba ParseRgb(std::u16string_view text, size_t offset);
Rgba ParseRgba(std::u16string_view text, size_t offset);
// The two digits after index, / 255, held to 0..1.
float ParseAlphaByte(std::u16string_view text, size_t index);

// Applies the tag at index and moves index past it; false (nothing changed) when none starts
// there. colors may be null (colour tags are still recognised).
bool ReadTag(std::u16string_view text, int32_t& index, ColorStack* colors, bool premultiply, Styles& styles, float& markupAlpha);
// Every tag removed.
std::u16string Strip(std::u16string_view text);

// The keyword's first occurrence at or after index (ignoring case) outside a link, made a link to
// target (its text framed by prefix and suffix); index moves past the link. False for none.
bool LinkKeyword(std::u16string& text, int32_t& index, std::u16string_view keyword, std::u16string_view target, std::u16string_view prefix,
                 std::u16string_view suffix);
// Each web address outside a link made a link showing its host, plain then secure scheme.
void LinkWebAddresses(std::u16string& text, std::u16string_view prefix, std::u16string_view suffix);
// One address of the scheme at or after index; true while the search may go on.
bool LinkAddressAt(std::u16string& text, int32_t& index, std::u16string_view scheme, std::u16string_view prefix, std::u16string_view suffix);
} // namespace Oxbel::Markup
