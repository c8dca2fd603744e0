#pragma once
// The JSON value model's parser and printer, behind JsonObject's public operations.
#include "Platform/Tarnix/Collector.h"

#include <cstdint>

namespace Tarnix
{
class String;
}

namespace Game
{
class JsonObject;
}

namespace Game::JsonDetail
{
// Parses the text into the node (its kind and payload; other fields stay).
void Parse(JsonObject* node, Tarnix::String* text, int32_t maxDepth, bool keepRaw, bool strict);
// The whole print at once.
Tarnix::String* Print(JsonObject* root, bool pretty);
// A reference stored into a script object through the collector's write barrier.
template<class T>
void Store(T*& slot, Tarnix::Object* value)
{
    Tarnix::Collector::StoreReference(&slot, value);
}
} // namespace Game::JsonDetail
