#pragma once
// The reason phrase of an HTTP status, as scripts read it.
#include <cstdint>

// "OK" for 200, ...; "Unknown HTTP status" for a status without a phrase (negative ones too).
// Never null.
const char* GetHTTPStatusString(int64_t status);
