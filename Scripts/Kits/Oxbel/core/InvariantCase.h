#pragma once
// Invariant lower-casing of UTF-16 text, for the kit's case-blind comparisons and searches:
// Latin (with Latin-1 and Latin Extended-A), Greek and Cyrillic capitals map to their small
// letters; every other unit stays. No collation: callers compare the results ordinally.
#include <string>

namespace Tarnix
{
class String;
}

namespace Oxbel
{
char16_t LowerInvariant(char16_t unit);
// The text lower-cased; empty for none.
std::u16string LowerInvariant(const Tarnix::String* text);
// Ordinal equality after lower-casing both.
bool EqualsIgnoreCase(const Tarnix::String* a, const Tarnix::String* b);
} // namespace Oxbel
