#include "Runtime/Math/HTMLColor.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
    struct NamedColor
    {
        const char* name;
        ColorRGBA32 color;
    };

    // Searched in this order; the first match wins.
    const NamedColor kNamedColors[] = {
        {"red", ColorRGBA32(255, 0, 0, 255)},
        {"cyan", ColorRGBA32(0, 255, 255, 255)},
        {"blue", ColorRGBA32(0, 0, 255, 255)},
        {"darkblue", ColorRGBA32(0, 0, 160, 255)},
        {"lightblue", ColorRGBA32(173, 216, 230, 255)},
        {"purple", ColorRGBA32(128, 0, 128, 255)},
        {"yellow", ColorRGBA32(255, 255, 0, 255)},
        {"lime", ColorRGBA32(0, 255, 0, 255)},
        {"fuchsia", ColorRGBA32(255, 0, 255, 255)},
        {"white", ColorRGBA32(255, 255, 255, 255)},
        {"silver", ColorRGBA32(192, 192, 192, 255)},
        {"grey", ColorRGBA32(128, 128, 128, 255)},
        {"black", ColorRGBA32(0, 0, 0, 255)},
        {"orange", ColorRGBA32(255, 165, 0, 255)},
        {"brown", ColorRGBA32(165, 42, 42, 255)},
        {"maroon", ColorRGBA32(128, 0, 0, 255)},
        {"green", ColorRGBA32(0, 128, 0, 255)},
        {"olive", ColorRGBA32(128, 128, 0, 255)},
        {"navy", ColorRGBA32(0, 0, 128, 255)},
        {"teal", ColorRGBA32(0, 128, 128, 255)},
        {"aqua", ColorRGBA32(0, 255, 255, 255)},
        {"magenta", ColorRGBA32(255, 0, 255, 255)},
        {"transparent", ColorRGBA32(0, 0, 0, 0)},
    };

    bool IsHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    }
}

bool ParseHTMLColor(const core::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    const char* chars = text.c_str();
    const size_t length = text.size();
    if (length == 0 || chars[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            // With the length: a NUL inside the text must not end the comparison early.
            if (std::strlen(named.name) == length && StrNICmp(chars, named.name, length) == 0)
            {
                out = named.color;
                return true;
            }
        }
        return false;
    }

    if (length > 9)
        return false;
    for (size_t i = 1; i < length; ++i)
    {
        if (!IsHexDigit(chars[i]))
            return false;
    }

    // #RGB and #RGBA double each digit. Each of the 8 slots is filled or not by one test, which
    // the optimiser can bound (copies in loops to the text's length it took for overflows).
    const size_t given = length - 1;
    if (given != 3 && given != 4 && given != 6 && given != 8)
        return false;
    const bool doubled = given <= 4;
    const size_t digitCount = doubled ? given * 2 : given;
    char digits[8];
    for (size_t i = 0; i < 8; ++i)
        digits[i] = i < digitCount ? chars[1 + (doubled ? i / 2 : i)] : '0';

    uint8_t bytes[4] = {255, 255, 255, 255};
    HexToBytes(digits, digitCount / 2, bytes);
    out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
