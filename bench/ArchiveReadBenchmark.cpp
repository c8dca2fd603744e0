// Reading a node of an LZ4 archive through the file system (archive file system, block cache,
// memory-file archive) beside decoding the same blocks with liblz4 alone: the ratio is what the
// file layer adds to the decode. Pieces of 64 KiB go through the block cache; whole reads decode
// straight into the caller's buffer. A piece read copies twice by rule: the block's stored bytes
// into the cache entry's buffer, and the piece out of the entry's decoded bytes; a whole read
// copies once, the stored bytes. The second peer, "lz4-copies", makes the same copies around
// liblz4's decode: against it the ratio is what the layer adds beyond them.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/ArchiveWriter.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    constexpr size_t kNodeSize = 4 << 20;
    const char* const kArchivePath = "mem:/bench/data.trelm3d";

    std::vector<uint8_t> MakeContents()
    {
        std::vector<uint8_t> bytes(kNodeSize);
        uint32_t state = 7;
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            state = state * 1103515245u + 12345u;
            bytes[i] = (i % 64) < 40 ? uint8_t('a' + (i / 64) % 26) : uint8_t(state >> 24);
        }
        return bytes;
    }

    // The archive in the memory file system, mounted at "/bench"; made once. The peer decodes
    // the blocks of the same bytes.
    struct MountedArchive
    {
        MountedArchive() : bytes(kMemFile)
        {
            CreateFileSystem();
            GetFileSystem()->MountHandler(&GetFileSystem()->MemoryFiles());
            const std::vector<uint8_t> contents = MakeContents();
            ArchiveWriter::Settings settings;
            settings.blockCompression = ArchiveWriter::kLz4;
            ArchiveWriter writer(settings);
            writer.AddFile("node", contents.data(), contents.size());
            writer.Write(bytes);
            FileAccessor file;
            uint64_t written = 0;
            file.Open(kArchivePath, kFileOpenWrite);
            file.Write(bytes.size(), bytes.data(), &written);
            file.Close();

            ArchiveStorageReader* reader = new ArchiveStorageReader(kMemFile);
            reader->Initialize(MakeMemoryFileEntry(kMemFile, kFileOpenRead, bytes.data(), bytes.size(), false), 0, false);
            dataOffset = reader->GetDataOffset();
            blocks = reader->GetBlocks();
            reader->CloseArchiveFile();
            SharedObject::Release(reader);

            // Mounted last: it claims the paths below the archive's own folder too.
            ArchiveFileSystem* archives = new ArchiveFileSystem(kMemFile, "/bench");
            archives->MountArchive(kArchivePath, nullptr);
            GetFileSystem()->MountHandler(archives);
        }
        dynamic_array<uint8_t> bytes;
        uint64_t dataOffset = 0;
        ArchiveBlockVector blocks;
    };

    MountedArchive& Archive()
    {
        static MountedArchive archive;
        return archive;
    }
}

static void BM_ArchiveNodeRead(benchmark::State& state)
{
    Archive();
    const size_t piece = size_t(state.range(0));
    std::vector<uint8_t> buffer(kNodeSize);
    FileAccessor file;
    file.Open("/bench/node", kFileOpenRead);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kNodeSize; at += piece)
        {
            uint64_t read = 0;
            file.ReadAt(at, piece, buffer.data() + at, &read);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kNodeSize));
}
BENCHMARK(BM_ArchiveNodeRead)->Name("ArchiveLz4Read/project")->Arg(64 << 10)->Arg(int64_t(kNodeSize));

static void BM_Lz4BlocksDecode(benchmark::State& state)
{
    const MountedArchive& archive = Archive();
    std::vector<uint8_t> buffer(kNodeSize);
    for (auto _ : state)
    {
        uint64_t stored = archive.dataOffset;
        size_t out = 0;
        for (const ArchiveBlock& block : archive.blocks)
        {
            LZ4_decompress_safe(reinterpret_cast<const char*>(archive.bytes.data() + stored), reinterpret_cast<char*>(buffer.data() + out),
                int(block.storedSize), int(block.uncompressedSize));
            stored += block.storedSize;
            out += block.uncompressedSize;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kNodeSize));
}
BENCHMARK(BM_Lz4BlocksDecode)->Name("ArchiveLz4Read/peer-lz4")->Arg(64 << 10)->Arg(int64_t(kNodeSize));

static void BM_Lz4BlocksDecodeWithCopies(benchmark::State& state)
{
    const MountedArchive& archive = Archive();
    const size_t piece = size_t(state.range(0));
    std::vector<uint8_t> buffer(kNodeSize);
    std::vector<uint8_t> stored, decoded;
    for (auto _ : state)
    {
        uint64_t storedAt = archive.dataOffset;
        size_t out = 0;
        for (const ArchiveBlock& block : archive.blocks)
        {
            stored.resize(block.storedSize);
            memcpy(stored.data(), archive.bytes.data() + storedAt, block.storedSize);
            const bool whole = piece >= block.uncompressedSize;
            decoded.resize(whole ? 0 : block.uncompressedSize);
            LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data()), reinterpret_cast<char*>(whole ? buffer.data() + out : decoded.data()),
                int(block.storedSize), int(block.uncompressedSize));
            for (size_t at = 0; !whole && at < block.uncompressedSize; at += piece)
                memcpy(buffer.data() + out + at, decoded.data() + at, std::min<size_t>(piece, block.uncompressedSize - at));
            storedAt += block.storedSize;
            out += block.uncompressedSize;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kNodeSize));
}
BENCHMARK(BM_Lz4BlocksDecodeWithCopies)->Name("ArchiveLz4Read/peer-lz4-copies")->Arg(64 << 10)->Arg(int64_t(kNodeSize));
