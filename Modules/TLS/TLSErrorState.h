#pragma once
// Creating, raising and checking TLS error states (the first error raised wins).
#include "Modules/TLS/TLSTypes.h"

namespace TLS
{
TLSErrorState CreateErrorState();
// Stores code when es is present and holds no code yet (reserved becomes 0).
void RaiseError(TLSErrorState* es, uint32_t code);
// RaiseError, then the library's own code in reserved when this raise took effect.
void RaiseLibraryError(TLSErrorState* es, uint32_t code, int libraryCode);
// Present, valid magic and no code.
bool IsClean(const TLSErrorState* es);
} // namespace TLS
