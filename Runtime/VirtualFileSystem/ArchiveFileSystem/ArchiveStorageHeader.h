#pragma once
// The tables of an asset archive as read from its header and blocks info. Integers in the file
// are big-endian; offsets address the uncompressed data stream unless named stored.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/VirtualFileSystem/FileSystemString.h"

#include <cstdint>
#include <vector>

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveCompressionMask = 0x3F,
    kArchiveBlocksInfoHoldsNodes = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    kArchiveHeaderLengthPadded = 0x100
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    // Decoded window by window while it is read.
    kArchiveBlockStreamed = 0x40
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 1,
    // Set by the older formats for paths whose extension is empty, "assets" or "sharedAssets".
    kArchiveNodeSerializedFile = 4
};

constexpr uint32_t kArchiveMaximumVersion = 6;
constexpr size_t kArchiveBlocksInfoHashSize = 16;
constexpr size_t kArchiveBlockRecordSize = 10;
// The largest block that is decoded whole (compressed, not streamed): it is held in memory at
// once. Streamed blocks are decoded window by window and stored ones read as they lie.
constexpr uint32_t kArchiveMaximumWholeBlockSize = 64u << 20;
// Offset, size, flags and the path's NUL.
constexpr size_t kArchiveNodeRecordMinimumSize = 21;

struct ArchiveHeader
{
    FileSystemString signature = "TrelmFS";
    uint32_t version = kArchiveMaximumVersion;
    FileSystemString playerVersion = "5.x.x";
    FileSystemString engineVersion = "2019.1.12f1";
    uint64_t totalSize = 0;
    // The older formats keep their data offset in these two.
    uint32_t blocksInfoStoredSize = 0;
    uint32_t blocksInfoUncompressedSize = 0;
    uint32_t flags = 0;
};

struct ArchiveBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t storedSize = 0;
    uint16_t flags = 0;
};

struct ArchiveNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    FileSystemString path;
};

typedef std::vector<ArchiveBlock, stl_allocator<ArchiveBlock, kMemFileId>> ArchiveBlockVector;
typedef std::vector<ArchiveNode, stl_allocator<ArchiveNode, kMemFileId>> ArchiveNodeVector;
