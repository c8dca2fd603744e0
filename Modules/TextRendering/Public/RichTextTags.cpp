/*
 * Finds markup tags in 16-bit text and turns them into format changes that are applied through a
 * stack. ParseRichTextTags scans from left to right; at a '<', ReadTag uses a TagReader to match a
 * name and read its values, then appends to the tag and link lists. A final nesting check keeps
 * the whole result or drops it all. InitFormatStack must run before ApplyTag, which expects the
 * tags in text order.
 */
#include "Modules/TextRendering/Public/RichTextTags.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/HTMLColor.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace
{
// Table order is match order: "b" is tried before "i". Attribute-only names carry no kind bits.
struct TagName
{
    std::string_view name;
    int32_t kind;
};
// The values index kTagNames, so both lists must keep the same order.
enum TagIndex { kTagB, kTagI, kTagColor, kTagSize, kTagMaterial, kTagQuad, kTagX, kTagY, kTagWidth, kTagHeight, kTagA };
constexpr TagName kTagNames[] = {
    {"b", kRichTextBold}, {"i", kRichTextItalic}, {"color", kRichTextColor}, {"size", kRichTextSize},
    {"material", kRichTextMaterial}, {"quad", kRichTextQuad}, {"x", 0}, {"y", 0}, {"width", 0},
    {"height", 0}, {"a", kRichTextColor},
};
constexpr int32_t kTagCount = int32_t(sizeof(kTagNames) / sizeof(kTagNames[0]));
constexpr ColorRGBA32 kWhite(255, 255, 255, 255);
constexpr ColorRGBA32 kLinkBlue(0, 0, 255, 255);

// Only the text side is folded, so names in the table must be lower case: 'B' (66) becomes 98,
// 'b'.
uint16_t FoldAscii(uint16_t c) { return c >= 'A' && c <= 'Z' ? uint16_t(c + 32) : c; }

class TagReader
{
public:
    TagReader(const uint16_t* text, int32_t length) : m_Text(text), m_Length(length) {}

    // True when the name of entry index starts at pos (the text does not end inside it).
    bool NameAt(int32_t pos, int32_t index) const
    {
        const std::string_view name = kTagNames[index].name;
        if (int64_t(pos) + int64_t(name.size()) > m_Length)
            return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (FoldAscii(m_Text[pos + int32_t(i)]) != uint16_t(name[i]))
                return false;
        return true;
    }

    // The first entry whose name is at pos and is followed by an accepted character; -1 if none.
    int32_t TagNameAt(int32_t pos, bool closing) const
    {
        for (int32_t index = 0; index < kTagCount; ++index)
        {
            if (!NameAt(pos, index))
                continue;
            const int32_t after = pos + int32_t(kTagNames[index].name.size());
            // A name that runs to the very end of the text is not a tag, so "<b" stays plain text.
            if (after >= m_Length)
                continue;
            const uint16_t c = m_Text[after];
            // The following character decides: "<blue>" matches "b" but is refused at 'l'. A
            // closing tag takes no '=', and a space is accepted only after quad and a.
            if (c == '>' || (c == '=' && !closing) || (c == ' ' && (index == kTagQuad || index == kTagA)))
                return index;
        }
        return -1;
    }

    // Stricter than TagNameAt: an attribute counts only with '=' directly behind its name, so
    // "width =2" is not one.
    int32_t AttributeNameAt(int32_t pos) const
    {
        for (int32_t index = 0; index < kTagCount; ++index)
        {
            if (!NameAt(pos, index))
                continue;
            const int32_t after = pos + int32_t(kTagNames[index].name.size());
            if (after < m_Length && m_Text[after] == '=')
                return index;
        }
        return -1;
    }

    // A value after '=' at pos, one byte per character; pos ends on the character that stopped it.
    core::string ReadValue(int32_t& pos, bool stopAtSpace) const
    {
        core::string value;
        if (pos >= m_Length || m_Text[pos] != '=')
            return value;
        ++pos;
        while (pos < m_Length && m_Text[pos] != '>' && !(stopAtSpace && m_Text[pos] == ' '))
            value.push_back(char(m_Text[pos++]));
        const size_t size = value.size();
        // Matching quotes come off only around at least one character: 'red' with its quotes is 5
        // long and becomes red, while a bare pair of quotes stays as it is.
        if (size >= 3 && (value[0] == '\'' || value[0] == '"') && value[size - 1] == value[0])
            value = core::string(value.c_str() + 1, size - 2);
        return value;
    }

    int32_t SkipToClose(int32_t pos) const
    {
        while (pos < m_Length && m_Text[pos] != '>')
            ++pos;
        return pos;
    }

    int32_t Length() const { return m_Length; }
    uint16_t At(int32_t pos) const { return m_Text[pos]; }

private:
    const uint16_t* m_Text;
    int32_t m_Length;
};

ColorRGBA32 ParseColorValue(const core::string& value)
{
    ColorRGBA32 color = kWhite;
    if (!ParseHTMLColor(value, color))
        color = kWhite;
    return color;
}

// "%f"-style decimal; a value that does not parse (or is not finite) leaves out as it was.
void ParseFloatValue(const core::string& value, float& out)
{
    const char* first = value.c_str();
    const char* last = first + value.size();
    // from_chars skips neither leading whitespace nor a plus sign, so both are passed over by
    // hand. Text after the number is ignored: "1.5px" gives 1.5.
    while (first < last && (*first == ' ' || (*first >= 9 && *first <= 13)))
        ++first;
    if (first < last && *first == '+')
        ++first;
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (result.ec == std::errc() && std::isfinite(parsed))
        out = parsed;
}

// The attributes of a quad, from pos up to its '>'; adds the kinds of the format fields set.
int32_t ReadQuadAttributes(const TagReader& reader, int32_t pos, RichTextTag& tag)
{
    // Each pass moves at least one character forward, so the loop ends even on text it does not
    // recognise.
    while (pos < reader.Length() && reader.At(pos) != '>')
    {
        const int32_t index = reader.AttributeNameAt(pos);
        if (index < 0)
        {
            ++pos;
            continue;
        }
        int32_t valuePos = pos + int32_t(kTagNames[index].name.size());
        switch (index)
        {
        case kTagColor:
            tag.format.color = ParseColorValue(reader.ReadValue(valuePos, true));
            tag.kind |= kRichTextColor;
            break;
        case kTagSize:
            tag.format.size = StringToInt(reader.ReadValue(valuePos, true).c_str());
            tag.kind |= kRichTextSize;
            break;
        case kTagMaterial:
            tag.format.material = StringToInt(reader.ReadValue(valuePos, true).c_str());
            tag.kind |= kRichTextMaterial;
            break;
        // These four set no kind bit and ApplyTag does not copy them, so they stay on the tag and
        // never reach the format stack.
        case kTagX: ParseFloatValue(reader.ReadValue(valuePos, true), tag.format.x); break;
        case kTagY: ParseFloatValue(reader.ReadValue(valuePos, true), tag.format.y); break;
        case kTagWidth: ParseFloatValue(reader.ReadValue(valuePos, true), tag.format.width); break;
        case kTagHeight: ParseFloatValue(reader.ReadValue(valuePos, true), tag.format.height); break;
        default:
            valuePos = pos + 1;
            break;
        }
        pos = valuePos;
    }
    return pos;
}

RichTextTag FreshTag(int32_t start, int32_t kind)
{
    RichTextTag tag;
    tag.start = start;
    tag.length = 0;
    tag.format = TextFormat{0, kWhite, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};
    tag.kind = kind;
    return tag;
}

// Reads the tag at start into tags (and links); returns its last character's index, or -1 when
// there is no tag.
int32_t ReadTag(const TagReader& reader, int32_t start, dynamic_array<RichTextTag>& tags,
    dynamic_array<RichTextLinkRange>& links)
{
    const int32_t length = reader.Length();
    if (reader.At(start) != '<' || start + 1 >= length)
        return -1;
    int32_t pos = start + 1;
    const bool closing = reader.At(pos) == '/';
    if (closing)
        ++pos;
    const int32_t index = reader.TagNameAt(pos, closing);
    if (index < 0)
        return -1;
    pos += int32_t(kTagNames[index].name.size());
    // x, y, width and height are not tags by themselves. Written as one, such as "<x=1>", they
    // become a closing of no kind, which matches nothing open and makes TagsNest reject the whole
    // text.
    const int32_t nameKind = kTagNames[index].kind == 0 ? kRichTextClosing : kTagNames[index].kind;

    if (closing)
    {
        // In "<a>hi</a>" the link starts at 0 and its end becomes 8, the index just past the name
        // in the closing tag.
        if (index == kTagA && !links.empty())
            links.back().end = pos;
        pos = reader.SkipToClose(pos);
        RichTextTag tag = FreshTag(start, kTagNames[index].kind | kRichTextClosing);
        // A tag without '>' runs to the end of the text. For "</b>" at 3, pos is 6 and the length
        // is 6 - 3 + 1 = 4.
        const int32_t last = pos < length ? pos : length - 1;
        tag.length = last - start + 1;
        tags.push_back(tag);
        return last;
    }

    RichTextTag tag = FreshTag(start, nameKind);
    if (index == kTagQuad)
        pos = ReadQuadAttributes(reader, pos, tag);
    else if (index == kTagA)
    {
        links.push_back(RichTextLinkRange{start, start});
        // A link shares its kind with color, so ApplyTag tints its text like any color tag.
        tag.format.color = kLinkBlue;
        pos = reader.SkipToClose(pos);
    }
    else
    {
        const core::string value = reader.ReadValue(pos, false);
        if (index == kTagColor)
            tag.format.color = ParseColorValue(value);
        else if (index == kTagSize)
            tag.format.size = StringToInt(value.c_str());
        else if (index == kTagMaterial)
            tag.format.material = StringToInt(value.c_str());
    }
    const int32_t last = pos < length ? pos : length - 1;
    tag.length = last - start + 1;
    tags.push_back(tag);
    if (index == kTagQuad)
    {
        // A quad has no content, so it closes itself. The copy keeps the same kind bits, which
        // TagsNest compares exactly, and its zero length covers no text.
        RichTextTag closingCopy = tag;
        closingCopy.kind |= kRichTextClosing;
        closingCopy.length = 0;
        tags.push_back(closingCopy);
    }
    return last;
}

bool TagsNest(const dynamic_array<RichTextTag>& tags)
{
    dynamic_array<int32_t> open(kMemTempAlloc);
    for (const RichTextTag& tag : tags)
    {
        if ((tag.kind & kRichTextClosing) == 0)
        {
            open.push_back(tag.kind);
            continue;
        }
        // A closing must match the innermost open tag: in "<b><i></b>" the closing b meets an open
        // i and the check fails.
        if (open.empty() || open.back() != (tag.kind & ~kRichTextClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}
}

void ParseRichTextTags(const uint16_t* text, int32_t length, dynamic_array<RichTextTag>& tags,
    dynamic_array<RichTextLinkRange>& links)
{
    tags.clear();
    links.clear();
    const TagReader reader(text, length);
    for (int32_t i = 0; i < length; ++i)
    {
        const int32_t last = ReadTag(reader, i, tags, links);
        if (last >= 0)
            i = last;
    }
    // One badly nested tag turns off all markup, and the links go with the tags.
    if (!TagsNest(tags))
    {
        tags.clear();
        links.clear();
    }
}

void InitFormatStack(dynamic_array<TextFormat>& stack, int32_t style, ColorRGBA32 color, int32_t size)
{
    stack.clear();
    // This base entry is what the first opening tag copies, and ApplyTag never pops it.
    stack.push_back(TextFormat{style, color, size, 0, 0.0f, 0.0f, 1.0f, 1.0f});
}

void ApplyTag(dynamic_array<TextFormat>& stack, const RichTextTag& tag)
{
    if (tag.kind & kRichTextClosing)
    {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    TextFormat format = stack.back();
    // The bits add to the inherited style: bold inside italic gives 2 | 1 = 3.
    if (tag.kind & kRichTextBold)
        format.style |= 1;
    if (tag.kind & kRichTextItalic)
        format.style |= 2;
    if (tag.kind & kRichTextColor)
        format.color = tag.format.color;
    if (tag.kind & kRichTextSize)
        format.size = tag.format.size;
    if (tag.kind & kRichTextMaterial)
        format.material = tag.format.material;
    // Pushed even if nothing changed, because the matching closing pops one entry.
    stack.push_back(format);
}
