// The markup reader at every index of any text (the bytes as UTF-16 units, low byte first), with
// a colour stack and without, its removal of every tag, and the link inserters.
#include "Scripts/Kits/Oxbel/text/MarkupText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Top and Pop need a colour present. ReadTag asks Count first: it pops only above one and reads
// the top only above zero.
class VectorStack final : public Oxbel::Markup::ColorStack
{
public:
    int32_t Count() override { return int32_t(colors.size()); }
    Oxbel::Markup::Rgba Top() override { return colors.back(); }
    void Push(Oxbel::Markup::Rgba color) override { colors.push_back(color); }
    void Pop() override { colors.pop_back(); }

    std::vector<Oxbel::Markup::Rgba> colors{{1, 1, 1, 1}};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each index may scan the rest of the text for a closing bracket, so the work can grow with
    // the square of the size.
    if (size > (1u << 16))
        return 0;
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    using namespace Oxbel::Markup;
    VectorStack stack;
    // The index equal to the size is tried too; the reader must refuse it without reading a unit.
    for (int32_t i = 0; i <= int32_t(text.size()); ++i)
        for (bool premultiply : {false, true})
        {
            int32_t index = i;
            Styles styles;
            float alpha = 1.0f;
            // Odd indices use the stack, which carries over from tag to tag, and even ones pass
            // null.
            if (ReadTag(text, index, (i & 1) ? &stack : nullptr, premultiply, styles, alpha))
            {
                // A read tag must move the index forward, stay within the text and leave the base
                // colour on the stack; a refused one must leave the index alone.
                if (index <= i || size_t(index) > text.size() || stack.colors.empty())
                    __builtin_trap();
            }
            else if (index != i)
                __builtin_trap();
        }
    const std::u16string stripped = Strip(text);
    if (stripped.size() > text.size())
        __builtin_trap();
    std::u16string linked = text;
    LinkWebAddresses(linked, u"[u]", u"[/u]");
    int32_t index = 0;
    std::u16string keyword = text.substr(0, 3);
    // Each link leaves the index past its closer, so the search moves on; the size limit also
    // bounds the growth.
    if (!keyword.empty())
        while (LinkKeyword(linked, index, keyword, u"target", u"", u"") && linked.size() < (1u << 20))
        {
        }
    return 0;
}
