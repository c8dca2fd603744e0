#pragma once
// PEM text to DER bytes (one block; the old encrypted-PEM header lines are not supported).
#include "Modules/TLS/TLSTypes.h"

namespace TLS
{
// Decodes the first block of text into out; its length, or 0 with code 2. The block must end
// after it starts and its label must close with '-' before the end marker. The text ends at
// length or at its first NUL, whichever comes first.
uint64_t PemToDer(uint8_t* out, uint64_t capacity, const char* text, uint64_t length, TLSErrorState* es);
} // namespace TLS
