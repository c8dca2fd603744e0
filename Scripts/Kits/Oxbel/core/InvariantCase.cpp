#include "Scripts/Kits/Oxbel/core/InvariantCase.h"

#include "Platform/Tarnix/String.h"

namespace Oxbel
{
char16_t LowerInvariant(char16_t u)
{
    if ((u >= u'A' && u <= u'Z') || (u >= 0x00C0 && u <= 0x00DE && u != 0x00D7))
        return char16_t(u + 0x20);
    // Latin Extended-A: capitals on even units, but for the odd-paired run 0x0139..0x0148 and
    // 0x0179..0x017E; dotted capital I (0x0130) and the long s stay.
    if ((u >= 0x0100 && u <= 0x012F) || (u >= 0x0132 && u <= 0x0137) || (u >= 0x014A && u <= 0x0177))
        return (u & 1) == 0 ? char16_t(u + 1) : u;
    if ((u >= 0x0139 && u <= 0x0148) || (u >= 0x0179 && u <= 0x017E))
        return (u & 1) == 1 ? char16_t(u + 1) : u;
    if (u == 0x0178)
        return 0x00FF;
    // Greek capitals (but the unassigned 0x03A2), Cyrillic capitals.
    if (u >= 0x0391 && u <= 0x03AB && u != 0x03A2)
        return char16_t(u + 0x20);
    if (u >= 0x0410 && u <= 0x042F)
        return char16_t(u + 0x20);
    if (u >= 0x0400 && u <= 0x040F)
        return char16_t(u + 0x50);
    return u;
}

std::u16string LowerInvariant(const Tarnix::String* text)
{
    std::u16string out;
    if (text == nullptr)
        return out;
    out.assign(text->GetChars(), size_t(text->GetLength()));
    for (char16_t& unit : out)
        unit = LowerInvariant(unit);
    return out;
}

bool EqualsIgnoreCase(const Tarnix::String* a, const Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->GetLength() != b->GetLength())
        return false;
    for (int32_t i = 0; i < a->GetLength(); ++i)
        if (LowerInvariant(a->GetChars()[i]) != LowerInvariant(b->GetChars()[i]))
            return false;
    return true;
}
} // namespace Oxbel
