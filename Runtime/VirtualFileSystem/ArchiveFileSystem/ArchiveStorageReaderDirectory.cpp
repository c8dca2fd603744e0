// The archive formats' headers and tables: "TrelmFS" (current), "TrelmArchive", "TrelmRaw" and
// "TrelmWeb" (older, read for compatibility). Every count is checked against the bytes left
// before anything is reserved for it.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBigEndianReader.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileAdapter.h"

#include <cstring>

namespace
{
    constexpr uint32_t kLegacyArchiveVersion = 5;
    constexpr uint32_t kCurrentFormatInWebVersion = 6;
    // Decoded tables larger than this many times their stored bytes are taken as damaged: no
    // compressor in use comes near it on tables, and the buffer is sized from the header.
    constexpr uint64_t kBlocksInfoMaximumExpansion = 256;
    // Blocks-info buffers below this size live on the stack.
    constexpr size_t kBlocksInfoStackSize = 2000;
    // NUL of the path, offset and size.
    constexpr uint64_t kLegacyNodeRecordMinimumSize = 9;

    bool IsLegacySerializedFileExtension(const FileSystemString& path)
    {
        const size_t slash = path.rfind('/');
        const size_t name = slash == FileSystemString::npos ? 0 : slash + 1;
        const size_t dot = path.rfind('.');
        if (dot == FileSystemString::npos || dot < name)
            return true;
        const char* extension = path.c_str() + dot + 1;
        return *extension == 0 || strcmp(extension, "assets") == 0 || strcmp(extension, "sharedAssets") == 0;
    }
}

ArchiveStorageReader::InitResult ArchiveStorageReader::ReadDirectory(uint64_t start)
{
    ArchiveBigEndianReader reader(m_Accessor, m_ArchiveFileSize);
    if (!reader.Seek(start))
        return kInitShortRead;
    m_Header.signature = reader.ReadString();
    if (reader.IsShort())
        return kInitShortRead;
    const uint64_t afterSignature = reader.Position();
    if (m_Header.signature == "TrelmWeb")
    {
        const uint32_t version = reader.ReadU32();
        if (version == kCurrentFormatInWebVersion && !reader.IsShort())
            m_Header.signature = "TrelmFS";
        if (!reader.Seek(afterSignature))
            return kInitShortRead;
    }

    InitResult result;
    if (m_Header.signature == "TrelmFS")
        result = ReadCurrentHeader(reader, start);
    else if (m_Header.signature == "TrelmArchive")
        result = ReadArchiveHeader(reader, start);
    else if (m_Header.signature == "TrelmRaw" || m_Header.signature == "TrelmWeb")
        result = ReadStreamedHeader(reader, start);
    else
        return kInitFormatError;
    if (result != kInitSucceeded)
        return result;

    m_DataOffset += start;
    if (!reader.Seek(m_DataOffset))
        return kInitShortRead;
    return CheckTables();
}

ArchiveStorageReader::InitResult ArchiveStorageReader::ReadCurrentHeader(ArchiveBigEndianReader& reader, uint64_t start)
{
    m_Header.version = reader.ReadU32();
    m_Header.playerVersion = reader.ReadString();
    m_Header.engineVersion = reader.ReadString();
    m_Header.totalSize = reader.ReadU64();
    m_Header.blocksInfoStoredSize = reader.ReadU32();
    m_Header.blocksInfoUncompressedSize = reader.ReadU32();
    m_Header.flags = reader.ReadU32();
    if (reader.IsShort())
        return kInitShortRead;
    if (m_Header.version > kArchiveMaximumVersion || m_Header.blocksInfoStoredSize > m_Header.blocksInfoUncompressedSize)
        return kInitFormatError;

    // Counted from the bytes read, so a "TrelmWeb" signature (one longer) is counted right too.
    const uint64_t headerLength = reader.Position() - start + ((m_Header.flags & kArchiveHeaderLengthPadded) != 0 ? 2 : 0);
    const uint32_t storedSize = m_Header.blocksInfoStoredSize;
    const uint32_t uncompressedSize = m_Header.blocksInfoUncompressedSize;
    uint64_t blocksInfo = start + headerLength;
    if ((m_Header.flags & kArchiveBlocksInfoAtEnd) != 0)
    {
        if (m_Header.totalSize == 0 || m_Header.totalSize < storedSize)
            return kInitShortRead;
        blocksInfo = start + m_Header.totalSize - storedSize;
        m_DataOffset = headerLength;
    }
    else
    {
        m_DataOffset = headerLength + storedSize;
    }
    if (!reader.Seek(blocksInfo))
        return kInitShortRead;

    const uint32_t kind = m_Header.flags & kArchiveCompressionMask;
    // The sizes come from the header (up to 4 GiB each): bound them by the archive before
    // anything is allocated.
    const uint64_t bytesToRead = kind == kCompressionNone ? uncompressedSize : storedSize;
    if (bytesToRead > reader.Remaining())
        return kInitShortRead;
    if (kind != kCompressionNone && uint64_t(uncompressedSize) > uint64_t(storedSize) * kBlocksInfoMaximumExpansion)
        return kInitFormatError;
    IDecompressor* decompressor = nullptr;
    if (kind != kCompressionNone && (decompressor = GetDecompressor(kind)) == nullptr)
        return kInitFormatError;

    uint8_t small[kBlocksInfoStackSize];
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    if (bytesToRead < kBlocksInfoStackSize)
        stored.assign_external(small, small + bytesToRead);
    else
        stored.resize_uninitialized(size_t(bytesToRead));
    if (stored.size() != bytesToRead)
        return kInitShortRead;
    if (bytesToRead != 0 && !reader.ReadBytes(stored.data(), bytesToRead))
        return kInitShortRead;

    dynamic_array<uint8_t> decoded(kMemTempAlloc);
    dynamic_array<uint8_t>* tables = &stored;
    if (decompressor != nullptr)
    {
        decoded.resize_uninitialized(uncompressedSize);
        if (decoded.size() != uncompressedSize)
            return kInitShortRead;
        size_t consumed = stored.size();
        size_t produced = decoded.size();
        if (!decompressor->DecompressMemory(stored.data(), &consumed, decoded.data(), &produced)
            || consumed != stored.size() || produced != uncompressedSize)
            return kInitShortRead;
        tables = &decoded;
    }

    FileSystemEntry memory = MakeMemoryFileEntry(m_Label, kFileOpenRead, tables->data(), tables->size(), false);
    FileAccessor file;
    if (!file.Open(memory, kFileOpenRead))
        return kInitShortRead;
    ArchiveBigEndianReader tableReader(file, tables->size());
    return ReadBlocksInfo(tableReader);
}

ArchiveStorageReader::InitResult ArchiveStorageReader::ReadBlocksInfo(ArchiveBigEndianReader& reader)
{
    reader.ReadBytes(m_BlocksInfoHash, sizeof(m_BlocksInfoHash));
    const uint32_t blockCount = reader.ReadU32();
    if (reader.IsShort() || uint64_t(blockCount) * kArchiveBlockRecordSize > reader.Remaining())
        return kInitShortRead;
    m_Blocks.resize(blockCount);
    for (ArchiveBlock& block : m_Blocks)
    {
        block.uncompressedSize = reader.ReadU32();
        block.storedSize = reader.ReadU32();
        block.flags = reader.ReadU16();
    }
    if (reader.IsShort())
        return kInitShortRead;
    if ((m_Header.flags & kArchiveBlocksInfoHoldsNodes) == 0)
        return kInitSucceeded;
    const uint32_t nodeCount = reader.ReadU32();
    return ReadNodeRecords(reader, nodeCount);
}

ArchiveStorageReader::InitResult ArchiveStorageReader::ReadNodeRecords(ArchiveBigEndianReader& reader, uint32_t count)
{
    if (reader.IsShort() || uint64_t(count) * kArchiveNodeRecordMinimumSize > reader.Remaining())
        return kInitShortRead;
    m_Nodes.resize(count);
    for (ArchiveNode& node : m_Nodes)
    {
        node.offset = reader.ReadU64();
        node.size = reader.ReadU64();
        node.flags = reader.ReadU32();
        node.path = reader.ReadString();
        if (reader.IsShort())
            return kInitShortRead;
    }
    m_NodeTableKnown = true;
    return kInitSucceeded;
}

ArchiveStorageReader::InitResult ArchiveStorageReader::ReadArchiveHeader(ArchiveBigEndianReader& reader, uint64_t start)
{
    const uint64_t headerOffset = reader.ReadU64();
    if (reader.IsShort() || headerOffset > reader.Size() - start || !reader.Seek(start + headerOffset))
        return kInitShortRead;
    m_Header.version = reader.ReadU32();
    if (reader.IsShort())
        return kInitShortRead;
    if (m_Header.version != kLegacyArchiveVersion)
        return kInitFormatError;
    m_Header.playerVersion = reader.ReadString();
    m_Header.engineVersion = reader.ReadString();
    uint8_t ignored[16 + 4 + 4];
    reader.ReadBytes(ignored, sizeof(ignored));
    const uint32_t directory = reader.ReadU32();
    if (reader.IsShort() || !reader.Seek(start + headerOffset + directory))
        return kInitShortRead;

    const uint32_t dataOffset = reader.ReadU32();
    const uint32_t nodeCount = reader.ReadU32();
    m_Header.flags = kArchiveBlocksInfoHoldsNodes;
    m_Header.blocksInfoStoredSize = m_Header.blocksInfoUncompressedSize = dataOffset;
    m_DataOffset = dataOffset;
    const InitResult nodes = ReadNodeRecords(reader, nodeCount);
    if (nodes != kInitSucceeded)
        return nodes;

    const uint32_t blockCount = reader.ReadU32();
    if (reader.IsShort())
        return kInitShortRead;
    if (blockCount == 0)
        return kInitSucceeded;
    const uint64_t boundaries = uint64_t(blockCount) + 1;
    if (boundaries * (8 + 16) > reader.Remaining())
        return kInitShortRead;
    dynamic_array<uint64_t> uncompressed(kMemTempAlloc);
    uncompressed.resize_uninitialized(size_t(boundaries));
    for (uint64_t& boundary : uncompressed)
        boundary = reader.ReadU64();
    m_Blocks.resize(blockCount);
    uint64_t previousStored = 0;
    for (uint64_t i = 0; i < boundaries; ++i)
    {
        const uint64_t storedStart = reader.ReadU64();
        const uint32_t kind = reader.ReadU32();
        const uint32_t streamed = reader.ReadU32();
        if (i != 0)
        {
            ArchiveBlock& block = m_Blocks[i - 1];
            const uint64_t storedSize = storedStart - previousStored;
            const uint64_t uncompressedSize = uncompressed[i] - uncompressed[i - 1];
            // Boundaries run forward and each block's sizes fit its record.
            if (storedStart < previousStored || uncompressed[i] < uncompressed[i - 1] || storedSize > UINT32_MAX || uncompressedSize > UINT32_MAX)
                return kInitFormatError;
            block.storedSize = uint32_t(storedSize);
            block.uncompressedSize = uint32_t(uncompressedSize);
        }
        if (i < blockCount)
            m_Blocks[i].flags = uint16_t((kind & kArchiveBlockCompressionMask) | ((streamed & 1) != 0 ? kArchiveBlockStreamed : 0));
        previousStored = storedStart;
    }
    return reader.IsShort() ? kInitShortRead : kInitSucceeded;
}

ArchiveStorageReader::InitResult ArchiveStorageReader::ReadStreamedHeader(ArchiveBigEndianReader& reader, uint64_t start)
{
    const bool raw = m_Header.signature == "TrelmRaw";
    m_Header.version = reader.ReadU32();
    m_Header.playerVersion = reader.ReadString();
    m_Header.engineVersion = reader.ReadString();
    uint8_t ignored[20];
    if (m_Header.version >= 4)
        reader.ReadBytes(ignored, sizeof(ignored));
    reader.ReadU32();
    const uint32_t dataOffset = reader.ReadU32();
    const uint32_t ignoredCount = reader.ReadU32();
    const uint32_t pairCount = reader.ReadU32();
    if (reader.IsShort())
        return kInitShortRead;
    if (ignoredCount > pairCount)
        return kInitFormatError;
    if (uint64_t(pairCount) * 8 > reader.Remaining())
        return kInitShortRead;
    uint32_t storedSize = 0;
    uint32_t uncompressedSize = 0;
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        storedSize = reader.ReadU32();
        uncompressedSize = reader.ReadU32();
    }
    if (m_Header.version >= 2)
        reader.ReadU32();
    if (m_Header.version >= 3)
        reader.ReadU32();
    if (reader.IsShort())
        return kInitShortRead;

    m_Header.flags = 0;
    m_Header.blocksInfoStoredSize = m_Header.blocksInfoUncompressedSize = dataOffset;
    m_DataOffset = dataOffset;
    if (pairCount != 0)
    {
        ArchiveBlock block;
        block.uncompressedSize = uncompressedSize;
        block.storedSize = storedSize;
        block.flags = uint16_t(uint32_t(raw ? kCompressionNone : kCompressionLzma) | kArchiveBlockStreamed);
        // The stream carries an 8-byte length after its 5 property bytes; it is skipped on reading.
        if (!raw && block.storedSize > 8)
        {
            block.storedSize -= 8;
            m_WebLengthSkip = true;
        }
        m_Blocks.push_back(block);
    }
    if (!raw)
        return kInitSucceeded;
    if (!reader.Seek(start + dataOffset))
        return kInitShortRead;
    return ReadLegacyNodeTable(reader) ? kInitSucceeded : kInitShortRead;
}

bool ArchiveStorageReader::ReadLegacyNodeTable(ArchiveBigEndianReader& reader)
{
    const uint32_t count = reader.ReadU32();
    if (reader.IsShort() || uint64_t(count) * kLegacyNodeRecordMinimumSize > reader.Remaining())
        return false;
    ArchiveNodeVector nodes;
    nodes.resize(count);
    for (ArchiveNode& node : nodes)
    {
        node.path = reader.ReadString();
        node.offset = reader.ReadU32();
        node.size = reader.ReadU32();
        node.flags = IsLegacySerializedFileExtension(node.path) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
        if (reader.IsShort())
            return false;
    }
    m_Nodes.swap(nodes);
    m_NodeTableKnown = true;
    return true;
}

ArchiveStorageReader::InitResult ArchiveStorageReader::CheckTables() const
{
    // A truncated archive, or tables that name bytes the data does not hold, is refused here
    // instead of failing later on some read.
    uint64_t stored = m_WebLengthSkip ? 8 : 0;
    uint64_t uncompressed = 0;
    for (const ArchiveBlock& block : m_Blocks)
    {
        stored += block.storedSize;
        uncompressed += block.uncompressedSize;
        // A block claims no more than its stored bytes can decode to (a stored block is its own
        // bytes): decoding buffers are sized from these claims.
        const uint32_t kind = block.flags & kArchiveBlockCompressionMask;
        if (block.uncompressedSize > GetMaximumDecompressedSize(int32_t(kind), block.storedSize))
            return kInitFormatError;
        if (!IsReadRaw(block) && !IsStreamed(block) && block.uncompressedSize > kArchiveMaximumWholeBlockSize)
            return kInitFormatError;
    }
    if (m_DataOffset > m_ArchiveFileSize || stored > m_ArchiveFileSize - m_DataOffset)
        return kInitFormatError;
    if (!m_NodeTableKnown)
        return kInitSucceeded;
    for (const ArchiveNode& node : m_Nodes)
        if (node.offset > uncompressed || node.size > uncompressed - node.offset)
            return kInitFormatError;
    return kInitSucceeded;
}
