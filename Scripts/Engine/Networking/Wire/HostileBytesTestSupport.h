#pragma once
// Hostile bytes through the reader: byte 0 picks one of the 24 bodies (or, past them, a run of
// the reader's own operations picked by the following bytes); the rest is read as that body,
// which is then written back and read again. Only the runtime's own failures may come out.
// Shared by the fuzz target and the reader's random-bytes test.
#include <cstddef>
#include <cstdint>

namespace TrelmEngine::Networking::HostileBytes
{
inline constexpr int kBodyKinds = 24;

// The bodies' classes must be registered (the networking image).
void ReadHostileBytes(const uint8_t* data, size_t size);
} // namespace TrelmEngine::Networking::HostileBytes
