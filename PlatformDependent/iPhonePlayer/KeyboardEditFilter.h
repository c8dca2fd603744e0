#pragma once
// The on-screen keyboard's edit rules over UTF-16 text: the emoji test and the character limit.

#include <string>

struct NSRange;

// True when one of the composed character sequences of text is an emoji: a surrogate pair from
// U+1D000 to U+1F9FF, a keycap (U+20E3 as second unit) or one of the listed symbols.
bool KeyboardTextContainsEmoji(const std::u16string& text);

// The limit's rule for replacing range of text (its end within the text) by replacement. When
// the edit would grow the text beyond limit (not 0), the replacement is cut to what fits (never
// inside a surrogate pair) and the whole new text returned in cutText: answers false then (the
// control's text is set instead of the edit). Otherwise true.
bool KeyboardAllowsEditWithinLimit(const std::u16string& text, const NSRange& range, const std::u16string& replacement, int limit,
                                   std::u16string& cutText);
