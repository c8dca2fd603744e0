/*
 * Collects files into one contiguous byte stream and serialises it as an archive. AddFile appends
 * to the stream and records where each file starts; Write cuts the stream into blocks, compresses
 * them, builds the tables that describe blocks and files, and joins header, tables and blocks in
 * the order the settings ask for. Write is const and works on local arrays, so it can run again
 * after more files are added. Refused growth is caught by comparing final sizes with computed
 * ones, not at each append.
 */
#include "Tools/DataBuilder/ArchiveWriter.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Tools/DataBuilder/ArchiveBlockEncoder.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/ArchiveWriter"

namespace
{
    constexpr uint32_t kBlocksInfoHoldsNodes = 0x40;
    constexpr uint32_t kBlocksInfoAtEnd = 0x80;
    constexpr uint16_t kBlockStreamed = 0x40;

    // Most significant byte first; bits above the requested width are dropped. 0x1234 in 4 bytes
    // gives 00 00 12 34.
    void AppendArchiveBigEndian(dynamic_array<uint8_t>& out, uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(uint8_t(value >> (8 * i)));
    }

    void AppendArchiveString(dynamic_array<uint8_t>& out, const char* text)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
        // The + 1 copies the terminator, which marks the end of the string, as no length is
        // written.
        out.insert(out.end(), bytes, bytes + strlen(text) + 1);
    }

    struct ArchiveBlockRecord
    {
        uint32_t uncompressedSize;
        uint32_t storedSize;
        uint16_t flags;
    };
}

ArchiveWriter::ArchiveWriter(const Settings& settings, MemLabelId label)
    : m_Settings(settings), m_Files(label), m_Data(label), m_Label(label)
{
}

bool ArchiveWriter::AddFile(const char* path, const void* data, size_t size)
{
    if (path == nullptr || path[0] == 0 || path[0] == '/')
        return false;
    for (const FileEntry& file : m_Files)
        if (file.path.EqualsCString(path))
            return false;
    const size_t start = m_Data.size();
    // Compared by subtraction because start + size could wrap; this same check keeps start within
    // 2^63.
    if (size > (uint64_t(1) << 63) - start)
        return false;
    m_Data.resize_uninitialized(start + size);
    if (m_Data.size() != start + size)
        return false;
    if (size != 0)
        memcpy(m_Data.data() + start, data, size);
    // Recorded only once the bytes are in place. An empty file gets the offset at which the next
    // one will start.
    m_Files.push_back(FileEntry{ core::string(path), start, size });
    return true;
}

bool ArchiveWriter::Write(dynamic_array<uint8_t>& bytes) const
{
    const Settings& settings = m_Settings;
    const bool decodedWhole = settings.blockCompression != kStored && !(settings.blockCompression == kLzma && settings.streamLzmaBlocks);
    // The upper bound keeps a block's size within the 32-bit fields of its record; the whole-block
    // limit applies only when a block must be decoded in one go.
    if (settings.blockSize == 0 || settings.blockSize > 0x80000000u || settings.blockCompression > kLz4HC
        || (decodedWhole && settings.blockSize > kArchiveMaximumWholeBlockSize)
        || (settings.blocksInfoCompression != kStored && settings.blocksInfoCompression != kLz4 && settings.blocksInfoCompression != kLz4HC))
    {
        TRELM_ERROR("Archive settings refused: block size %u, block compression %u, blocks-info compression %u",
            settings.blockSize, uint32_t(settings.blockCompression), uint32_t(settings.blocksInfoCompression));
        return false;
    }

    // The blocks' stored bytes, back to back.
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    dynamic_array<ArchiveBlockRecord> blocks(kMemTempAlloc);
    // Scratch for one encoded block at a time and later for the tables, so its content must be
    // appended to stored before the next encode.
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    for (uint64_t start = 0; start < m_Data.size(); start += settings.blockSize)
    {
        // With 61289 bytes and blocks of 4096, fourteen blocks are full and the last holds 3945.
        const uint32_t size = uint32_t(std::min<uint64_t>(settings.blockSize, m_Data.size() - start));
        const uint8_t* source = m_Data.data() + start;
        ArchiveBlockRecord block = { size, size, 0 };
        // A failed encode and a result that is not strictly smaller both end in storing the source
        // bytes, with flags left at 0.
        if (settings.blockCompression != kStored && EncodeArchiveBlock(settings.blockCompression, source, size, encoded) && encoded.size() < size)
        {
            block.storedSize = uint32_t(encoded.size());
            block.flags = uint16_t(settings.blockCompression);
            if (settings.blockCompression == kLzma && settings.streamLzmaBlocks)
                block.flags |= kBlockStreamed;
            stored.insert(stored.end(), encoded.begin(), encoded.end());
        }
        else
        {
            stored.insert(stored.end(), source, source + size);
        }
        blocks.push_back(block);
    }

    dynamic_array<uint8_t> info(kMemTempAlloc);
    info.resize_zeroed(16);
    AppendArchiveBigEndian(info, blocks.size(), 4);
    for (const ArchiveBlockRecord& block : blocks)
    {
        AppendArchiveBigEndian(info, block.uncompressedSize, 4);
        AppendArchiveBigEndian(info, block.storedSize, 4);
        AppendArchiveBigEndian(info, block.flags, 2);
    }
    AppendArchiveBigEndian(info, m_Files.size(), 4);
    for (const FileEntry& file : m_Files)
    {
        AppendArchiveBigEndian(info, file.offset, 8);
        AppendArchiveBigEndian(info, file.size, 8);
        AppendArchiveBigEndian(info, 0, 4);
        AppendArchiveString(info, file.path.c_str());
    }
    // An insert the memory manager refused leaves its array short: nothing half-written goes out.
    uint64_t expectedStored = 0;
    for (const ArchiveBlockRecord& block : blocks)
        expectedStored += block.storedSize;
    // One block and one file named "a" give 16 + 4 + 10 + 4, then 8 + 8 + 4 + 1 + 1, so 56 bytes.
    uint64_t expectedInfo = 16 + 4 + 10 * uint64_t(blocks.size()) + 4;
    for (const FileEntry& file : m_Files)
        expectedInfo += 8 + 8 + 4 + file.path.size() + 1;
    if (stored.size() != expectedStored || info.size() != expectedInfo)
        return false;
    // The tables count blocks and nodes and measure themselves in 32 bits.
    if (blocks.size() > UINT32_MAX || m_Files.size() > UINT32_MAX || info.size() > UINT32_MAX)
        return false;

    uint32_t infoKind = settings.blocksInfoCompression;
    const dynamic_array<uint8_t>* infoStored = &info;
    if (infoKind != kStored && EncodeArchiveBlock(infoKind, info.data(), info.size(), encoded) && encoded.size() < info.size())
        infoStored = &encoded;
    else
        infoKind = kStored;

    // The failures above return before this, leaving the caller's content as it was.
    bytes.clear();
    AppendArchiveString(bytes, "TrelmFS");
    AppendArchiveBigEndian(bytes, 6, 4);
    AppendArchiveString(bytes, "5.x.x");
    AppendArchiveString(bytes, "2019.1.12f1");
    // The sum adds the fields still to be written, so the total can go into the header ahead of
    // the data: 30 + 20 = 50 bytes.
    const uint64_t headerSize = bytes.size() + 8 + 4 + 4 + 4;
    const uint64_t totalSize = headerSize + infoStored->size() + stored.size();
    AppendArchiveBigEndian(bytes, totalSize, 8);
    AppendArchiveBigEndian(bytes, infoStored->size(), 4);
    AppendArchiveBigEndian(bytes, info.size(), 4);
    // LZ4 tables after the header give 2 | 0x40 = 0x42; at the end of the archive, 0xC2.
    AppendArchiveBigEndian(bytes, infoKind | kBlocksInfoHoldsNodes | (settings.blocksInfoAtEnd ? kBlocksInfoAtEnd : 0), 4);
    if (!settings.blocksInfoAtEnd)
        bytes.insert(bytes.end(), infoStored->begin(), infoStored->end());
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    if (settings.blocksInfoAtEnd)
        bytes.insert(bytes.end(), infoStored->begin(), infoStored->end());
    return bytes.size() == totalSize;
}

bool ArchiveWriter::WriteToFile(const char* path) const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!Write(bytes))
        return false;
    FileAccessor file;
    uint64_t written = 0;
    // A short write counts as failure, and so does a failed Close, which runs only after a
    // complete write.
    return file.Open(path, kFileOpenWrite) && file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size() && file.Close();
}
