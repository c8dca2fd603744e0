/*
 * Decides whether an edit to the keyboard's text may go ahead, by two independent tests that keep
 * no state. One walks a text by composed characters and looks for emoji by surrogate pair, keycap
 * mark or symbol table. The other measures the edit against a limit in UTF-16 units and, when it
 * is too long, builds the shortened text to use in its place.
 */
#include "PlatformDependent/iPhonePlayer/KeyboardEditFilter.h"

#include "Platform/UIKit/UITextInput.h"

#include <algorithm>
#include <iterator>

namespace
{
    // Both ends are included; a single symbol has first equal to last.
    struct CodeRange
    {
        char16_t first, last;
    };

    // Symbols of the basic plane that the system keyboard offers as emoji.
    const CodeRange kEmojiSymbols[] = {
        { 0x00A9, 0x00A9 }, { 0x00AE, 0x00AE }, { 0x203C, 0x203C }, { 0x2049, 0x2049 }, { 0x2122, 0x2122 }, { 0x2139, 0x2139 },
        { 0x2194, 0x2199 }, { 0x21A9, 0x21AA }, { 0x231A, 0x231B }, { 0x2328, 0x2328 }, { 0x23CF, 0x23CF }, { 0x23E9, 0x23F3 },
        { 0x23F8, 0x23FA }, { 0x25AA, 0x25AB }, { 0x25B6, 0x25B6 }, { 0x25C0, 0x25C0 }, { 0x25FB, 0x25FE }, { 0x2600, 0x2604 },
        { 0x260E, 0x260E }, { 0x2611, 0x2611 }, { 0x2614, 0x2615 }, { 0x2618, 0x2618 }, { 0x261D, 0x261D }, { 0x2620, 0x2620 },
        { 0x2622, 0x2623 }, { 0x2626, 0x2626 }, { 0x262A, 0x262A }, { 0x262E, 0x262F }, { 0x2638, 0x263A }, { 0x2648, 0x2653 },
        { 0x2660, 0x2660 }, { 0x2663, 0x2663 }, { 0x2665, 0x2666 }, { 0x2668, 0x2668 }, { 0x267B, 0x267B }, { 0x267F, 0x267F },
        { 0x2692, 0x2694 }, { 0x2696, 0x2697 }, { 0x2699, 0x2699 }, { 0x269B, 0x269C }, { 0x26A0, 0x26A1 }, { 0x26AA, 0x26AB },
        { 0x26B0, 0x26B1 }, { 0x26BD, 0x26BE }, { 0x26C4, 0x26C5 }, { 0x26C8, 0x26C8 }, { 0x26CE, 0x26CF }, { 0x26D1, 0x26D1 },
        { 0x26D3, 0x26D4 }, { 0x26E9, 0x26EA }, { 0x26F0, 0x26F5 }, { 0x26F7, 0x26FA }, { 0x26FD, 0x26FD }, { 0x2702, 0x2702 },
        { 0x2705, 0x2705 }, { 0x2708, 0x270D }, { 0x270F, 0x270F }, { 0x2712, 0x2712 }, { 0x2714, 0x2714 }, { 0x2716, 0x2716 },
        { 0x271D, 0x271D }, { 0x2721, 0x2721 }, { 0x2728, 0x2728 }, { 0x2733, 0x2734 }, { 0x2744, 0x2744 }, { 0x2747, 0x2747 },
        { 0x274C, 0x274C }, { 0x274E, 0x274E }, { 0x2753, 0x2755 }, { 0x2757, 0x2757 }, { 0x2763, 0x2764 }, { 0x2795, 0x2797 },
        { 0x27A1, 0x27A1 }, { 0x27B0, 0x27B0 }, { 0x27BF, 0x27BF }, { 0x2934, 0x2935 }, { 0x2B05, 0x2B07 }, { 0x2B1B, 0x2B1C },
        { 0x2B50, 0x2B50 }, { 0x2B55, 0x2B55 }, { 0x3030, 0x3030 }, { 0x303D, 0x303D }, { 0x3297, 0x3297 }, { 0x3299, 0x3299 },
    };

    // Needs the table sorted and free of overlaps. 0x2196 lands on the range 0x2194 to 0x2199 and
    // matches; 0x219A lands on the same range but lies past its end.
    bool IsEmojiSymbol(char16_t unit)
    {
        // Sorted by first: the last range starting at or before unit is the only candidate.
        const CodeRange* after = std::upper_bound(std::begin(kEmojiSymbols), std::end(kEmojiSymbols), unit,
                                                  [](char16_t value, const CodeRange& range) { return value < range.first; });
        return after != std::begin(kEmojiSymbols) && unit <= (after - 1)->last;
    }

    // Looks only at the start of the sequence, which must not be empty.
    bool IsEmojiSequence(const std::u16string& text, unsigned long location, unsigned long length)
    {
        const char16_t first = text[location];
        if (first >= 0xD800 && first <= 0xDBFF && length >= 2)
        {
            const char16_t second = text[location + 1];
            if (second >= 0xDC00 && second <= 0xDFFF)
            {
                // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is in range. A
                // pair outside it falls through and fails below, as the table has no surrogates.
                const char32_t code = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
                if (code >= 0x1D000 && code <= 0x1F9FF)
                    return true;
            }
        }
        // Catches a plain character directly followed by the enclosing keycap, such as the digit
        // 1, which alone is no emoji.
        if (length >= 2 && text[location + 1] == 0x20E3)
            return true;
        return IsEmojiSymbol(first);
    }
}

bool KeyboardTextContainsEmoji(const std::u16string& text)
{
    bool found = false;
    NSEnumerateComposedCharacterSequences(text, [&](unsigned long location, unsigned long length) {
        if (!found && IsEmojiSequence(text, location, length))
            found = true;
    });
    return found;
}

bool KeyboardAllowsEditWithinLimit(const std::u16string& text, const NSRange& range, const std::u16string& replacement, int limit,
                                   std::u16string& cutText)
{
    const long long current = (long long)text.size();
    const long long replaced = (long long)range.length;
    const long long grown = current + (long long)replacement.size() - replaced;
    // Zero means unlimited. Shrinking edits pass even when the text stays too long: with limit 3,
    // going from 5 units to 4 is allowed.
    if (limit == 0 || limit >= grown || grown < current)
        return true;
    const long long kept = current - replaced;
    // Room left once the replaced range is gone. Adding "xyz" to "abcd" with limit 5 keeps 4, so 1
    // unit fits and the result is "abcdx". With no room left the range is still removed and
    // nothing inserted.
    size_t fits = kept >= limit ? 0 : size_t(limit - kept);
    // Half a surrogate pair would be no text at all.
    if (fits > 0 && fits < replacement.size() && replacement[fits - 1] >= 0xD800 && replacement[fits - 1] <= 0xDBFF)
        --fits;
    cutText = text;
    cutText.replace(range.location, range.length, replacement.substr(0, fits));
    return false;
}
