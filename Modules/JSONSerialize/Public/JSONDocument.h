#pragma once
// RapidJSON over the engine allocator: the document, value and writer types of this library.
// Only this library's .cpp files include it; other code includes JSONValueFwd.h.

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/JSONSerialize/Public/JSONValueFwd.h"

#include <rapidjson/document.h>

#include <new>

typedef rapidjson::GenericDocument<rapidjson::UTF8<char>, JSONAllocator, JSONAllocator> JSONDocument;

static_assert(sizeof(JSONValue) == sizeof(JSONValueStorage) && alignof(JSONValue) <= alignof(JSONValueStorage),
              "JSONValueStorage holds exactly one JSON value");

// The value constructed in storage.
inline JSONValue& ValueIn(JSONValueStorage& storage) { return *std::launder(reinterpret_cast<JSONValue*>(storage.bytes)); }
