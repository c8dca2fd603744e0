#include "Scripts/Engine/WebRequest/TextDecoding.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/WebRequest/AsciiCase.h"

#include <cstring>
#include <new>
#include <vector>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
std::string Trim(const std::string& text, const char* characters)
{
    size_t begin = text.find_first_not_of(characters);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(characters) - begin + 1);
}

const char* const kWhiteSpace = " \t\r\n\f\v";

struct NamedEncoding
{
    const char* name;
    TextEncoding encoding;
};

const NamedEncoding kEncodings[] = {
    {"utf-8", TextEncoding::Utf8},
    {"utf8", TextEncoding::Utf8},
    {"us-ascii", TextEncoding::Ascii},
    {"ascii", TextEncoding::Ascii},
    {"ansi_x3.4-1968", TextEncoding::Ascii},
    {"iso-8859-1", TextEncoding::Latin1},
    {"iso_8859-1", TextEncoding::Latin1},
    {"latin1", TextEncoding::Latin1},
    {"l1", TextEncoding::Latin1},
    {"utf-16", TextEncoding::Utf16LittleEndian},
    {"utf-16le", TextEncoding::Utf16LittleEndian},
    {"unicode", TextEncoding::Utf16LittleEndian},
    {"utf-16be", TextEncoding::Utf16BigEndian},
};
} // namespace

std::string CharsetOfContentType(const std::string& contentType)
{
    const std::string lower = LowerAscii(contentType);
    size_t at = lower.find("charset");
    if (at == std::string::npos)
        return std::string();
    size_t equals = lower.find('=', at);
    if (equals == std::string::npos)
        return std::string();
    // Cut at the next parameter first: a quoted name followed by another parameter keeps no quote.
    std::string value = contentType.substr(equals + 1);
    value = value.substr(0, value.find(';'));
    return Trim(Trim(Trim(value, kWhiteSpace), "'\""), kWhiteSpace);
}

bool FindTextEncoding(const std::string& name, TextEncoding& encoding)
{
    const std::string lower = LowerAscii(name);
    for (const NamedEncoding& entry : kEncodings)
        if (lower == entry.name)
        {
            encoding = entry.encoding;
            return true;
        }
    return false;
}

Tarnix::String* DecodeText(const uint8_t* bytes, size_t length, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return Tarnix::String::NewWithLength(reinterpret_cast<const char*>(bytes), length);
    std::vector<char16_t> units;
    if (encoding == TextEncoding::Ascii || encoding == TextEncoding::Latin1)
    {
        units.resize(length);
        for (size_t i = 0; i < length; ++i)
            units[i] = encoding == TextEncoding::Ascii && bytes[i] > 127 ? u'?' : char16_t(bytes[i]);
    }
    else
    {
        const bool little = encoding == TextEncoding::Utf16LittleEndian;
        units.resize(length / 2 + (length & 1));
        for (size_t i = 0; i + 1 < length; i += 2)
            units[i / 2] = little ? char16_t(bytes[i] | (bytes[i + 1] << 8)) : char16_t((bytes[i] << 8) | bytes[i + 1]);
        if (length & 1)
            units.back() = u'\uFFFD'; // a lone trailing byte
    }
    if (units.size() > size_t(INT32_MAX))
        throw std::bad_alloc();
    return Tarnix::String::NewUtf16(units.data(), int32_t(units.size()));
}
} // namespace Networking
} // namespace TrelmEngine
