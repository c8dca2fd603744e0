#pragma once
// Lax UTF-8 <-> UTF-16 conversion where text crosses to the platform and the managed runtime.
// Invalid input is decoded, never rejected: a byte that cannot start a sequence stands for
// itself, continuation bytes are not checked, overlong forms and surrogates pass through.
// UTF-16 to UTF-8 writes U+FFFD for each unpaired surrogate (a lone low one, a high one not
// followed by a low one), so the output is always valid UTF-8 and no unit is swallowed.
// Neither direction reads past the end of its input: a sequence cut off by the end is
// decoded byte by byte.
// No terminator is written; every function returns true.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;

// units must hold byteLength entries (the count never exceeds the byte count).
bool ConvertUTF8toUTF16(const char* text, size_t byteLength, uint16_t* units, size_t* unitCount);
// Empties units, raises its capacity to the byte length when smaller, and appends the decoded units.
bool ConvertUTF8toUTF16(const core::string& text, dynamic_array<uint16_t>& units);
// bytes must hold 3 * unitCount bytes.
bool ConvertUTF16toUTF8(const uint16_t* units, size_t unitCount, char* bytes, size_t* byteCount);
