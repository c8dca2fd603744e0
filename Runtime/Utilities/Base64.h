#pragma once
// Base64 decoding (standard alphabet A-Z a-z 0-9 + /). NUL, TAB, LF, VT, FF, CR and space are
// skipped anywhere; '=' ends the current group of four; any other byte makes the text invalid.

#include <cstddef>

// Returns the bytes written, or 0 for an invalid text or when out is smaller than the decoded
// size. Special cases: length 0 gives 0; a null text gives the upper bound length * 3 / 4 + 3;
// a null out or a size of 0 gives Base64DecodedSize.
size_t Base64Decode(const char* text, size_t length, void* out, size_t size);
// The exact decoded size, or 0 for an invalid text.
size_t Base64DecodedSize(const char* text, size_t length);
