// The archive reader's cache of decoded blocks. A non-streamed entry holds a whole block and may
// serve several readers at once; a streamed entry holds a sliding window and serves one reader
// at a time (busy). The cache grows only when every entry is in use, so it holds about as many
// entries as there have been concurrent readers.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
    // How often a reader waiting for another's decode of the same block looks again.
    constexpr std::chrono::milliseconds kBusyPollInterval(10);
}

// Creates the decompressor for a kind on first use and keeps it for later calls. Null is the
// normal answer for kCompressionNone and a failure for other kinds, so callers must look at the
// kind too. ResetCacheEntry calls this while m_CacheMutex is already held, so the mutex has to
// allow locking again by the same thread.
IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t kind)
{
    if (kind == kCompressionNone)
        return nullptr;
    if (kind >= sizeof(m_Decompressors) / sizeof(m_Decompressors[0]))
        return CreateDecompressor(int32_t(kind), m_Label);  // logs the unsupported kind; null
    Mutex::AutoLock lock(m_CacheMutex);
    if (m_Decompressors[kind] == nullptr)
        m_Decompressors[kind] = CreateDecompressor(int32_t(kind), m_Label);
    return m_Decompressors[kind];
}

size_t ArchiveStorageReader::GetCacheEntryCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_Cache.size();
}

// Returns an entry already counted as read by the caller, who must hand it back through
// ReleaseCacheEntry; null means nothing usable is cached. The mutex is locked by hand because the
// wait for another thread's decode has to happen without it.
ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t inBlockOffset)
{
    const bool streamed = IsStreamed(m_Blocks[block]);
    m_CacheMutex.Lock();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->block != block)
            continue;
        if (!streamed)
        {
            // A reader keeps the entry from being reused while it waits for the decode.
            entry->readers.fetch_add(1);
            m_CacheMutex.Unlock();
            while (entry->busy.load() != 0)
                std::this_thread::sleep_for(kBusyPollInterval);
            m_CacheMutex.Lock();
            if (entry->block != block)
            {
                // Its decode failed and it was reset meanwhile.
                entry->readers.fetch_sub(1);
                m_CacheMutex.Unlock();
                return nullptr;
            }
            entry->lastUse = ++m_UseCounter;
            m_CacheMutex.Unlock();
            return entry;
        }
        int32_t idle = 0;
        // Claims the entry in one atomic step. If another reader has it, the search goes on, since
        // several entries may hold windows over the same streamed block.
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;
        // Streams decode forwards only, so an offset before the window cannot be served. The end
        // itself is allowed because the next decode continues there: a window at 100 holding 50
        // bytes accepts 100 to 150. The sum is made in 64 bits so that it cannot wrap.
        if (inBlockOffset >= entry->windowStart && inBlockOffset <= uint64_t(entry->windowStart) + entry->decoded.size())
        {
            entry->readers.fetch_add(1);
            entry->lastUse = ++m_UseCounter;
            m_CacheMutex.Unlock();
            return entry;
        }
        entry->busy.store(0);
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

// Reuses the idle entry with the oldest lastUse, or adds a new one, and decodes the block into it.
// The entry is claimed under the mutex but decoded outside it, so other blocks stay available
// during slow reads. On success the caller holds a reader count and, for a streamed block, the
// busy flag as well.
ArchiveBlockCacheEntry* ArchiveStorageReader::AcquireCacheEntry(uint32_t block)
{
    ArchiveBlockCacheEntry* entry = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        for (ArchiveBlockCacheEntry* candidate : m_Cache)
        {
            // Both tests matter: a decoded whole block has readers but is not busy, and it must
            // not be reset under them.
            if (candidate->busy.load() != 0 || candidate->readers.load() != 0)
                continue;
            if (entry == nullptr || candidate->lastUse < entry->lastUse)
                entry = candidate;
        }
        if (entry == nullptr)
        {
            entry = TRELM_NEW(ArchiveBlockCacheEntry, m_Label)();
            if (entry == nullptr)
                return nullptr;
            m_Cache.push_back(entry);
        }
        ResetCacheEntry(*entry, block);
        // Set before the mutex is released, so a thread looking for the same whole block finds
        // this entry and waits instead of decoding it a second time.
        entry->busy.store(1);
        entry->readers.store(1);
    }
    const bool streamed = IsStreamed(m_Blocks[block]);
    const BlockDecode result = streamed ? DecodeStreamedBlock(*entry, kStreamWindowSize) : DecodeWholeBlock(*entry);
    // A streamed window that came out short still holds usable bytes, whereas a whole block is
    // shared as complete and must be.
    if (Failed(result) || (result == BlockDecode::kShort && !streamed))
    {
        Mutex::AutoLock lock(m_CacheMutex);
        ResetCacheEntry(*entry, ArchiveBlockCacheEntry::kNoBlock);
        entry->readers.fetch_sub(1);
        // Cleared last: a thread waiting in FindCachedBlock wakes on this flag and must by then
        // see that the block number is gone.
        entry->busy.store(0);
        return nullptr;
    }
    // From here on other readers may share the whole block. A streamed entry stays busy until
    // ReleaseCacheEntry, because its window moves with its one reader.
    if (!streamed)
        entry->busy.store(0);
    return entry;
}

void ArchiveStorageReader::ReleaseCacheEntry(ArchiveBlockCacheEntry& entry)
{
    // Decided before the reader goes: from then on another thread may reset the entry.
    const bool exclusive = entry.block == ArchiveBlockCacheEntry::kNoBlock || IsStreamed(m_Blocks[entry.block]);
    entry.readers.fetch_sub(1);
    if (exclusive)
        entry.busy.store(0);
}

// Points an entry at another block, or at none, and empties its buffers. Call it with m_CacheMutex
// held and the entry out of use, since it changes the shared use counter and the fields that
// FindCachedBlock compares.
void ArchiveStorageReader::ResetCacheEntry(ArchiveBlockCacheEntry& entry, uint32_t block)
{
    const ArchiveBlock* old = entry.block != ArchiveBlockCacheEntry::kNoBlock ? &m_Blocks[entry.block] : nullptr;
    const ArchiveBlock* next = block != ArchiveBlockCacheEntry::kNoBlock ? &m_Blocks[block] : nullptr;
    const uint32_t oldKind = old != nullptr ? old->flags & kArchiveBlockCompressionMask : 0;
    const uint32_t nextKind = next != nullptr ? next->flags & kArchiveBlockCompressionMask : 0;
    // A context can only be destroyed by the decompressor of its own kind, so the old kind is
    // taken before entry.block changes. Between two streamed blocks of the same kind the context
    // is kept and handed to CreateStreamContext again.
    if (entry.streamState != nullptr && (next == nullptr || !IsStreamed(*next) || nextKind != oldKind))
    {
        GetDecompressor(oldKind)->DestroyStreamContext(entry.streamState);
        entry.streamState = nullptr;
    }
    entry.block = block;
    entry.windowStart = 0;
    // Resizing to zero keeps the allocation, so the next block can reuse it.
    entry.decoded.resize_uninitialized(0);
    entry.stored.resize_uninitialized(0);
    entry.storedConsumed = 0;
    entry.storedReadSoFar = 0;
    entry.lastUse = ++m_UseCounter;
    if (next != nullptr && IsStreamed(*next) && nextKind != kCompressionNone)
    {
        IDecompressor* decompressor = GetDecompressor(nextKind);
        if (decompressor == nullptr || !decompressor->CreateStreamContext(&entry.streamState, next->uncompressedSize))
            entry.streamState = nullptr;
    }
}

// Looks at neither busy nor readers, so no reader may still hold an entry. The reset before the
// delete is what destroys the stream context.
void ArchiveStorageReader::FreeCacheEntries()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        ResetCacheEntry(*entry, ArchiveBlockCacheEntry::kNoBlock);
        TRELM_DELETE(entry, m_Label);
    }
    m_Cache.clear_dealloc();
}

// Decodes a block in one go, without the mutex; the busy flag set by AcquireCacheEntry keeps other
// threads off the buffers.
ArchiveStorageReader::BlockDecode ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry& entry)
{
    const ArchiveBlock& block = m_Blocks[entry.block];
    const uint32_t kind = block.flags & kArchiveBlockCompressionMask;
    IDecompressor* decompressor = GetDecompressor(kind);
    if (kind != kCompressionNone && decompressor == nullptr)
        return BlockDecode::kDecodeError;
    entry.windowStart = 0;
    entry.decoded.resize_uninitialized(block.uncompressedSize);
    // A refused resize leaves the old size in place, so comparing sizes is how a failed allocation
    // is noticed.
    if (entry.decoded.size() != block.uncompressedSize)
        return BlockDecode::kDecodeError;
    uint64_t got = 0;
    // Equal sizes mean the bytes are stored raw even when the flags name a compression, so they
    // are read straight into the output buffer.
    if (kind == kCompressionNone || block.storedSize == block.uncompressedSize)
    {
        if (!ReadStoredBytes(m_StoredStarts[entry.block], block.uncompressedSize, entry.decoded.data(), got))
            return BlockDecode::kReadError;
        return got == block.uncompressedSize ? BlockDecode::kDone : BlockDecode::kShort;
    }
    entry.stored.resize_uninitialized(block.storedSize);
    if (entry.stored.size() != block.storedSize)
        return BlockDecode::kDecodeError;
    if (!ReadStoredBytes(m_StoredStarts[entry.block], block.storedSize, entry.stored.data(), got))
        return BlockDecode::kReadError;
    if (got != block.storedSize)
        return BlockDecode::kShort;
    size_t consumed = entry.stored.size();
    size_t produced = entry.decoded.size();
    if (!decompressor->DecompressMemory(entry.stored.data(), &consumed, entry.decoded.data(), &produced) || produced != block.uncompressedSize)
        return BlockDecode::kDecodeError;
    return BlockDecode::kDone;
}

// Replaces the window with the next stretch of the block, at most limit bytes. Stored input left
// over from the last call is used first: storedReadSoFar counts what has been fetched from the
// archive, storedConsumed what has been used of the current chunk. A block of 250 bytes with a
// limit of 100 gives windows at 0, 100 and 200, the last one 50 bytes long.
ArchiveStorageReader::BlockDecode ArchiveStorageReader::DecodeStreamedBlock(ArchiveBlockCacheEntry& entry, uint32_t limit)
{
    const ArchiveBlock& block = m_Blocks[entry.block];
    const uint32_t kind = block.flags & kArchiveBlockCompressionMask;
    if (kind != kCompressionNone && entry.streamState == nullptr)
        return BlockDecode::kDecodeError;
    IDecompressor* decompressor = GetDecompressor(kind);
    // Must come before the resize, as it steps over the old window by its size. After a reset that
    // size is 0 and the first window starts at 0.
    entry.windowStart += uint32_t(entry.decoded.size());
    const uint32_t wanted = std::min(limit, block.uncompressedSize - entry.windowStart);
    entry.decoded.resize_uninitialized(wanted);
    if (entry.decoded.size() != wanted)
        return BlockDecode::kDecodeError;
    uint32_t produced = 0;
    BlockDecode result = BlockDecode::kDone;
    while (produced < wanted)
    {
        if (entry.storedConsumed == entry.stored.size())
        {
            const uint32_t storedLeft = block.storedSize - entry.storedReadSoFar;
            if (storedLeft == 0)
            {
                result = BlockDecode::kShort;
                break;
            }
            const uint32_t chunk = std::min(limit, storedLeft);
            entry.stored.resize_uninitialized(chunk);
            if (entry.stored.size() != chunk)
            {
                result = BlockDecode::kDecodeError;
                break;
            }
            uint64_t got = 0;
            if (!ReadStoredBytes(m_StoredStarts[entry.block] + entry.storedReadSoFar, chunk, entry.stored.data(), got))
            {
                result = BlockDecode::kReadError;
                break;
            }
            // Cut to what was really read, so that the test for a used-up chunk stays right after
            // a partial read.
            entry.stored.resize_uninitialized(size_t(got));
            entry.storedConsumed = 0;
            entry.storedReadSoFar += uint32_t(got);
            if (got == 0)
            {
                result = BlockDecode::kShort;
                break;
            }
        }
        // Both sizes go in as what is available and come back as what was used, and the two
        // counters advance by them.
        size_t consumed = entry.stored.size() - entry.storedConsumed;
        size_t room = wanted - produced;
        const uint8_t* input = entry.stored.data() + entry.storedConsumed;
        uint8_t* output = entry.decoded.data() + produced;
        if (kind == kCompressionNone)
        {
            consumed = room = std::min(consumed, room);
            memcpy(output, input, room);
        }
        else if (!decompressor->DecompressStream(entry.streamState, input, &consumed, output, &room, 0))
        {
            result = BlockDecode::kDecodeError;
            break;
        }
        entry.storedConsumed += uint32_t(consumed);
        produced += uint32_t(room);
        // Without progress on either side the loop would never end, so it stops with what it has.
        if (consumed == 0 && room == 0)
        {
            result = BlockDecode::kShort;
            break;
        }
    }
    // Runs after errors too: the next call moves windowStart by this size, so it must match the
    // bytes actually produced.
    entry.decoded.resize_uninitialized(produced);
    return result;
}
