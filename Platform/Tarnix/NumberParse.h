#pragma once
// The core library's number parses (Int32.Parse, Single.Parse, Double.Parse with the invariant
// culture's default styles): surrounding white space and a leading sign allowed, then the
// whole rest must be the number; an integer out of range, an empty text or any character left
// over refuses it (false, the result untouched). Any thread.
#include <cstdint>

namespace Tarnix
{
class String;

bool ParseInt32(const String* text, int32_t& result);
bool ParseSingle(const String* text, float& result);
bool ParseDouble(const String* text, double& result);
} // namespace Tarnix
