/*
 * Hands out texture identifiers from a locked handle manager, resource identifiers from an atomic
 * counter, and maps identifiers to native objects through a two-level table. The table's chunk
 * pointers are atomic: lookups load them without a lock, and only making a chunk takes the chunk
 * lock. Both the handle manager and the chunks appear on first use and can be torn down and made
 * again, while the resource counter keeps its value.
 */
#include "Runtime/GfxDevice/GfxResourceID.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/HandleManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <atomic>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/GfxDevice/GfxResourceIDMap"

namespace
{
    struct TextureIDAllocator
    {
        HandleManager* handles = nullptr; // made on first use
        SimpleLock lock;
    };

    TextureIDAllocator s_TextureIDs;
    std::atomic<int> s_ResourceIDCounter{0};

    // Null until a chunk is made. The acquire loads pair with the release store in GetChunk, so a
    // reader that sees a chunk also sees its slots zeroed.
    std::atomic<void**> s_Chunks[GfxResourceIDMap::kChunkCount];
    SimpleLock s_ChunkLock;

    void CleanupChunks(void*) { GfxResourceIDMap::FreeAllChunks(); }
    void CleanupTextureIDs(void*) { CleanupTextureIDAllocator(); }
    RegisterRuntimeInitializeAndCleanup s_ChunkCleanup(nullptr, &CleanupChunks);
    RegisterRuntimeInitializeAndCleanup s_TextureIDCleanup(nullptr, &CleanupTextureIDs);

    bool CheckRange(uint32_t id, const char* operation)
    {
        if (id < GfxResourceIDMap::kMaxID)
            return true;
        TRELM_ERROR("Resource ID out of range in %s: %u (max is %u)", operation, id, GfxResourceIDMap::kMaxID - 1);
        return false;
    }
}

uint32_t AllocateTextureIDValue()
{
    // The lock covers the creation as well as the allocation, so two first callers cannot each
    // make a manager.
    s_TextureIDs.lock.Lock();
    if (s_TextureIDs.handles == nullptr)
        s_TextureIDs.handles = TRELM_NEW(HandleManager, kMemGfxDevice)(kTextureIDReuseDelay);
    // Handles count from 0, so the first identifier is 11 + 0 = 11.
    const uint32_t id = kTextureIDBase + s_TextureIDs.handles->Allocate();
    s_TextureIDs.lock.Unlock();
    return id;
}

void FreeTextureIDValue(uint32_t textureID)
{
    if (textureID == 0)
        return;
    // Below the base the handle would wrap round to a huge value.
    if (textureID < kTextureIDBase)
    {
        DebugStringToFileFormat("Runtime/GfxDevice/GfxDevice", __LINE__, LogMode::kError, 0,
            "FreeTextureIDValue: texture identifier %u was never issued (identifiers start at %u)", textureID, kTextureIDBase);
        return;
    }
    s_TextureIDs.lock.Lock();
    // After a cleanup there is no manager, and a late free does nothing.
    if (s_TextureIDs.handles != nullptr)
        s_TextureIDs.handles->Free(textureID - kTextureIDBase);
    s_TextureIDs.lock.Unlock();
}

void CleanupTextureIDAllocator()
{
    s_TextureIDs.lock.Lock();
    // The pointer is detached under the lock and deleted outside it, so other threads find either
    // the old manager or none; the next allocation makes a new one.
    HandleManager* handles = s_TextureIDs.handles;
    s_TextureIDs.handles = nullptr;
    s_TextureIDs.lock.Unlock();
    TRELM_DELETE(handles, kMemGfxDevice);
}

int CreateResourceID()
{
    // fetch_add returns the value before the addition, hence the + 1 that makes the first result
    // 1.
    return s_ResourceIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void** GfxResourceIDMap::GetChunk(uint32_t chunkIndex)
{
    s_ChunkLock.Lock();
    // Looked up again under the lock: two threads may both have seen null in SetResource, and the
    // second must take the first one's chunk rather than replace it and lose its slots.
    void** chunk = s_Chunks[chunkIndex].load(std::memory_order_acquire);
    if (chunk == nullptr)
    {
        chunk = static_cast<void**>(TRELM_MALLOC_ALIGNED(kMemGfxDevice, kChunkSize * sizeof(void*), 64));
        if (chunk != nullptr)
        {
            // Zeroing has to come before the store below, because lock-free readers take a slot's
            // content as soon as the chunk is published.
            std::memset(static_cast<void*>(chunk), 0, kChunkSize * sizeof(void*));
            s_Chunks[chunkIndex].store(chunk, std::memory_order_release);
        }
    }
    s_ChunkLock.Unlock();
    return chunk;
}

void** GfxResourceIDMap::PeekChunk(uint32_t chunkIndex)
{
    return chunkIndex < kChunkCount ? s_Chunks[chunkIndex].load(std::memory_order_acquire) : nullptr;
}

void GfxResourceIDMap::SetResource(uint32_t id, void* object)
{
    if (!CheckRange(id, "SetResource"))
        return;
    // Identifier 5000 falls in chunk 5000 / 1024 = 4, slot 5000 % 1024 = 904. The lock is taken
    // only when the chunk is still missing.
    void** chunk = s_Chunks[id / kChunkSize].load(std::memory_order_acquire);
    if (chunk == nullptr)
        chunk = GetChunk(id / kChunkSize);
    if (chunk != nullptr)
        std::atomic_ref<void*>(chunk[id % kChunkSize]).store(object, std::memory_order_release);
}

void* GfxResourceIDMap::GetResource(uint32_t id)
{
    if (!CheckRange(id, "GetResource"))
        return nullptr;
    void** chunk = s_Chunks[id / kChunkSize].load(std::memory_order_acquire);
    if (chunk == nullptr)
        return nullptr;
    // The slots are plain pointers in raw memory, so reads and writes both go through atomic_ref;
    // the acquire here pairs with the release in SetResource and makes the object's earlier writes
    // visible.
    return std::atomic_ref<void*>(chunk[id % kChunkSize]).load(std::memory_order_acquire);
}

void GfxResourceIDMap::FreeAllChunks()
{
    // The exchange clears each pointer as it takes it, so a repeated call frees nothing twice and
    // a later SetResource makes the chunk anew.
    for (std::atomic<void**>& slot : s_Chunks)
        if (void** chunk = slot.exchange(nullptr, std::memory_order_acq_rel))
            TRELM_FREE(kMemGfxDevice, chunk);
}

size_t GfxResourceIDMap::GetChunkCount()
{
    size_t count = 0;
    for (const std::atomic<void**>& slot : s_Chunks)
        count += slot.load(std::memory_order_acquire) != nullptr ? 1 : 0;
    return count;
}
