#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBigEndianReader.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader"

namespace
{
    // The bytes of a "TrelmWeb" stream before its skipped length field.
    constexpr uint64_t kWebPropertiesSize = 5;
    constexpr uint64_t kWebLengthFieldSize = 8;
}

ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : SharedObject(label), m_BlocksInfoHash(), m_UncompressedStarts(label), m_StoredStarts(label),
      m_LegacyNodeTable(nullptr), m_NodeTableKnown(false), m_ArchiveFileSize(0), m_DataOffset(0), m_OpenCount(0),
      m_Cache(label), m_UseCounter(0), m_WebLengthSkip(false), m_Decompressors(), m_Label(label)
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_LegacyNodeTable != nullptr)
        TRELM_DELETE(m_LegacyNodeTable, m_Label);
    FreeCacheEntries();
    for (IDecompressor*& decompressor : m_Decompressors)
        if (decompressor != nullptr)
            TRELM_DELETE(decompressor, m_Label);
}

ArchiveStorageReader::InitResult ArchiveStorageReader::Initialize(const FileSystemEntry& archive, uint64_t startOffset, bool logErrors)
{
    m_ArchiveEntry = archive;
    if (!OpenArchiveFile(logErrors))
        return kInitFormatError;
    const InitResult result = ReadDirectory(startOffset);
    if (result != kInitSucceeded)
    {
        if (result == kInitFormatError && logErrors)
            TRELM_ERROR("Unable to read header from archive file: %s", m_ArchiveEntry.Path());
        CloseArchiveFile();
        return result;
    }
    m_UncompressedStarts.resize_uninitialized(m_Blocks.size() + 1);
    m_StoredStarts.resize_uninitialized(m_Blocks.size() + 1);
    m_UncompressedStarts[0] = 0;
    m_StoredStarts[0] = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedStarts[i + 1] = m_UncompressedStarts[i] + m_Blocks[i].uncompressedSize;
        m_StoredStarts[i + 1] = m_StoredStarts[i] + m_Blocks[i].storedSize;
    }
    return kInitSucceeded;
}

bool ArchiveStorageReader::OpenArchiveFile(bool logErrors)
{
    Mutex::AutoLock lock(m_FileMutex);
    if (m_OpenCount++ != 0)
        return true;
    if (!m_Accessor.Open(m_ArchiveEntry, kFileOpenRead))
    {
        m_Accessor.Close();
        --m_OpenCount;
        if (logErrors)
            TRELM_ERROR("Unable to open archive file: %s", m_ArchiveEntry.Path());
        return false;
    }
    m_ArchiveFileSize = m_Accessor.GetSize();
    return true;
}

void ArchiveStorageReader::CloseArchiveFile()
{
    Mutex::AutoLock lock(m_FileMutex);
    TRELM_ASSERT_MSG(m_OpenCount > 0, "Archive file closed more often than opened");
    if (m_OpenCount <= 0 || --m_OpenCount != 0)
        return;
    m_Accessor.Close();
    FreeCacheEntries();
}

uint32_t ArchiveStorageReader::FindBlock(uint64_t offset) const
{
    if (m_Blocks.empty() || offset >= m_UncompressedStarts.back())
        return ArchiveBlockCacheEntry::kNoBlock;
    const uint64_t* position = std::upper_bound(m_UncompressedStarts.begin(), m_UncompressedStarts.end(), offset);
    return uint32_t(position - m_UncompressedStarts.begin() - 1);
}

bool ArchiveStorageReader::IsReadRaw(const ArchiveBlock& block) const
{
    // Stored bytes as long as the data are the data, whatever kind the block names.
    return (block.flags & kArchiveBlockCompressionMask) == kCompressionNone || block.storedSize == block.uncompressedSize;
}

bool ArchiveStorageReader::IsStreamed(const ArchiveBlock& block) const
{
    // Only stored and LZMA data decode piece by piece; other streamed blocks decode whole.
    const uint32_t kind = block.flags & kArchiveBlockCompressionMask;
    return (block.flags & kArchiveBlockStreamed) != 0 && (kind == kCompressionNone || kind == kCompressionLzma);
}

bool ArchiveStorageReader::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const uint32_t first = FindBlock(offset);
    if (first == ArchiveBlockCacheEntry::kNoBlock)
        return false;
    if (size == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t count = 0;
    for (uint32_t block = first; block < m_Blocks.size() && count < size; ++block)
    {
        const uint32_t blockSize = m_Blocks[block].uncompressedSize;
        const uint32_t inBlock = block == first ? uint32_t(offset - m_UncompressedStarts[block]) : 0;
        const uint32_t take = uint32_t(std::min<uint64_t>(size - count, blockSize - inBlock));
        uint32_t got = 0;
        const bool read = inBlock == 0 && take == blockSize ? ReadWholeBlock(block, out + count, got)
                                                              : ReadFromBlock(block, inBlock, take, out + count, got);
        if (!read)
            return false;
        count += got;
        if (got == 0)
            break;
    }
    if (count != 0 && !m_NodeTableKnown)
        FeedLegacyNodeTable(offset, buffer, count);
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

bool ArchiveStorageReader::ReadStoredBytes(uint64_t storedOffset, uint64_t size, void* destination, uint64_t& bytesRead)
{
    Mutex::AutoLock lock(m_FileMutex);
    bytesRead = 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (bytesRead < size)
    {
        const uint64_t at = storedOffset + bytesRead;
        uint64_t piece = size - bytesRead;
        uint64_t fileOffset = m_DataOffset + at;
        if (m_WebLengthSkip)
        {
            // Stored bytes from the sixth on lie past the 8-byte length field.
            if (at < kWebPropertiesSize)
                piece = std::min(piece, kWebPropertiesSize - at);
            else
                fileOffset += kWebLengthFieldSize;
        }
        uint64_t got = 0;
        if (!m_Accessor.ReadAt(fileOffset, piece, out + bytesRead, &got))
            return false;
        bytesRead += got;
        if (got < piece)
            break;
    }
    return true;
}

bool ArchiveStorageReader::ReadWholeBlock(uint32_t block, uint8_t* destination, uint32_t& bytesRead)
{
    const ArchiveBlock& record = m_Blocks[block];
    bytesRead = 0;
    if (IsReadRaw(record))
    {
        uint64_t got = 0;
        if (!ReadStoredBytes(m_StoredStarts[block], record.uncompressedSize, destination, got))
            return false;
        bytesRead = uint32_t(got);
        return true;
    }
    // Decoded straight into the caller's buffer through an entry of our own, outside the cache.
    ArchiveBlockCacheEntry entry;
    entry.decoded.assign_external(destination, destination + record.uncompressedSize);
    entry.decoded.resize_uninitialized(0);
    {
        Mutex::AutoLock lock(m_CacheMutex);
        ResetCacheEntry(entry, block);
    }
    const BlockDecode result = IsStreamed(record) ? DecodeStreamedBlock(entry, record.uncompressedSize) : DecodeWholeBlock(entry);
    if (!Failed(result))
        bytesRead = result == BlockDecode::kDone ? record.uncompressedSize : uint32_t(entry.decoded.size());
    Mutex::AutoLock lock(m_CacheMutex);
    ResetCacheEntry(entry, ArchiveBlockCacheEntry::kNoBlock);
    return !Failed(result);
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint32_t inBlockOffset, uint32_t length, uint8_t* destination, uint32_t& bytesRead)
{
    const ArchiveBlock& record = m_Blocks[block];
    bytesRead = 0;
    if (IsReadRaw(record))
    {
        uint64_t got = 0;
        if (!ReadStoredBytes(m_StoredStarts[block] + inBlockOffset, length, destination, got))
            return false;
        bytesRead = uint32_t(got);
        return true;
    }
    ArchiveBlockCacheEntry* entry = FindCachedBlock(block, inBlockOffset);
    if (entry == nullptr)
        entry = AcquireCacheEntry(block);
    if (entry == nullptr)
        return false;
    const bool streamed = IsStreamed(record);
    BlockDecode result = BlockDecode::kDone;
    while (bytesRead < length)
    {
        const uint64_t wanted = uint64_t(inBlockOffset) + bytesRead;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->decoded.size();
        if (wanted >= entry->windowStart && wanted < windowEnd)
        {
            const uint32_t take = uint32_t(std::min<uint64_t>(length - bytesRead, windowEnd - wanted));
            memcpy(destination + bytesRead, entry->decoded.data() + (wanted - entry->windowStart), take);
            bytesRead += take;
            continue;
        }
        if (!streamed || wanted < entry->windowStart)
            break;
        result = DecodeStreamedBlock(*entry, kStreamWindowSize);
        if (Failed(result) || entry->decoded.empty())
            break;
    }
    if (Failed(result))
    {
        // The next read decodes again from the start.
        Mutex::AutoLock lock(m_CacheMutex);
        ResetCacheEntry(*entry, ArchiveBlockCacheEntry::kNoBlock);
    }
    ReleaseCacheEntry(*entry);
    return !Failed(result);
}

void ArchiveStorageReader::FeedLegacyNodeTable(uint64_t offset, const void* bytes, uint64_t count)
{
    Mutex::AutoLock lock(m_FileMutex);
    if (m_NodeTableKnown)
        return;
    if (m_LegacyNodeTable == nullptr)
    {
        if (offset != 0)
            return;
        FileSystemEntry memory = MakeMemoryFileEntry(m_Label, kFileOpenRead, const_cast<void*>(bytes), count, false);
        FileAccessor file;
        if (file.Open(memory, kFileOpenRead))
        {
            ArchiveBigEndianReader reader(file, count);
            if (ReadLegacyNodeTable(reader))
                return;
        }
        m_LegacyNodeTable = TRELM_NEW(MemoryFile, m_Label)(m_Label, nullptr, kFileOpenReadWrite);
        if (m_LegacyNodeTable == nullptr)
            return;
    }
    else if (offset < m_LegacyNodeTable->GetSize())
    {
        return;
    }
    m_LegacyNodeTable->WriteAt(offset, count, bytes, nullptr);
    FileSystemEntry collected = MakeFileEntryFromIFile(m_Label, m_LegacyNodeTable, false);
    FileAccessor file;
    if (!file.Open(collected, kFileOpenRead))
        return;
    ArchiveBigEndianReader reader(file, m_LegacyNodeTable->GetSize());
    if (reader.Seek(0) && ReadLegacyNodeTable(reader))
    {
        file.Close();
        TRELM_DELETE(m_LegacyNodeTable, m_Label);
        m_LegacyNodeTable = nullptr;
    }
}

bool ArchiveStorageReader::GetPhysicalLocation(const ArchiveNode& node, core::string& path, uint64_t& offset, uint64_t& size)
{
    uint64_t baseOffset = 0;
    uint64_t archiveSize = 0;
    FileSystemEntry archive(m_ArchiveEntry);
    if (!archive.GetPhysicalLocation(path, baseOffset, archiveSize))
        return false;
    const uint32_t first = FindBlock(node.offset);
    const uint32_t last = node.size == 0 ? first : FindBlock(node.offset + node.size - 1);
    if (first == ArchiveBlockCacheEntry::kNoBlock || last == ArchiveBlockCacheEntry::kNoBlock)
        return false;
    for (uint32_t block = first; block <= last; ++block)
        if ((m_Blocks[block].flags & kArchiveBlockCompressionMask) != kCompressionNone)
            return false;
    offset = baseOffset + m_DataOffset + node.offset + (m_StoredStarts[first] - m_UncompressedStarts[first]);
    size = node.size;
    return true;
}
