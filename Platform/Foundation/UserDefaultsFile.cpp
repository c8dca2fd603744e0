/*
 * Writes a map of typed values as text lines and reads it back strictly. Formatting walks the map
 * and escapes keys and texts, which frees the space and the line feed to act as separators.
 * Parsing checks size and header, cuts each line into fields and passes them to the unescaper or
 * the number reader chosen by the type code. The first fault empties the map and leaves a reason
 * in the error string.
 */
#include "Platform/Foundation/UserDefaultsFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Version 2 closes with "end <count>", so a file cut at a line's end no longer reads as a
    // smaller store; version 1 files (no closing line) are still read.
    const char kHeader[] = "trelm-user-defaults 2\n";
    const char kHeaderVersion1[] = "trelm-user-defaults 1\n";
    const char kEndLine[] = "end ";
    const char kIntegerCodes[] = "cCiIsSlLqQ";
    const char kHexDigits[] = "0123456789ABCDEF";

    bool NeedsEscape(unsigned char byte)
    {
        return byte <= ' ' || byte >= 0x7f || byte == '%';
    }

    void AppendEscaped(std::string& out, const std::string& bytes)
    {
        // Taken as unsigned, so byte 0xE9 indexes the digits with 14 and 9 and comes out as %E9.
        for (unsigned char byte : bytes)
        {
            if (NeedsEscape(byte))
            {
                out += '%';
                out += kHexDigits[byte >> 4];
                out += kHexDigits[byte & 15];
            }
            else
                out += char(byte);
        }
    }

    // Lower-case digits give -1, as the writer produces upper-case ones only.
    int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The field's bytes, unescaped; false for a bad escape or a byte that should have been one.
    bool Unescape(const char* begin, const char* end, std::string& out)
    {
        out.clear();
        for (const char* at = begin; at < end; ++at)
        {
            if (*at != '%')
            {
                if (NeedsEscape(static_cast<unsigned char>(*at)))
                    return false;
                out += *at;
                continue;
            }
            // The count includes the percent sign itself, so "%4" at the end leaves 2 and is
            // refused before at[2] is read.
            if (end - at < 3)
                return false;
            const int high = HexValue(at[1]);
            const int low = HexValue(at[2]);
            if (high < 0 || low < 0)
                return false;
            out += char(high << 4 | low);
            // Skips the two digits; the loop's own step moves past the third byte.
            at += 2;
        }
        return true;
    }

    // The range of each integer code, as NSNumber's C types on this 64-bit host.
    bool IntegerInRange(char code, const char* begin, const char* end, int64_t& value)
    {
        const bool isUnsigned = code >= 'A' && code <= 'Z';
        if (isUnsigned)
        {
            uint64_t magnitude = 0;
            // For an unsigned type from_chars accepts no minus sign, so "-1" under "I" fails here.
            const std::from_chars_result read = std::from_chars(begin, end, magnitude);
            if (read.ec != std::errc() || read.ptr != end)
                return false;
            const uint64_t limit = code == 'C' ? 0xffu : code == 'S' ? 0xffffu : code == 'I' ? 0xffffffffu : std::numeric_limits<uint64_t>::max();
            // Values above the signed maximum wrap: 18446744073709551615 is held as -1, and
            // AppendValue casts it back before writing.
            value = int64_t(magnitude);
            return magnitude <= limit;
        }
        const std::from_chars_result read = std::from_chars(begin, end, value);
        if (read.ec != std::errc() || read.ptr != end)
            return false;
        const int64_t limit = code == 'c' ? 0x7f : code == 's' ? 0x7fff : code == 'i' ? 0x7fffffff : std::numeric_limits<int64_t>::max();
        // For "c" this allows -128 to 127. Negating the limit before subtracting 1 reaches the
        // lowest 64-bit value without overflow.
        return value <= limit && value >= -limit - 1;
    }

    bool ReadValue(char code, const char* begin, const char* end, UserDefaultsValue& value)
    {
        value.code = code;
        // An escaped byte takes three characters, so a field over three times the bound is refused
        // before any of it is unescaped; the last test then bounds the real length.
        if (code == '@')
            return size_t(end - begin) <= 3 * UserDefaultsFile::kMaxTextBytes && Unescape(begin, end, value.text) &&
                   value.text.size() <= UserDefaultsFile::kMaxTextBytes;
        if (value.IsInteger())
            return IntegerInRange(code, begin, end, value.integer);
        if (value.IsReal())
        {
            const std::from_chars_result read = std::from_chars(begin, end, value.number);
            if (read.ec != std::errc() || read.ptr != end)
                return false;
            // Under "f" a finite 1e39 is refused, because AppendValue later narrows the number to
            // float. Infinity and NaN pass.
            return code == 'd' || !std::isfinite(value.number) || std::fabs(value.number) <= std::numeric_limits<float>::max();
        }
        return false;
    }

    void AppendValue(std::string& out, const UserDefaultsValue& value)
    {
        // The longest shortest-form double takes 24 characters and a 64-bit integer 20, so the
        // conversions below always fit.
        char buffer[40];
        if (value.IsText())
        {
            AppendEscaped(out, value.text);
            return;
        }
        std::to_chars_result written;
        // The float overload gives the shortest text that restores the float: 0.1f is written as
        // 0.1, where its double value would give 0.10000000149011612.
        if (value.IsReal())
            written = value.code == 'f' ? std::to_chars(buffer, buffer + sizeof(buffer), float(value.number))
                                        : std::to_chars(buffer, buffer + sizeof(buffer), value.number);
        else if (value.code >= 'A' && value.code <= 'Z')
            written = std::to_chars(buffer, buffer + sizeof(buffer), uint64_t(value.integer));
        else
            written = std::to_chars(buffer, buffer + sizeof(buffer), value.integer);
        out.append(buffer, written.ptr);
    }
}

bool UserDefaultsValue::IsInteger() const
{
    // strchr also finds the terminating zero, so a zero code must be ruled out first.
    return code != '\0' && std::strchr(kIntegerCodes, code) != nullptr;
}

std::string UserDefaultsFile::Format(const UserDefaultsValues& values)
{
    std::string out(kHeader);
    // The map is sorted by key, so equal maps give the same bytes.
    for (const auto& [key, value] : values)
    {
        out += value.code;
        out += ' ';
        AppendEscaped(out, key);
        out += ' ';
        AppendValue(out, value);
        out += '\n';
    }
    out += kEndLine + std::to_string(values.size()) + '\n';
    return out;
}

bool UserDefaultsFile::Parse(const char* bytes, size_t size, UserDefaultsValues& values, std::string& error)
{
    values.clear();
    const size_t headerSize = sizeof(kHeader) - 1;
    // One header size serves both comparisons, so the two version lines must stay equally long.
    static_assert(sizeof(kHeader) == sizeof(kHeaderVersion1));
    const bool closed = size >= headerSize && std::memcmp(bytes, kHeader, headerSize) == 0;
    // The size tests come first, so that memcmp never reads past a short input.
    if (size > kMaxFileBytes || size < headerSize || (!closed && std::memcmp(bytes, kHeaderVersion1, headerSize) != 0))
    {
        error = size > kMaxFileBytes ? "larger than the store holds" : "no user-defaults header";
        return false;
    }
    const char* end = bytes + size;
    size_t lineNumber = 1;
    std::string key;
    bool ended = false;
    for (const char* line = bytes + headerSize; line < end; ++lineNumber)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const size_t endLineSize = sizeof(kEndLine) - 1;
        // A value line has a space as its second character, so it can't be taken for the closing
        // line. In a version 1 file "end 3" goes on to the value check and fails there.
        if (closed && lineEnd != nullptr && size_t(lineEnd - line) > endLineSize && std::memcmp(line, kEndLine, endLineSize) == 0)
        {
            size_t count = 0;
            const auto [last, fault] = std::from_chars(line + endLineSize, lineEnd, count);
            // The closing line must also be the last: "end 2" after three values is refused, and
            // so is any byte following its line feed.
            if (fault != std::errc() || last != lineEnd || lineEnd + 1 != end || count != values.size())
            {
                error = "line " + std::to_string(lineNumber + 1) + ": not the closing line of " + std::to_string(values.size()) + " values";
                values.clear();
                return false;
            }
            ended = true;
            break;
        }
        // Fields: the code, the key (may be empty) and the value, parted by single spaces; the
        // shortest line is "@  " (an empty text under the empty key).
        UserDefaultsValue value;
        bool read = false;
        // A null lineEnd means that the last line has no line feed, which counts as a fault even
        // if its fields look complete.
        if (lineEnd != nullptr && lineEnd - line >= 3 && line[1] == ' ')
        {
            const char* keyStart = line + 2;
            // The first space ends the key, since a space within a key is written as %20.
            const char* keyEnd = static_cast<const char*>(std::memchr(keyStart, ' ', size_t(lineEnd - keyStart)));
            read = keyEnd != nullptr && size_t(keyEnd - keyStart) <= 3 * kMaxKeyBytes && Unescape(keyStart, keyEnd, key) &&
                   key.size() <= kMaxKeyBytes && ReadValue(line[0], keyEnd + 1, lineEnd, value);
        }
        // emplace keeps the first value when the key is already there; read is still true then,
        // which selects the message about the key.
        if (!read || !values.emplace(key, std::move(value)).second)
        {
            error = "line " + std::to_string(lineNumber + 1) + (read ? ": the key comes twice" : ": not a value line");
            values.clear();
            return false;
        }
        line = lineEnd + 1;
    }
    // A version 2 file with only its header fails here, while a version 1 file with only its
    // header is an empty store.
    if (closed && !ended)
    {
        error = "the closing line is missing (the file is cut)";
        values.clear();
        return false;
    }
    return true;
}
