// libFuzzer target: rich-text markup, read as UTF-16 code units. Built with TRELM_FUZZ; run by
// tools/fuzz. Every tag lies inside the text and the format stack walks back to its bottom.
#include "Modules/TextRendering/Public/RichTextTags.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint16_t> text;
    text.resize_uninitialized(size / 2);
    if (!text.empty())
        memcpy(text.data(), data, text.size() * 2);
    dynamic_array<RichTextTag> tags;
    dynamic_array<RichTextLinkRange> links;
    const int32_t length = int32_t(text.size());
    ParseRichTextTags(text.data(), length, tags, links);
    dynamic_array<TextFormat> stack;
    InitFormatStack(stack, 0, ColorRGBA32(255, 255, 255, 255), 12);
    for (const RichTextTag& tag : tags)
    {
        if (tag.start < 0 || tag.length < 0 || tag.start + tag.length > length || text[tag.start] != '<')
            __builtin_trap();
        ApplyTag(stack, tag);
    }
    if (stack.size() != 1)
        __builtin_trap();
    for (const RichTextLinkRange& link : links)
        if (link.start < 0 || link.start > link.end || link.end >= length)
            __builtin_trap();
    return 0;
}
