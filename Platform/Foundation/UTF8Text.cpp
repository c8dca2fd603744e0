/*
 * Converts between UTF-8 and scalar values, picking the form by the lead byte when reading and by
 * the size of the value when writing.
 */
#include "Platform/Foundation/UTF8Text.h"

UTF8Decoded DecodeUTF8(std::string_view text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    char32_t c = 0, least = 0;
    if (lead < 0x80)
        return { lead, 1, true };
    // C0 and C1 could only start overlong forms, and F5 upward lies past U+10FFFF, so none of them
    // is a lead.
    if (lead >= 0xC2 && lead <= 0xDF) { c = lead & 0x1F; extra = 1; least = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { c = lead & 0x0F; extra = 2; least = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { c = lead & 0x07; extra = 3; least = 0x10000; }
    else
        return { 0xFFFD, 1, false };
    size_t next = at + 1;
    for (int k = 0; k < extra; ++k, ++next)
    {
        // The offending byte is not counted: E2 82 41 gives length 2, and 41 is decoded next.
        if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80)
            return { 0xFFFD, next - at, false };
        c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    // E0 80 80 yields 0, below the least 0x800 of three bytes.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return { 0xFFFD, next - at, false };
    return { c, next - at, true };
}

void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out.push_back(char(c));
    else if (c < 0x800)
    {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        // U+20AC becomes E2 82 AC.
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}
