#pragma once
// The JSON value type of the engine's documents, for headers that only pass values by pointer
// or reference. The RapidJSON definitions are in JSONDocument.h (this library's .cpp files).

#include <rapidjson/fwd.h>

class JSONAllocator;

typedef rapidjson::GenericValue<rapidjson::UTF8<char>, JSONAllocator> JSONValue;

// Storage for one JSON value on the caller's stack (16 bytes on this platform; checked where
// the value type is complete).
struct alignas(8) JSONValueStorage
{
    unsigned char bytes[16];
};
