// libFuzzer target: an asset archive from outside data (any of the four signatures), its tables
// and every node read back in pieces and whole blocks. An archive that mounts must name only
// bytes its data holds. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileAdapter.h"

#include <algorithm>
#include <vector>

namespace
{
    constexpr uint64_t kBytesReadPerNode = 1u << 20;

    void Check(bool condition)
    {
        if (!condition)
            __builtin_trap();
    }

    ArchiveStorageReader* Open(std::vector<uint8_t>& bytes)
    {
        ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        const FileSystemEntry entry = MakeMemoryFileEntry(kMemFile, kFileOpenRead, bytes.data(), bytes.size(), false);
        if (reader->Initialize(entry, 0, false) != ArchiveStorageReader::kInitSucceeded)
            SharedObject::Release(reader);
        return reader;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ArchiveStorageReader* reader = Open(bytes);
    if (reader == nullptr)
        return 0;
    const uint64_t total = reader->GetUncompressedDataSize();
    for (const ArchiveNode& node : reader->GetNodes())
        Check(node.offset <= total && node.size <= total - node.offset);

    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(total, kBytesReadPerNode)) + 1);
    for (const ArchiveNode& node : reader->GetNodes())
    {
        const uint64_t end = node.offset + std::min(node.size, kBytesReadPerNode);
        for (uint64_t at = node.offset; at < end;)
        {
            const uint64_t piece = std::min<uint64_t>(end - at, 1 + (at * 7919) % 5000);
            uint64_t read = 0;
            if (!reader->ReadAt(at, piece, buffer.data(), &read))
                break;
            Check(read <= piece);
            if (read == 0)
                break;
            at += read;
        }
    }
    // Whole blocks decode straight into the caller's buffer.
    uint64_t start = 0;
    for (const ArchiveBlock& block : reader->GetBlocks())
    {
        if (block.uncompressedSize <= buffer.size())
        {
            uint64_t read = 0;
            if (reader->ReadAt(start, block.uncompressedSize, buffer.data(), &read))
                Check(read <= block.uncompressedSize);
        }
        start += block.uncompressedSize;
    }
    reader->CloseArchiveFile();
    SharedObject::Release(reader);
    return 0;
}
