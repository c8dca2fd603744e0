/*
 * Expands placeholders in a single left-to-right scan, copying all other text as it goes. For each
 * placeholder the scan finds the closing brace, reduces doubled braces inside, splits the rest
 * into key, alignment and format, and looks the key up among the arguments. The argument's own
 * append function then writes the text, either straight into the result or into a temporary string
 * when padding has to be worked out. No input is reported as an error: what cannot be resolved is
 * copied as text.
 */
#include "Runtime/Utilities/FormatComposite.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
    const int kMaxPrecision = 999;   // bounds the zero padding a format may ask for

    inline bool IsDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    void AppendRepeated(core::string& out, char c, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            out.push_back(c);
    }

    // digits: the decimal digits of the magnitude (no leading zeros but for 0 itself).
    // Mantissa of precision + 1 digits, the last rounded half up from the first dropped digit
    // (a carry out of all nines gives 1.000... and a larger exponent).
    void AppendScientific(core::string& out, const char* digits, size_t count, int precision, char letter, int exponentWidth)
    {
        // An integer of n digits has exponent n - 1, so 12345 starts at 4.
        int exponent = int(count) - 1;
        // Room for precision + 1 digits; it holds only because AppendInt caps precision at
        // kMaxPrecision.
        char mantissa[kMaxPrecision + 2];
        const size_t kept = size_t(precision) + 1;
        for (size_t i = 0; i < kept; ++i)
            mantissa[i] = i < count ? digits[i] : '0';
        // 12355 at precision 2 keeps 123, and the dropped 5 raises it to 1.24E+004.
        if (count > kept && digits[kept] >= '5')
        {
            // Nines turn to zeros from the right until a digit can take the carry. 9960 at
            // precision 1 keeps 99, which becomes 00 with i at 0; the first digit is then set to 1
            // and the exponent goes from 3 to 4, giving 1.0E+004.
            size_t i = kept;
            while (i > 0 && mantissa[i - 1] == '9')
                mantissa[--i] = '0';
            if (i > 0)
                ++mantissa[i - 1];
            else
            {
                mantissa[0] = '1';
                ++exponent;
            }
        }
        out.push_back(mantissa[0]);
        if (precision >= 1)
        {
            out.push_back('.');
            out.append(mantissa + 1, size_t(precision));
        }
        out.push_back(letter);
        // The sign is fixed because an integer's exponent is never below 0.
        out.push_back('+');
        char exponentText[16];
        const int length = FormatToBuffer(exponentText, sizeof(exponentText), "%0*d", exponentWidth, exponent);
        out.append(exponentText, size_t(length));
    }

    // Text has no formats, so whatever follows the colon is ignored.
    void AppendText(const FormatArgument& argument, std::string_view, core::string& out)
    {
        out.append(argument.text);
    }

    void AppendInt(const FormatArgument& argument, std::string_view format, core::string& out)
    {
        // An empty format gives letter 0, which lands in the default case and prints plain
        // decimal.
        const char letter = format.empty() ? 0 : format[0];
        // -1 stands for no precision given, which differs from an explicit 0: G prints 7 as 7,
        // while G0 prints 7E+00.
        int precision = -1;
        for (size_t i = 1; i < format.size() && IsDigit(format[i]); ++i)
        {
            precision = (precision < 0 ? 0 : precision) * 10 + (format[i] - '0');
            // Capping inside the loop keeps a long run of digits from overflowing the int.
            if (precision > kMaxPrecision)
                precision = kMaxPrecision;
        }

        const int32_t value = argument.number;
        // Negating as unsigned gives INT_MIN its magnitude 2147483648, which a signed negation
        // could not hold.
        const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
        // The sign comes before any format is applied, so hex shows sign and magnitude (-255 as x
        // is -ff) and D5 pads only the digits (-00042).
        if (value < 0)
            out.push_back('-');

        char digits[16];
        const size_t count = size_t(FormatToBuffer(digits, sizeof(digits), "%u", magnitude));

        switch (letter)
        {
            case 'D':
            case 'd':
                if (precision > int(count))
                    AppendRepeated(out, '0', size_t(precision) - count);
                out.append(digits, count);
                return;
            case 'F':
            case 'f':
                out.append(digits, count);
                if (precision >= 1)
                {
                    out.push_back('.');
                    AppendRepeated(out, '0', size_t(precision));
                }
                return;
            case 'X':
            case 'x':
            {
                // Whole bytes, high byte first.
                char hex[16];
                const int length = FormatToBuffer(hex, sizeof(hex), letter == 'X' ? "%X" : "%x", magnitude);
                // An odd digit count is rounded up to even: 0x12345 has 5 digits, so width is 6
                // and one zero is added. A larger precision wins over this width, a smaller one
                // does not cut it.
                const size_t width = size_t(length) + (length & 1);
                const size_t padded = precision > int(width) ? size_t(precision) : width;
                AppendRepeated(out, '0', padded - size_t(length));
                out.append(hex, size_t(length));
                return;
            }
            case 'E':
            case 'e':
                AppendScientific(out, digits, count, precision < 0 ? 6 : precision, letter, 3);
                return;
            default:
            {
                // 10^10 is above every magnitude, so a bare G or an unknown letter prints all
                // digits.
                if (precision < 0)
                    precision = 10;
                // Exact: 10^p for p >= 10 exceeds every int32 magnitude.
                uint64_t limit = 1;
                // Stopping once limit passes 32 bits keeps the product from overflowing at
                // precisions up to 999.
                for (int i = 0; i < precision && limit <= 0xFFFFFFFFull; ++i)
                    limit *= 10;
                // The limit itself still prints in full: with G2, 100 stays 100 and 101 becomes
                // 1.01E+02.
                if (magnitude <= limit)
                    out.append(digits, count);
                else
                    AppendScientific(out, digits, count, precision, letter == 'G' ? 'E' : 'e', 2);
                return;
            }
        }
    }

    const FormatArgument* Resolve(std::string_view key, const FormatArgument* arguments, size_t count)
    {
        if (key.empty())
            return nullptr;
        // A key that starts with a digit is taken as an index and is never compared with the
        // names.
        if (IsDigit(key[0]))
        {
            const int32_t index = StringToInt(key);
            // A number too large for int32 can come back negative, so both ends are checked before
            // indexing.
            return index >= 0 && size_t(index) < count ? &arguments[index] : nullptr;
        }
        for (size_t i = 0; i < count; ++i)
        {
            const char* name = arguments[i].name;
            // The key is a slice of the format without a terminator, so its length bounds the
            // comparison. The name must also end there, or "grou" would match "group".
            if (name != nullptr && strncmp(name, key.data(), key.size()) == 0 && name[key.size()] == 0)
                return &arguments[i];
        }
        return nullptr;
    }

    // Finds the '}' that closes the placeholder opened at open; doubled braces inside are
    // skipped. npos when the placeholder is not terminated.
    size_t FindClose(std::string_view format, size_t open, bool& hasDoubledBraces)
    {
        for (size_t j = open + 1; j < format.size(); ++j)
        {
            const char c = format[j];
            // Pairs are tested before a single closing brace. In "{0}}" the two closing braces
            // therefore count as a pair and the placeholder is unterminated.
            if ((c == '{' || c == '}') && j + 1 < format.size() && format[j + 1] == c)
            {
                hasDoubledBraces = true;
                ++j;
            }
            else if (c == '}')
                return j;
        }
        return std::string_view::npos;
    }

    void AppendPlaceholder(core::string& out, std::string_view inner, const FormatArgument* arguments, size_t count)
    {
        // The colon is split off first, so a comma after it belongs to the format and not to the
        // alignment.
        const size_t colon = inner.find(':');
        const std::string_view head = inner.substr(0, colon);
        const std::string_view format = colon == std::string_view::npos ? std::string_view() : inner.substr(colon + 1);
        const size_t comma = head.find(',');
        const std::string_view key = head.substr(0, comma);

        const FormatArgument* argument = Resolve(key, arguments, count);
        if (argument == nullptr)
        {
            out.push_back('{');
            out.append(inner.data(), inner.size());
            out.push_back('}');
            return;
        }
        if (comma == std::string_view::npos)
        {
            argument->append(*argument, format, out);
            return;
        }

        // Widened to 64 bits so that the smallest int32 can be negated below.
        const int64_t alignment = StringToInt(head.substr(comma + 1));
        // Padding depends on the finished length, so the text is built apart first: 255 with
        // ",5:x" gives ff and then 3 spaces before it.
        core::string text(kMemTempAlloc);
        argument->append(*argument, format, text);
        const uint64_t width = uint64_t(alignment < 0 ? -alignment : alignment);
        const size_t padding = width > text.size() ? size_t(width - text.size()) : 0;
        if (alignment > 0)
            AppendRepeated(out, ' ', padding);
        out.append(text);
        if (alignment < 0)
            AppendRepeated(out, ' ', padding);
    }
}

FormatArgument FormatArgument::Text(const char* text, const char* name)
{
    return FormatArgument { name, &AppendText, text, 0 };
}

FormatArgument FormatArgument::Int(int32_t value, const char* name)
{
    return FormatArgument { name, &AppendInt, nullptr, value };
}

core::string FormatComposite(std::string_view format, const FormatArgument* arguments, size_t count)
{
    core::string out(kMemTempAlloc);
    size_t i = 0;
    while (i < format.size())
    {
        const char c = format[i];
        // Must come before the test for a single brace, or "{{" would open a placeholder.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c)
        {
            out.push_back(c);
            i += 2;
            continue;
        }
        if (c != '{')
        {
            out.push_back(c);
            ++i;
            continue;
        }

        bool hasDoubledBraces = false;
        const size_t close = FindClose(format, i, hasDoubledBraces);
        if (close == std::string_view::npos)
        {
            out.append(format.data() + i, format.size() - i);
            break;
        }
        std::string_view inner = format.substr(i + 1, close - i - 1);
        // Declared outside the if because inner becomes a view into it and is still read by
        // AppendPlaceholder.
        core::string unescaped(kMemTempAlloc);
        if (hasDoubledBraces)
        {
            for (size_t j = 0; j < inner.size(); ++j)
            {
                unescaped.push_back(inner[j]);
                // Skips the second brace of a pair, so three in a row give two.
                if ((inner[j] == '{' || inner[j] == '}') && j + 1 < inner.size() && inner[j + 1] == inner[j])
                    ++j;
            }
            inner = unescaped;
        }
        AppendPlaceholder(out, inner, arguments, count);
        i = close + 1;
    }
    return out;
}
