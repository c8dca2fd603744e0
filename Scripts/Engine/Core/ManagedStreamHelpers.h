#pragma once
// The calls through which the engine's loader reads an asset bundle or file from a script
// stream. Each writes its answer to the caller's native address; a zero address is refused
// before the stream is looked at, then a null, unreadable or unseekable stream.
#include "Platform/Tarnix/Stream.h"

namespace TrelmEngine
{
class ManagedStreamHelpers : public Tarnix::Object
{
    TARNIX_CLASS(ManagedStreamHelpers, Tarnix::Object)
public:
    static void ValidateStream(Tarnix::Stream* stream);
    // The number of bytes read, as a 32-bit integer.
    static void ManagedStreamRead(Tarnix::ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, Tarnix::Stream* stream,
                                  void* returnValueAddress);
    // The new 64-bit position.
    static void ManagedStreamSeek(int64_t offset, Tarnix::SeekOrigin origin, Tarnix::Stream* stream, void* returnValueAddress);
    // The 64-bit length.
    static void ManagedStreamLength(Tarnix::Stream* stream, void* returnValueAddress);
};

void RegisterManagedStreamHelpers(Tarnix::Image* coreModule);
} // namespace TrelmEngine
