#pragma once
// One opened asset archive: its header, block and node tables and a cache of decoded blocks.
// Shared by the archive file system's table and every open file inside it (reference counted);
// the archive file itself is open only while something reads it (OpenArchiveFile counts).
//
// Threads: any thread may read. The file mutex serialises raw reads and the open count; the
// cache mutex guards the cache list; decompression runs outside both.
//
// Map: lifecycle and reads (ArchiveStorageReader.cpp), header formats
// (ArchiveStorageReaderDirectory.cpp), block cache and decoding (ArchiveBlockCache.cpp).

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <atomic>

class ArchiveBigEndianReader;
class IDecompressor;
class MemoryFile;

struct ArchiveBlockCacheEntry
{
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

    uint32_t block = kNoBlock;
    // Uncompressed offset within the block of the first byte held.
    uint32_t windowStart = 0;
    dynamic_array<uint8_t> decoded{ kMemFile };
    std::atomic<int32_t> readers{ 0 };
    std::atomic<int32_t> busy{ 0 };
    int32_t lastUse = 0;
    // Owned by the block kind's decompressor.
    void* streamState = nullptr;
    dynamic_array<uint8_t> stored{ kMemFile };
    uint32_t storedConsumed = 0;
    uint32_t storedReadSoFar = 0;
};

class ArchiveStorageReader : public SharedObject
{
public:
    enum InitResult { kInitSucceeded = 0, kInitFormatError = -1, kInitShortRead = 1 };
    // Streamed blocks are decoded in windows of this many bytes.
    static constexpr uint32_t kStreamWindowSize = 65536;

    explicit ArchiveStorageReader(MemLabelId label);
    ~ArchiveStorageReader() override;

    // Reads the tables of the archive that starts at startOffset in the file. Format errors log
    // "Unable to read header from archive file: %s" when logErrors; a short read is silent.
    // On success the archive file stays open once (CloseArchiveFile), else it is closed.
    InitResult Initialize(const FileSystemEntry& archive, uint64_t startOffset, bool logErrors);

    // Reads size bytes at offset of the uncompressed data stream; false past its end or when a
    // block does not decode.
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);

    // Counted: the first opens the file, the last close closes it and frees the cached blocks.
    bool OpenArchiveFile(bool logErrors);
    void CloseArchiveFile();

    // Where the node's bytes lie in a real file: only when every block it touches is stored.
    bool GetPhysicalLocation(const ArchiveNode& node, core::string& path, uint64_t& offset, uint64_t& size);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockVector& GetBlocks() const { return m_Blocks; }
    const ArchiveNodeVector& GetNodes() const { return m_Nodes; }
    // Absolute in the archive file.
    uint64_t GetDataOffset() const { return m_DataOffset; }
    uint64_t GetUncompressedDataSize() const { return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts.back(); }
    const char* GetArchivePath() const { return m_ArchiveEntry.Path(); }

    const FileSystemString& GetPrefix() const { return m_Prefix; }
    void SetPrefix(const char* prefix) { m_Prefix = prefix != nullptr ? prefix : ""; }
    const FileSystemString& GetDirectory() const { return m_Directory; }
    void SetDirectory(const FileSystemString& directory) { m_Directory = directory; }

    // For tests: cache entries held now.
    size_t GetCacheEntryCount();

private:
    // ArchiveStorageReaderDirectory.cpp
    InitResult ReadDirectory(uint64_t start);
    InitResult ReadCurrentHeader(ArchiveBigEndianReader& reader, uint64_t start);
    InitResult ReadArchiveHeader(ArchiveBigEndianReader& reader, uint64_t start);
    InitResult ReadStreamedHeader(ArchiveBigEndianReader& reader, uint64_t start);
    InitResult ReadBlocksInfo(ArchiveBigEndianReader& reader);
    InitResult ReadNodeRecords(ArchiveBigEndianReader& reader, uint32_t count);
    bool ReadLegacyNodeTable(ArchiveBigEndianReader& reader);
    InitResult CheckTables() const;

    // ArchiveStorageReader.cpp
    // False when the file cannot be read; bytesRead may fall short at its end.
    bool ReadStoredBytes(uint64_t storedOffset, uint64_t size, void* destination, uint64_t& bytesRead);
    void FeedLegacyNodeTable(uint64_t offset, const void* bytes, uint64_t count);
    bool ReadWholeBlock(uint32_t block, uint8_t* destination, uint32_t& bytesRead);
    bool ReadFromBlock(uint32_t block, uint32_t inBlockOffset, uint32_t length, uint8_t* destination, uint32_t& bytesRead);
    uint32_t FindBlock(uint64_t offset) const;
    bool IsReadRaw(const ArchiveBlock& block) const;
    bool IsStreamed(const ArchiveBlock& block) const;

    // ArchiveBlockCache.cpp
    IDecompressor* GetDecompressor(uint32_t kind);
    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint32_t inBlockOffset);
    ArchiveBlockCacheEntry* AcquireCacheEntry(uint32_t block);
    void ReleaseCacheEntry(ArchiveBlockCacheEntry& entry);
    void ResetCacheEntry(ArchiveBlockCacheEntry& entry, uint32_t block);
    void FreeCacheEntries();
    enum class BlockDecode
    {
        kDone,
        kShort, // the stored bytes ended first
        kDecodeError,
        kReadError,
    };
    static bool Failed(BlockDecode result) { return result == BlockDecode::kDecodeError || result == BlockDecode::kReadError; }
    BlockDecode DecodeWholeBlock(ArchiveBlockCacheEntry& entry);
    BlockDecode DecodeStreamedBlock(ArchiveBlockCacheEntry& entry, uint32_t limit);

    ArchiveHeader m_Header;
    uint8_t m_BlocksInfoHash[kArchiveBlocksInfoHashSize];
    ArchiveBlockVector m_Blocks;
    ArchiveNodeVector m_Nodes;
    dynamic_array<uint64_t> m_UncompressedStarts;
    dynamic_array<uint64_t> m_StoredStarts;
    MemoryFile* m_LegacyNodeTable;
    // Read without a lock by ReadAt; set under the file mutex.
    std::atomic<bool> m_NodeTableKnown;
    FileSystemEntry m_ArchiveEntry;
    FileAccessor m_Accessor;
    uint64_t m_ArchiveFileSize;
    uint64_t m_DataOffset;
    int32_t m_OpenCount;
    Mutex m_FileMutex;
    FileSystemString m_Prefix;
    FileSystemString m_Directory;
    dynamic_array<ArchiveBlockCacheEntry*> m_Cache;
    Mutex m_CacheMutex;
    int32_t m_UseCounter;
    bool m_WebLengthSkip;
    IDecompressor* m_Decompressors[5];
    MemLabelId m_Label;
};
