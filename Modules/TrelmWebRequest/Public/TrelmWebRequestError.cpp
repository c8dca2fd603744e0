/*
 * Turns error codes into English texts through a table indexed by a code's distance from
 * kWebErrorUnknown.
 */
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestError.h"

namespace
{
// The order must follow the error codes exactly, so a new code needs its text at the same
// position.
const char* const kTexts[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};
// Catches a missing or extra text, but not two swapped ones. With 37 entries the last code must be
// kWebErrorUnknown + 36.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kWebErrorNoInternetConnection - kWebErrorUnknown + 1);
} // namespace

const char* GetWebErrorString(int64_t code)
{
    // Success codes lie below the range and give null too, so callers check for failure first, as
    // BeginWebRequest does.
    if (code < kWebErrorUnknown || code > kWebErrorNoInternetConnection)
        return nullptr;
    return kTexts[code - kWebErrorUnknown];
}
