#pragma once
// UTF-8 <-> UTF-16 for the runtime's strings. Ill-formed input (bad lead bytes, truncated or
// overlong sequences, encoded surrogates, values above U+10FFFF, unpaired surrogates) becomes
// U+FFFD, one per maximal ill-formed subpart. Never reads past the given length.
#include <cstddef>
#include <cstdint>

namespace Tarnix
{
// Number of UTF-16 units the UTF-8 text decodes to.
size_t Utf16LengthOfUtf8(const char* utf8, size_t byteCount);
// Decodes into `out`, which has room for Utf16LengthOfUtf8 units; answers units written.
size_t DecodeUtf8(const char* utf8, size_t byteCount, char16_t* out);
// Number of UTF-8 bytes the UTF-16 units encode to.
size_t Utf8LengthOfUtf16(const char16_t* units, size_t count);
// Encodes at most `capacity` bytes, never splitting a sequence; answers bytes written.
size_t EncodeUtf8(const char16_t* units, size_t count, char* out, size_t capacity);
} // namespace Tarnix
