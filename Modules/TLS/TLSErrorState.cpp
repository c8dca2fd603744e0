/*
 * Makes, fills and checks the error state that callers hand through the module; a set code stays
 * until the caller assigns a fresh state.
 */
#include "Modules/TLS/TLSErrorState.h"

namespace TLS
{
TLSErrorState CreateErrorState()
{
    return TLSErrorState{kTLSErrorStateMagic, kTLSErrorNone, 0};
}

void RaiseError(TLSErrorState* es, uint32_t code)
{
    if (es == nullptr || es->code != kTLSErrorNone)
        return;
    es->code = code;
    es->reserved = 0;
}

void RaiseLibraryError(TLSErrorState* es, uint32_t code, int libraryCode)
{
    // Returning early keeps code and reserved from the same raise.
    if (es == nullptr || es->code != kTLSErrorNone)
        return;
    es->code = code;
    es->reserved = libraryCode;
}

bool IsClean(const TLSErrorState* es)
{
    return es != nullptr && es->magic == kTLSErrorStateMagic && es->code == kTLSErrorNone;
}
} // namespace TLS
