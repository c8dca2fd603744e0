#pragma once
// Bytes to text by a content type's charset, for the download handlers: UTF-8, US-ASCII,
// ISO-8859-1 and UTF-16 (either order) under their common names. No byte-order mark is removed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
namespace Networking
{
enum class TextEncoding
{
    Utf8,
    Ascii,
    Latin1,
    Utf16LittleEndian,
    Utf16BigEndian,
};

// The charset parameter's value of a content type ("" without one): the text after "charset" and
// '=' up to a ';', trimmed of white space and quotes.
std::string CharsetOfContentType(const std::string& contentType);
// False for a name the table does not know (ASCII case ignored).
bool FindTextEncoding(const std::string& name, TextEncoding& encoding);
Tarnix::String* DecodeText(const uint8_t* bytes, size_t length, TextEncoding encoding);
} // namespace Networking
} // namespace TrelmEngine
