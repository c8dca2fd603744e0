#pragma once
// ArchiveWriter: packs files into one "TrelmFS" archive (format version 6) the player mounts at
// its data folder. The files lie back to back in one data stream cut into blocks of a fixed
// size; each block is stored, LZ4 (plain or high-compression) or LZMA compressed, and a block
// that does not shrink is stored. The blocks info (block and node tables) follows the header,
// or lies at the end of the archive, stored or LZ4 compressed. One thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ArchiveWriter
{
public:
    // Values of the archive's compression kinds.
    enum Compression : uint32_t { kStored = 0, kLzma = 1, kLz4 = 2, kLz4HC = 3 };

    struct Settings
    {
        Compression blockCompression = kLz4HC;
        // Stored or an LZ4 kind.
        Compression blocksInfoCompression = kLz4;
        // Uncompressed bytes per block (the last one may be shorter); 1 to 2^31, and at most
        // 64 MiB for blocks the player decodes whole (LZ4 kinds, LZMA not streamed).
        uint32_t blockSize = 128 * 1024;
        // LZMA blocks marked streamed: the player then decodes them window by window.
        bool streamLzmaBlocks = false;
        bool blocksInfoAtEnd = false;
    };

    explicit ArchiveWriter(const Settings& settings, MemLabelId label = kMemSerialization);
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // A copy of size bytes under path (relative to the data folder, "/" separated). False for
    // an empty, absolute or duplicate path, and when the data would pass 2^63 bytes.
    bool AddFile(const char* path, const void* data, size_t size);
    size_t GetFileCount() const { return m_Files.size(); }

    // The whole archive into bytes (replacing their content); false for bad settings (logged)
    // or when memory was refused.
    bool Write(dynamic_array<uint8_t>& bytes) const;
    // Write, then the bytes to path through the virtual file system; false when either fails.
    bool WriteToFile(const char* path) const;

private:
    struct FileEntry
    {
        core::string path;
        uint64_t offset;
        uint64_t size;
    };

    Settings m_Settings;
    dynamic_array<FileEntry> m_Files;
    dynamic_array<uint8_t> m_Data;
    MemLabelId m_Label;
};
