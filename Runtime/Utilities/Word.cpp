/*
 * Implements the text helpers on raw characters, with a few shared workers underneath. The integer
 * parsers are instances of one template, and printf-style output goes through FormatToBufferV into
 * a stack buffer before it is copied into a string. That function returns the full buffer size
 * when output was cut, one more than the characters stored, so VFormat and FormatString clamp the
 * length before they build a result. Placeholder expansion runs the same routine twice, first to
 * measure and then to write, and Replace relies on FindInView to step through the matches.
 */
#include "Runtime/Utilities/Word.h"

#include "Runtime/Utilities/StringBuilder.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
    // Upper and lower case ASCII letters are 32 apart: 'A' is 65 and becomes 97, 'a'. Other bytes,
    // including those above 127, come back unchanged, so the parts of a UTF-8 sequence are never
    // altered.
    inline unsigned char Fold(unsigned char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    }

    inline bool IsDecimalDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    inline bool IsParseSpace(char c)
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    inline bool IsAsciiLetter(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }

    // Accumulates in the unsigned type of the result, so the documented wrap-around is defined
    // behaviour; the signed forms negate in unsigned arithmetic too.
    template<typename TResult>
    TResult ParseInteger(std::string_view text)
    {
        typedef typename std::make_unsigned<TResult>::type Unsigned;
        size_t i = 0;
        const size_t n = text.size();
        while (i < n && IsParseSpace(text[i]))
            ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
        {
            negative = text[i] == '-';
            ++i;
        }
        // Digits are added from the left: "42x" goes 4, then 4 * 10 + 2 = 42, and stops at the x.
        // Too many digits wrap, so "4294967297" read as 32 bits gives 1.
        Unsigned value = 0;
        for (; i < n && IsDecimalDigit(text[i]); ++i)
            value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(text[i] - '0'));
        if (negative)
        {
            if (std::is_unsigned<TResult>::value)
                return 0;
            // Subtracting from zero in the unsigned type also covers the lowest value:
            // "-2147483648" builds 2147483648, which negates to itself and converts to the
            // smallest int32_t. Negating a signed value there would overflow.
            value = static_cast<Unsigned>(0u - value);
        }
        return static_cast<TResult>(value);
    }

    // For short output only: the 64-byte buffer holds the longest 64-bit integer, 20 characters
    // with its sign, with room to spare. Formats with longer output belong in Format.
    core::string FromPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    core::string FromPrintf(const char* format, ...)
    {
        char buffer[64];
        va_list arguments;
        va_start(arguments, format);
        const int length = FormatToBufferV(buffer, sizeof(buffer), format, arguments);
        va_end(arguments);
        return core::string(buffer, length > 0 ? size_t(length) : 0);
    }

    // Ten, because a placeholder index is a single digit. Raising it would need a change to the
    // parsing in ExpandPlaceholders as well.
    const size_t kMaxPlaceholderArguments = 10;

    // One pass of FormatWithPlaceholders; out null only measures. Returns the result length.
    size_t ExpandPlaceholders(const char* p, const char* const* arguments, const size_t* lengths, size_t count, char* out)
    {
        size_t n = 0;
        auto put = [&](const char* s, size_t length)
        {
            if (out != nullptr)
                memcpy(out + n, s, length);
            n += length;
        };

        while (*p != 0)
        {
            // Doubled braces are tested before single ones; otherwise the first brace of "{{"
            // would be taken for the start of a placeholder.
            if (p[0] == '{' && p[1] == '{')
            {
                put("{", 1);
                p += 2;
            }
            else if (p[0] == '}' && p[1] == '}')
            {
                put("}", 1);
                p += 2;
            }
            else if (p[0] == '{')
            {
                const char* close = strchr(p + 1, '}');
                // With two arguments, "{5}" is copied whole, and a text that ends in "{5" yields
                // "{5}".
                if (IsDecimalDigit(p[1]) && size_t(p[1] - '0') >= count)
                {
                    // No such argument: keep the placeholder, closing it even at the end of the text.
                    if (close == nullptr)
                    {
                        put(p, strlen(p));
                        put("}", 1);
                        return n;
                    }
                    put(p, size_t(close - p) + 1);
                }
                else if (IsDecimalDigit(p[1]))
                {
                    // Just the first digit counts; the rest up to the '}' is skipped. With two or
                    // more arguments, "{12}" therefore inserts argument 1.
                    const size_t index = size_t(p[1] - '0');
                    put(arguments[index], lengths[index]);
                }
                // An unclosed brace ends the output: "{0 left" inserts argument 0 and drops "
                // left".
                if (close == nullptr)
                    return n;
                p = close + 1;
            }
            else
            {
                put(p, 1);
                ++p;
            }
        }
        return n;
    }
}

// ---- Comparison and search ------------------------------------------------------------------

int StrCmp(const char* a, const char* b)
{
    // Bytes are compared as unsigned, so those from 128 up sort after ASCII whether or not plain
    // char is signed. When b is the shorter text, its NUL differs from the byte in a and ends the
    // loop.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return int(*x) - int(*y);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && Fold(*x) == Fold(*y))
    {
        ++x;
        ++y;
    }
    return int(Fold(*x)) - int(Fold(*y));
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
    {
        const int difference = int(x[i]) - int(y[i]);
        // With no difference, a NUL in x means that both texts end here, so stopping keeps the
        // loop from reading past their ends even when n is larger.
        if (difference != 0 || x[i] == 0)
            return difference;
    }
    return 0;
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
    {
        const int difference = int(Fold(x[i])) - int(Fold(y[i]));
        if (difference != 0 || x[i] == 0)
            return difference;
    }
    return 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix needs no length check: its NUL differs from the prefix byte,
    // so the loop returns before reading beyond it.
    for (; *prefix != 0; ++prefix, ++text)
    {
        if (*text != *prefix)
            return false;
    }
    return true;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++prefix, ++text)
    {
        if (Fold(static_cast<unsigned char>(*text)) != Fold(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // This has to come before the subtraction below, which would wrap around for a suffix longer
    // than the text.
    if (suffixLength > textLength)
        return false;
    return memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (suffixLength > textLength)
        return false;
    return StrNICmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

const char* StrStr(const char* text, const char* pattern)
{
    return strstr(text, pattern);
}

const char* StrNStr(const char* text, const char* pattern, size_t n)
{
    const size_t patternLength = strlen(pattern);
    if (patternLength == 0)
        return text;
    if (patternLength > n)
        return nullptr;
    // The bound keeps the whole match within n bytes. Searching "abcabc" for "ca" finds it at
    // index 2 when n is 4, but gives null when n is 3.
    for (size_t i = 0; i + patternLength <= n && text[i] != 0; ++i)
    {
        if (strncmp(text + i, pattern, patternLength) == 0)
            return text + i;
    }
    return nullptr;
}

size_t FindInView(std::string_view view, const char* pattern, size_t start, size_t patternLength)
{
    // The start index is returned unchecked here, so with an empty pattern the result may lie
    // beyond the end of the view.
    if (patternLength == 0)
        return start;
    const size_t size = view.size();
    // Testing start first keeps size - start from wrapping, and the second test does the same for
    // last. With size 5 and pattern length 2, last is 3.
    if (start > size || patternLength > size - start)
        return std::string_view::npos;
    const size_t last = size - patternLength;
    for (size_t i = start; i <= last; ++i)
    {
        // The first byte is compared inline so that memcmp is called just for likely positions.
        if (view[i] == pattern[0] && memcmp(view.data() + i, pattern, patternLength) == 0)
            return i;
    }
    return std::string_view::npos;
}

// ---- Number <-> text ------------------------------------------------------------------------

core::string IntToString(int32_t value) { return FromPrintf("%i", value); }
core::string UnsignedIntToString(uint32_t value) { return FromPrintf("%u", value); }
// The casts here and below match the argument to the format, since the 64-bit types are plain long
// on some platforms.
core::string Int64ToString(int64_t value) { return FromPrintf("%lli", static_cast<long long>(value)); }
core::string UInt64ToString(uint64_t value) { return FromPrintf("%llu", static_cast<unsigned long long>(value)); }

core::string FloatToString(float value)
{
    // "%f" of a large float needs up to 47 bytes; go through VFormat's big buffer.
    return Format("%f", double(value));
}

int32_t StringToInt(std::string_view text) { return ParseInteger<int32_t>(text); }
uint32_t StringToUInt(std::string_view text) { return ParseInteger<uint32_t>(text); }
int64_t StringToInt64(std::string_view text) { return ParseInteger<int64_t>(text); }
uint64_t StringToUInt64(std::string_view text) { return ParseInteger<uint64_t>(text); }

// White space is not skipped, and text without digits gives 0. For "-12.5" the integer loop
// reaches 12, the fraction adds 5 * 0.1, the sign is applied last, and consumed is 5. The sum is
// kept in double and narrowed to float once, at the end.
float ParseSimpleFloat(const char* text, int32_t* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    for (; IsDecimalDigit(*p); ++p)
        value = value * 10.0 + double(*p - '0');
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        for (; IsDecimalDigit(*p); ++p)
        {
            value += double(*p - '0') * factor;
            factor *= 0.1;
        }
    }
    if (consumed != nullptr)
        *consumed = int32_t(p - text);
    return float(negative ? -value : value);
}

// ---- Formatting -----------------------------------------------------------------------------

int FormatToBufferV(char* buffer, int size, const char* format, va_list arguments)
{
    if (size <= 0)
        return 0;   // no room, not even for the NUL
    const int length = vsnprintf(buffer, size_t(size), format, arguments);
    buffer[size - 1] = 0;
    // Cut output returns size itself, which lets a caller tell it from output that just fits.
    // Twenty characters into a buffer of 8 return 8, though 7 characters and the NUL are stored.
    return length < size ? length : size;
}

int FormatToBuffer(char* buffer, int size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatToBufferV(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

core::string VFormat(const char* format, va_list arguments)
{
    const int kBufferSize = 10240;
    char buffer[kBufferSize];
    int length = FormatToBufferV(buffer, kBufferSize, format, arguments);
    if (length < 0)
        length = 0;
    // A cut result reports 10240, but the last byte is the NUL, so 10239 characters are taken.
    if (length > kBufferSize - 1)
        length = kBufferSize - 1;
    return core::string(buffer, size_t(length));
}

core::string Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    core::string result = VFormat(format, arguments);
    va_end(arguments);
    return result;
}

core::string FormatString(const char* format, ...)
{
    const int kBufferSize = 10241;
    char buffer[kBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatToBufferV(buffer, kBufferSize, format, arguments);
    va_end(arguments);
    if (length <= 0)
        return core::string(kMemString);
    return core::string(buffer, size_t(length < kBufferSize - 1 ? length : kBufferSize - 1), kMemTempAlloc);
}

// The arguments must all be C strings, and fewer than ten must be followed by a null pointer,
// because the loop has no other way to find the end. After ten it stops without looking for one.
core::string FormatWithPlaceholders(const char* message, ...)
{
    const char* arguments[kMaxPlaceholderArguments];
    size_t lengths[kMaxPlaceholderArguments];
    size_t count = 0;
    va_list list;
    va_start(list, message);
    while (count < kMaxPlaceholderArguments)
    {
        const char* argument = va_arg(list, const char*);
        if (argument == nullptr)
            break;
        arguments[count] = argument;
        lengths[count] = strlen(argument);
        ++count;
    }
    va_end(list);

    // Expansion is skipped altogether, so doubled braces stay doubled in this case.
    if (count == 0)
        return core::string(message);

    // Measure, then write straight into the result: the only allocation is the result itself.
    const size_t length = ExpandPlaceholders(message, arguments, lengths, count, nullptr);
    core::string result;
    result.resize(length);
    ExpandPlaceholders(message, arguments, lengths, count, result.data());
    return result;
}

// Each unit takes over at half its size: 511 gives "511 B", 512 gives "0.5 KB" and 524288 gives
// "0.5 MB". The shifts for MB and GB drop the remainder below one KB or one MB before the
// division.
core::string FormatByteSize(int64_t bytes)
{
    if (bytes < 0)
        return FormatString("Unknown");
    if (bytes < 512)
        return FormatString("%lld B", static_cast<long long>(bytes));
    if (bytes < 512 * 1024)
        return FormatString("%01.1f KB", double(bytes) / 1024.0);
    if (bytes < 512 * 1024 * 1024)
        return FormatString("%01.1f MB", double(bytes >> 10) / 1024.0);
    return FormatString("%01.2f GB", double(bytes >> 20) / 1024.0);
}

// ---- Building and cutting -------------------------------------------------------------------

core::string StringConcat(const char* a, const char* b)
{
    const size_t lengthA = strlen(a);
    const size_t lengthB = strlen(b);
    core::string result;
    // Reserving just for results beyond the inline capacity leaves short ones in the string's own
    // storage.
    if (lengthA + lengthB > core::string::kInlineCapacity - 1)
        result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

core::string StringConcat(const core::string& a, const char* b)
{
    const size_t lengthB = strlen(b);
    core::string result;
    if (a.size() + lengthB > core::string::kInlineCapacity - 1)
        result.reserve(a.size() + lengthB);
    result.append(a.c_str(), a.size());
    result.append(b, lengthB);
    return result;
}

core::string ConcatWithSeparator(const core::string& a, const core::string& separator, const core::string& b)
{
    core::string result(a.get_memory_label());
    const bool withSeparator = !a.empty() && !b.empty();
    result.reserve(a.size() + (withSeparator ? separator.size() : 0) + b.size());
    result.append(a);
    if (withSeparator)
        result.append(separator);
    result.append(b);
    return result;
}

core::string Trim(std::string_view text, std::string_view set)
{
    const size_t first = text.find_first_not_of(set);
    // Past this test at least one byte is outside the set, so the search from the end must succeed
    // too. For "  ab " trimmed of spaces, first is 2, last is 3 and the length is 2.
    if (first == std::string_view::npos)
        return core::string();
    const size_t last = text.find_last_not_of(set);
    return core::string(text.data() + first, last - first + 1);
}

// Empty pieces are neither stored nor counted against the limit, which is counted down as pieces
// are added. Splitting "a,b,c" at commas with a limit of 2 gives "a" and "b,c".
void Split(std::string_view text, char separator, dynamic_array<core::string>& out, size_t maxPieces)
{
    if (maxPieces == 1)
    {
        if (!text.empty())
            out.emplace_back(text.data(), text.size());
        return;
    }
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != separator)
            continue;
        if (i > pieceStart)
        {
            out.emplace_back(text.data() + pieceStart, i - pieceStart);
            // Two left means that this piece and the rest fill the limit. The rest is not searched
            // again, so "a,,b" ends with ",b" as its last piece.
            if (maxPieces == 2)
            {
                if (i + 1 < text.size())
                    out.emplace_back(text.data() + i + 1, text.size() - i - 1);
                return;
            }
            if (maxPieces != 0)
                --maxPieces;
        }
        pieceStart = i + 1;
    }
    if (pieceStart < text.size())
        out.emplace_back(text.data() + pieceStart, text.size() - pieceStart);
}

core::string Join(const dynamic_array<core::string>& pieces, std::string_view separator)
{
    // The code below reads pieces[0] unconditionally, so an empty array has to leave here. Empty
    // pieces still get their separators: "a", "" and "b" joined by a comma give "a,,b".
    if (pieces.empty())
        return core::string();
    StringBuilder builder(512);
    builder.Append(pieces[0].c_str(), pieces[0].size());
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        builder.Append(separator.data(), separator.size());
        builder.Append(pieces[i].c_str(), pieces[i].size());
    }
    return builder.ToString();
}

void Replace(core::string& text, std::string_view find, std::string_view replacement, size_t start)
{
    if (find.empty())
        return;

    // Equal lengths move nothing, so the bytes are overwritten where they are, without a second
    // string.
    if (find.size() == replacement.size())
    {
        if (start >= text.size())
            return;
        char* data = text.data();
        const std::string_view view(data, text.size());
        if (find.size() == 1)
        {
            for (size_t i = start; i < view.size(); ++i)
            {
                if (data[i] == find[0])
                    data[i] = replacement[0];
            }
            return;
        }
        // The search resumes behind the bytes just written, so a replacement is not matched again:
        // "ab" to "ba" turns "aab" into "aba" and stops.
        for (size_t hit = FindInView(view, find.data(), start, find.size()); hit != std::string_view::npos;
             hit = FindInView(view, find.data(), hit + find.size(), find.size()))
            memcpy(data + hit, replacement.data(), replacement.size());
        return;
    }

    // The view points into text, so text must stay unchanged until the last piece is copied. The
    // result is built separately and moved in at the end.
    const std::string_view view = text;
    size_t position = start < view.size() ? start : view.size();
    core::string result(text.get_memory_label());
    result.append(view.data(), position);
    for (size_t hit = FindInView(view, find.data(), position, find.size()); hit != std::string_view::npos;
         hit = FindInView(view, find.data(), position, find.size()))
    {
        result.append(view.data() + position, hit - position);
        result.append(replacement.data(), replacement.size());
        position = hit + find.size();
    }
    result.append(view.data() + position, view.size() - position);
    text = std::move(result);
}

bool HasURLScheme(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    return i > 0 && text.substr(i, 3) == "://";
}

void strcpy_truncate(char* destination, const char* source, size_t capacity, size_t sourceLength)
{
    if (capacity == 0)
        return;
    // One byte is kept for the NUL: a capacity of 8 takes at most 7 bytes. The copy does not stop
    // at a NUL in source, so sourceLength bytes must be readable there, and the two ranges must
    // not overlap.
    const size_t length = sourceLength < capacity - 1 ? sourceLength : capacity - 1;
    memcpy(destination, source, length);
    destination[length] = 0;
}

StringBuilder& operator<<(StringBuilder& builder, int32_t value)
{
    const core::string text = IntToString(value);
    builder.Append(text.c_str(), text.size());
    return builder;
}

// ---- Hex ------------------------------------------------------------------------------------

void HexToBytes(const char* hex, size_t count, void* out)
{
    auto nibble = [](unsigned char c) -> unsigned char
    {
        if (c >= '0' && c <= '9')
            return static_cast<unsigned char>(c - '0');
        // Subtracting 55 maps 'A' (65) to 10, and 87 below does the same for 'a' (97).
        if (c <= 'Z')
            return static_cast<unsigned char>(c - 55);
        return static_cast<unsigned char>(c - 87);
    };
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char high = nibble(static_cast<unsigned char>(hex[2 * i]));
        const unsigned char low = nibble(static_cast<unsigned char>(hex[2 * i + 1]));
        // For "7f" this is 7 * 16 + 15 = 127. The mask keeps extra bits of the low value out of
        // the high half.
        bytes[i] = static_cast<unsigned char>((high << 4) | (low & 0x0F));
    }
}

void BytesToHex(const void* bytes, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        // The byte 0xAB becomes 'a', then 'b'. The output needs room for two characters per byte,
        // and a caller that wants a C string adds the NUL itself.
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 0x0F];
    }
}
