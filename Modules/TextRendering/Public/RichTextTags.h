#pragma once
// Rich-text markup: <b>, <i>, <color=...>, <size=...>, <material=...>, <quad ...> and <a ...>
// links. ParseRichTextTags turns a text into its tags in text order; the text layout and the
// glyph request each walk them with a format stack of their own (ApplyTag). Any thread.

#include "Runtime/Math/Color.h"

#include <cstdint>

template<typename T> class dynamic_array;

// One format-stack entry. x, y, width and height (a quad's texture rectangle) travel with the
// entry and are never read from the stack.
struct TextFormat
{
    int32_t style;      // font-style bits: 1 bold, 2 italic
    ColorRGBA32 color;
    int32_t size;       // pixels; 0 is the font's own size
    int32_t material;
    float x, y, width, height;
};

// What a tag changes; a closing tag adds kRichTextClosing to the bits of its name.
enum RichTextTagKind : int32_t
{
    kRichTextBold = 1,
    kRichTextItalic = 2,
    kRichTextColor = 4,
    kRichTextSize = 8,
    kRichTextMaterial = 16,
    kRichTextQuad = 32,
    kRichTextClosing = 0x8000,
};

struct RichTextTag
{
    int32_t start;      // index of the tag's '<'
    int32_t length;     // characters from '<' to the tag's end; 0 for a quad's closing copy
    TextFormat format;
    int32_t kind;       // RichTextTagKind bits
};

// A link's characters: from the '<' of its opening tag to the '>' of its closing one.
struct RichTextLinkRange
{
    int32_t start;
    int32_t end;
};

// Fills tags in text order and links; both end up empty when the tags do not nest (the text is
// then laid out literally). text holds length UTF-16 code units.
void ParseRichTextTags(const uint16_t* text, int32_t length, dynamic_array<RichTextTag>& tags,
    dynamic_array<RichTextLinkRange>& links);

// Empties stack and pushes the bottom entry of a run.
void InitFormatStack(dynamic_array<TextFormat>& stack, int32_t style, ColorRGBA32 color, int32_t size);

// A closing tag pops the top entry (never the bottom one); an opening tag pushes a changed copy.
void ApplyTag(dynamic_array<TextFormat>& stack, const RichTextTag& tag);
