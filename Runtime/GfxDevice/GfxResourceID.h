#pragma once
// The process-wide resource identifiers every device shares, so that the main thread can name a
// resource in a command before the render thread has made it:
// - texture identifiers: 11, 12, ... (0 to 10 are never issued); a freed one is issued again
//   only once more than 1,024 freed identifiers wait;
// - the resource-ID counter (first value 1);
// - GfxResourceIDMap: identifier -> the back end's native object, 1,024 chunks of 1,024 slots
//   made on first use (identifiers 0 to 1,048,575).
// Any thread. Map readers take no lock; a slot is written by the thread owning its resource.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTextureIDBase = 11;
constexpr uint32_t kTextureIDReuseDelay = 1024;

uint32_t AllocateTextureIDValue();
// Identifier 0 is ignored; 1 to 10 were never issued and are refused with an error.
void FreeTextureIDValue(uint32_t textureID);
// Frees the allocator's storage; numbering restarts at 11 (shutdown).
void CleanupTextureIDAllocator();

// Atomically the next value of the counter (full barrier).
int CreateResourceID();

class GfxResourceIDMap
{
public:
    static constexpr uint32_t kChunkSize = 1024;
    static constexpr uint32_t kChunkCount = 1024;
    static constexpr uint32_t kMaxID = kChunkSize * kChunkCount;

    // The chunk, made zeroed and published under the map's lock when it does not exist yet.
    static void** GetChunk(uint32_t chunkIndex);
    // The chunk or null, without making it.
    static void** PeekChunk(uint32_t chunkIndex);
    // Identifiers of kMaxID or more are logged ("SetResource" / "GetResource") and change
    // nothing; a set makes the chunk even when the object is null.
    static void SetResource(uint32_t id, void* object);
    // Null for an identifier never registered or out of range.
    static void* GetResource(uint32_t id);
    // Frees every chunk and clears its pointer (device destruction, shutdown). No slot may be
    // in use by then.
    static void FreeAllChunks();
    static size_t GetChunkCount();
};
