/*
 * Reads bracketed markup tags one at a time, converts colours to and from hex digits, and inserts
 * link tags into text. ReadTag is the centre: it recognises a tag at an index, applies it to the
 * caller's colour stack, style flags or alpha, and moves the index past it. Strip runs it without
 * a stack to find what to erase. The link inserters rebuild the text around each match and return
 * an index from which the caller can go on, so repeated calls work through a text.
 */
#include "Scripts/Kits/Oxbel/text/MarkupText.h"

#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"

#include <cmath>

namespace Oxbel::Markup
{
namespace
{
using std::u16string;
using std::u16string_view;

constexpr float kByte = 1.0f / 255.0f;

// The negated comparison also catches NaN, which fails every ordered comparison and so becomes 0
// before the cast to an integer.
uint32_t ChannelByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(std::nearbyint(scaled));
}

// Fills from the last digit backwards, four bits at a time: the width is fixed, with leading
// zeros, and higher bits are dropped.
u16string Hex(uint32_t value, int digits)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    u16string out(size_t(digits), u'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[size_t(i)] = kDigits[value & 0xF];
    return out;
}

// "80" gives 16 * 8 + 0 = 128, then 128/255. It reads two units without a bounds check, so the
// caller must know they exist.
float Pair(u16string_view text, size_t at)
{
    return float(16 * HexValue(text[at]) + HexValue(text[at + 1])) * kByte;
}

char16_t Upper(char16_t ch)
{
    return ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
}

// The digits read back through the encoder equal the text's digits upper-cased.
bool SameDigits(const u16string& encoded, u16string_view text, size_t at)
{
    // This is how a bad digit is found: HexValue gives 15 for G, the encoder writes F, and F
    // differs from G.
    for (size_t k = 0; k < encoded.size(); ++k)
        if (encoded[k] != Upper(text[at + k]))
            return false;
    return true;
}

// substr cuts at the end of the text, so a text too short for the form compares unequal; `at`
// itself must not exceed the size.
bool Is(u16string_view text, int32_t at, u16string_view form)
{
    return text.substr(size_t(at), form.size()) == form;
}

Rgba Premultiplied(Rgba c, float factor)
{
    // From the clear colour (0, 0, 0, 0) towards c.
    return {c.r * factor, c.g * factor, c.b * factor, c.a * factor};
}

// The flag of a one-letter style, either case; null for another letter.
bool* StyleFlag(Styles& styles, char16_t letter)
{
    switch (letter)
    {
    case u'b': case u'B': return &styles.bold;
    case u'i': case u'I': return &styles.italic;
    case u'u': case u'U': return &styles.underline;
    case u's': case u'S': return &styles.strike;
    case u'c': case u'C': return &styles.ignoreColor;
    default: return nullptr;
    }
}

bool Lower(char16_t a, char16_t b)
{
    // Only A to Z are folded; other letters must match exactly.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return fold(a) == fold(b);
}

size_t FindIgnoringCase(u16string_view text, u16string_view keyword, size_t from)
{
    // An empty keyword would match everywhere without moving on, so it is reported as not found.
    if (keyword.empty() || keyword.size() > text.size())
        return u16string::npos;
    for (size_t at = from; at + keyword.size() <= text.size(); ++at)
    {
        size_t k = 0;
        while (k < keyword.size() && Lower(text[at + k], keyword[k]))
            ++k;
        if (k == keyword.size())
            return at;
    }
    return u16string::npos;
}

// A match at `at` lies inside a link: the nearest of an opener and a closer before it is the
// opener.
bool InsideLink(u16string_view text, size_t at)
{
    // Keeps at - 5 from wrapping below zero. In "[url=x]docs[/url] docs" the first docs, at 7, has
    // only an opener before it and is inside; for the second, at 18, the closer at 11 is nearer
    // than the opener at 0.
    if (at < 6)
        return false;
    const size_t opener = text.rfind(Texts::kLinkOpener, at - 5);
    const size_t closer = text.rfind(Texts::kLinkCloserPrefix, at - 5);
    return opener != u16string::npos && (closer == u16string::npos || opener > closer);
}
} // namespace

bool IsHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f');
}

int32_t HexValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    // Not an error value: callers that must refuse bad digits check them with IsHexDigit or
    // SameDigits.
    return 15;
}

uint32_t Pack(Rgba c)
{
    // Red takes the highest byte and alpha the lowest, so the hex digits come out in reading
    // order.
    return ChannelByte(c.r) << 24 | ChannelByte(c.g) << 16 | ChannelByte(c.b) << 8 | ChannelByte(c.a);
}

u16string EncodeRgb(Rgba color)
{
    // The shift drops alpha and leaves the 24 bits that six digits hold.
    return Hex(Pack(color) >> 8, 6);
}

u16string EncodeRgba(Rgba color)
{
    return Hex(Pack(color), 8);
}

u16string EncodeAlpha(float alpha)
{
    return Hex(ChannelByte(alpha), 2);
}

Rgba ParseRgb(u16string_view text, size_t offset)
{
    return {Pair(text, offset), Pair(text, offset + 2), Pair(text, offset + 4), 1.0f};
}

Rgba ParseRgba(u16string_view text, size_t offset)
{
    return {Pair(text, offset), Pair(text, offset + 2), Pair(text, offset + 4), Pair(text, offset + 6)};
}

float ParseAlphaByte(u16string_view text, size_t index)
{
    // The index is that of the opening bracket, so the digits start one unit later.
    const float value = Pair(text, index + 1);
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Tries the forms from the shortest up, testing the length before each group so that no unit past
// the end is read. The index moves only when a tag is read; on false it and the caller's state are
// unchanged.
bool ReadTag(u16string_view text, int32_t& index, ColorStack* colors, bool premultiply, Styles& styles, float& markupAlpha)
{
    const int64_t length = int64_t(text.size());
    const int32_t i = index;
    // The sum is taken in 64 bits, so an index near the int32 limit cannot overflow.
    if (i < 0 || length < int64_t(i) + 3 || text[size_t(i)] != u'[')
        return false;
    const size_t at = size_t(i);
    if (text[at + 2] == u']')
    {
        if (text[at + 1] == u'-')
        {
            // The last colour is never popped, yet the tag still counts as read and is skipped.
            if (colors != nullptr && colors->Count() > 1)
                colors->Pop();
            index = i + 3;
            return true;
        }
        if (bool* flag = StyleFlag(styles, text[at + 1]))
        {
            *flag = true;
            index = i + 3;
            return true;
        }
    }
    if (length < int64_t(i) + 4)
        return false;
    if (text[at + 3] == u']')
    {
        if (text[at + 1] == u'/')
            if (bool* flag = StyleFlag(styles, text[at + 2]))
            {
                *flag = false;
                index = i + 4;
                return true;
            }
        if (IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2]))
        {
            // Both digits were checked first, so "[8G]" does not get here and is left as plain
            // text.
            markupAlpha = float(16 * HexValue(text[at + 1]) + HexValue(text[at + 2])) / 255.0f;
            index = i + 4;
            return true;
        }
    }
    if (length < int64_t(i) + 5)
        return false;
    if (text[at + 4] == u']')
    {
        for (const char16_t* opener : Texts::kSubscriptOpeners)
            if (Is(text, i, opener))
            {
                styles.scriptMode = 1;
                index = i + 5;
                return true;
            }
        for (const char16_t* opener : Texts::kSuperscriptOpeners)
            if (Is(text, i, opener))
            {
                styles.scriptMode = 2;
                index = i + 5;
                return true;
            }
    }
    if (length < int64_t(i) + 6)
        return false;
    if (text[at + 5] == u']')
    {
        for (const char16_t* closer : Texts::kScriptClosers)
            if (Is(text, i, closer))
            {
                styles.scriptMode = 0;
                index = i + 6;
                return true;
            }
        // A link closer changes no state here; the tag is only stepped over.
        for (const char16_t* closer : Texts::kLinkClosers)
            if (Is(text, i, closer))
            {
                index = i + 6;
                return true;
            }
    }
    // The length test above requires one unit after "[url=", so those five units alone at the end
    // of a text are not a tag.
    if (text.substr(at + 1, 4) == u"url=")
    {
        const size_t close = text.find(u']', at + 4);
        index = close == u16string::npos ? int32_t(length) : int32_t(close + 1);
        return true;
    }
    if (length < int64_t(i) + 8)
        return false;
    if (text[at + 7] == u']')
    {
        const Rgba c = ParseRgb(text, at + 1);
        // Refused before the stack is touched, so a false tag such as "[GG0000]" pushes nothing.
        if (!SameDigits(EncodeRgb(c), text, at + 1))
            return false;
        if (colors != nullptr && colors->Count() > 0)
        {
            // Six digits carry no alpha, so it comes from the current top; that is why this form
            // needs a stack that is not empty.
            const float a = colors->Top().a;
            Rgba pushed{c.r, c.g, c.b, a};
            if (a != 1.0f && premultiply)
                pushed = Premultiplied(pushed, a);
            colors->Push(pushed);
        }
        index = i + 8;
        return true;
    }
    if (length < int64_t(i) + 10 || text[at + 9] != u']')
        return false;
    Rgba c = ParseRgba(text, at + 1);
    if (!SameDigits(EncodeRgba(c), text, at + 1))
        return false;
    // Eight digits bring their own alpha, so this form pushes on an empty stack as well.
    if (colors != nullptr)
    {
        if (c.a != 1.0f && premultiply)
            c = Premultiplied(c, c.a);
        colors->Push(c);
    }
    index = i + 10;
    return true;
}

u16string Strip(u16string_view text)
{
    u16string out(text);
    for (size_t i = 0; i < out.size();)
    {
        if (out[i] == u'[')
        {
            int32_t end = int32_t(i);
            Styles styles;
            float alpha = 1.0f;
            if (ReadTag(out, end, nullptr, false, styles, alpha))
            {
                out.erase(i, size_t(end) - i);
                // The index stays put because the next tag may have moved into this place: in
                // "[b][ff0000]red" both go without a step between them.
                continue;
            }
        }
        ++i;
    }
    return out;
}

// Links the next match at or after the index and returns true, with the index just past the new
// closer. On false the text is unchanged, but the index may have moved past matches inside links.
bool LinkKeyword(u16string& text, int32_t& index, u16string_view keyword, u16string_view target, u16string_view prefix, u16string_view suffix)
{
    size_t from = index < 0 ? 0 : size_t(index);
    for (;;)
    {
        const size_t a = FindIgnoringCase(text, keyword, from);
        if (a == u16string::npos)
            return false;
        if (InsideLink(text, a))
        {
            from = a + keyword.size();
            index = int32_t(from);
            continue;
        }
        u16string linked = text.substr(0, a);
        linked += Texts::kLinkOpener;
        linked += target;
        linked += Texts::kLinkTargetEnd;
        linked += prefix;
        linked += text.substr(a, keyword.size());
        linked += suffix;
        linked += Texts::kLinkClosers[0];
        // Taken before the remainder is added, so the next call starts after the closer and not
        // within the new link.
        index = int32_t(linked.size());
        linked += text.substr(a + keyword.size());
        text = std::move(linked);
        return true;
    }
}

// False means that no further address was found. True means that the index moved on, with or
// without a link inserted, so a caller can loop on it.
bool LinkAddressAt(u16string& text, int32_t& index, u16string_view scheme, u16string_view prefix, u16string_view suffix)
{
    if (index < 0 || scheme.empty())
        return false;
    size_t from = size_t(index);
    size_t match;
    for (;;)
    {
        match = text.find(scheme, from);
        if (match == u16string::npos)
            return false;
        if (!InsideLink(text, match))
            break;
        from = match + scheme.size();
    }
    const size_t n = match + scheme.size();
    size_t end = text.find_first_of(Texts::kAddressTerminators, n);
    if (end == u16string::npos)
        end = text.size();
    const size_t cut = text.find_first_of(Texts::kHostTerminators, n);
    // A host that does not end before the address does is no host: the visible text would run
    // past the link and repeat what follows it.
    if (cut == u16string::npos || cut == n || cut > end)
    {
        // The text stays as it is, and stepping past the scheme keeps the next call from finding
        // the same match again.
        index = int32_t(n);
        return true;
    }
    u16string linked = text.substr(0, match);
    linked += prefix;
    linked += Texts::kLinkOpener;
    linked += text.substr(match, end - match);
    linked += Texts::kLinkTargetEnd;
    linked += text.substr(n, cut - n);
    linked += Texts::kLinkClosers[0];
    // Prefix and suffix stand outside the link here, unlike in LinkKeyword, and the index is taken
    // before the suffix.
    index = int32_t(linked.size());
    linked += suffix;
    linked += text.substr(end);
    text = std::move(linked);
    return true;
}

void LinkWebAddresses(u16string& text, u16string_view prefix, u16string_view suffix)
{
    // Each scheme gets its own pass from the start of the text, which by then holds the links of
    // the earlier passes. A pass ends when no match is left or the index reaches the end.
    for (const char16_t* scheme : Texts::kWebSchemes)
    {
        int32_t index = 0;
        while (LinkAddressAt(text, index, scheme, prefix, suffix) && size_t(index) < text.size())
        {
        }
    }
}
} // namespace Oxbel::Markup
