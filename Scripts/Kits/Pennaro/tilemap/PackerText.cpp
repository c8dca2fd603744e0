/*
 * Reads a sprite packer's line-based text into a sheet. The first character of each line is its
 * key: header lines give the sheet's size until a "~" line, after which lines fill one sprite at a
 * time and each further "~" adds it to the sheet. ReadPackerText drives the loop and hands numbers
 * to ParseRect and ParseInt, which describe a failure in the shared error string. The first
 * failure ends the read.
 */
#include "Scripts/Kits/Pennaro/tilemap/PackerText.h"

#include <cctype>
#include <climits>

namespace Pennaro
{
namespace PackerTextParts
{
bool IsBlank(char c)
{
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // above 127 can have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A whole int32 as the core library parses one: blanks around it, an optional sign, digits.
bool ParseInt(std::string_view text, int32_t& value, std::string& error)
{
    size_t at = 0, end = text.size();
    while (at < end && IsBlank(text[at]))
        ++at;
    while (end > at && IsBlank(text[end - 1]))
        --end;
    const bool negative = at < end && text[at] == '-';
    if (at < end && (text[at] == '-' || text[at] == '+'))
        ++at;
    // Reached by an empty text, by blanks alone and by a sign with no digits.
    if (at == end)
    {
        error = "packer text: '" + std::string(text) + "' is not a number";
        return false;
    }
    int64_t magnitude = 0;
    for (; at < end; ++at)
    {
        if (std::isdigit(static_cast<unsigned char>(text[at])) == 0)
        {
            error = "packer text: '" + std::string(text) + "' is not a number";
            return false;
        }
        magnitude = magnitude * 10 + (text[at] - '0');
        // Checked at each digit, so the 64-bit sum can never overflow however long the text is.
        // One more than INT_MAX is let through for the sake of -2147483648; without the minus
        // sign, 2147483648 is caught after the loop.
        if (magnitude > int64_t(INT_MAX) + 1)
        {
            error = "packer text: '" + std::string(text) + "' does not fit 32 bits";
            return false;
        }
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
    {
        error = "packer text: '" + std::string(text) + "' does not fit 32 bits";
        return false;
    }
    value = int32_t(signedValue);
    return true;
}

std::string_view From(std::string_view line, size_t at)
{
    // substr throws when the start is past the end, so a line of just "w" yields an empty view,
    // which ParseInt then reports as not a number.
    return line.size() > at ? line.substr(at) : std::string_view();
}

// Tokens 1 to 4 of an "s" or "o" line.
bool ParseRect(std::string_view line, PackedRect& rect, std::string& error)
{
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start)
            tokens.push_back(line.substr(start, at - start));
    }
    // Five, because tokens[0] is the key itself; tokens after the fifth are ignored.
    if (tokens.size() < 5)
    {
        error = "packer text: '" + std::string(line) + "' needs four numbers";
        return false;
    }
    // Stops at the first bad number, leaving the parts before it already written.
    return ParseInt(tokens[1], rect.x, error) && ParseInt(tokens[2], rect.y, error) && ParseInt(tokens[3], rect.width, error) &&
           ParseInt(tokens[4], rect.height, error);
}
} // namespace PackerTextParts

namespace PT = PackerTextParts;

bool ReadPackerText(std::string_view text, PackedSheet& sheet, std::string& error)
{
    sheet = PackedSheet{};
    bool inSprites = false;
    PackedSprite current;
    bool hasSource = false;
    size_t start = 0;
    // A start equal to the size gives one empty last line, which is skipped; start then passes the
    // size and the loop ends.
    while (start <= text.size())
    {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos)
            stop = text.size();
        std::string_view line = text.substr(start, stop - start);
        start = stop + 1;
        // Accepts Windows line ends as well.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const char key = line[0];
        bool read = true;
        if (!inSprites)
        {
            if (key == 'w')
                read = PT::ParseInt(PT::From(line, 2), sheet.width, error);
            else if (key == 'h')
                read = PT::ParseInt(PT::From(line, 2), sheet.height, error);
            else if (key == '~')
                inSprites = true;
        }
        else if (key == 'n')
            current.name = std::string(PT::From(line, 2));
        else if (key == 's')
            read = PT::ParseRect(line, current.region, error);
        else if (key == 'o')
            read = hasSource = PT::ParseRect(line, current.source, error);
        else if (key == 'r')
        {
            int32_t turned = 0;
            read = PT::ParseInt(PT::From(line, 2), turned, error);
            current.turned = turned == 1;
        }
        else if (key == '~')
        {
            PackedSprite done = current;
            // Without an "o" line the source is the whole region, with its sides swapped if it was
            // turned: a turned 30 x 50 region gives a 50 x 30 source and the anchor 25, 15. Odd
            // sizes round down.
            if (!hasSource)
                done.source = current.turned ? PackedRect{0, 0, current.region.height, current.region.width}
                                             : PackedRect{0, 0, current.region.width, current.region.height};
            done.anchorX = done.source.width / 2;
            done.anchorY = done.source.height / 2;
            sheet.sprites.push_back(done);
            // The region stays until the next "s" line.
            current.name.clear();
            current.turned = false;
            hasSource = false;
        }
        if (!read)
            return false;
    }
    return true;
}
} // namespace Pennaro
