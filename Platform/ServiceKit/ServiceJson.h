#pragma once
// RapidJSON for the service stand-ins' readers. Debian's RapidJSON 1.1 offsets its parse stack's
// null pointer before the stack's first allocation (Stack::Reserve: null + n, compared and never
// dereferenced), which clang's pointer-overflow check reports on every first parse; later
// RapidJSON compares sizes instead. The check is off for RapidJSON's own functions only.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
