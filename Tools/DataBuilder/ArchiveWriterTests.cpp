// Archives the writer packs, read back through the player's archive reader: every block kind,
// the persistent manager loading from a mounted archive, concurrent readers, damage.
#include "Tools/DataBuilder/ArchiveWriter.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/ThreadsTestSupport.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/ArchiveBlockEncoder.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Text-like runs with a counter mixed in: compressible, but not trivially.
    std::string MakeContents(size_t size, uint32_t seed)
    {
        std::string bytes(size, 0);
        uint32_t state = seed;
        for (size_t i = 0; i < size; ++i)
        {
            // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on each run.
            // The state advances on letter positions too, which keeps the noise independent of the
            // 40-byte limit.
            state = state * 1103515245u + 12345u;
            // In each group of 64 bytes the first 40 repeat one letter and the other 24 are noise.
            // With seed 1 the first group uses 'b', the second 'c'.
            bytes[i] = (i % 64) < 40 ? char('a' + (i / 64 + seed) % 26) : char(state >> 24);
        }
        return bytes;
    }

    struct PackedFile
    {
        std::string path;
        std::string contents;
    };

    std::vector<PackedFile> MakeFiles()
    {
        // 61289 bytes in all, at offsets 0, 40000, 49001 and 49001. The sizes are chosen so that
        // files start inside 4096-byte blocks, one file has no bytes, and one is an exact multiple
        // of the block size but not aligned to it.
        return {
            { "globalgamemanagers", MakeContents(40000, 1) },
            { "level0", MakeContents(9001, 2) },
            { "empty", "" },
            { "Resources/sharedassets0.assets", MakeContents(4096 * 3, 3) },
        };
    }

    class ArchiveWriterTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            // The folder must exist before Pack writes into it; m_Data is its full path and also
            // the mount point the tests use.
            m_Scratch.MakeFolder("Data");
            m_Data = m_Scratch / "Data";
        }

        std::string Pack(const ArchiveWriter::Settings& settings, const std::vector<PackedFile>& files, const char* name = "data.trelm3d")
        {
            ArchiveWriter writer(settings);
            // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
            // The path is returned even after a failure, and the caller's own checks then stop the
            // test.
            for (const PackedFile& file : files)
                EXPECT_TRUE(writer.AddFile(file.path.c_str(), file.contents.data(), file.contents.size()));
            const std::string path = m_Data + "/" + name;
            EXPECT_TRUE(writer.WriteToFile(path.c_str()));
            return path;
        }

        // Whole, then in odd pieces from the start, then a few bytes around each block edge.
        void ExpectReadsBack(const std::string& path, const std::string& contents, const char* label)
        {
            // A fatal assertion here leaves only this helper; the calling test goes on with its
            // next file.
            FileAccessor file;
            ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead)) << label << " " << path;
            ASSERT_EQ(contents.size(), file.GetSize()) << label;
            std::string whole(contents.size(), 0);
            uint64_t read = 0;
            // For the empty file this asks for 0 bytes and must still succeed, with a count of 0.
            ASSERT_TRUE(file.ReadAt(0, whole.size(), whole.data(), &read)) << label;
            EXPECT_EQ(contents.size(), read) << label;
            EXPECT_TRUE(whole == contents) << label << " " << path;
            std::string pieces;
            // 1237 does not divide 4096, so the sequential reads cross block edges at changing
            // positions.
            char piece[1237];
            ASSERT_TRUE(contents.empty() || file.Seek(0, kFileSeekBegin));
            // A failed read or a count of 0 ends the loop, so a reader that stops early shows up
            // as a mismatch below and not as an endless loop.
            while (pieces.size() < contents.size() && file.Read(sizeof(piece), piece, &read) && read != 0)
                pieces.append(piece, size_t(read));
            EXPECT_TRUE(pieces == contents) << label << " " << path << " in pieces";
            // Edges are counted from the file's own start. The bound keeps all 6 bytes inside the
            // file: 9001 bytes give edges 4096 and 8192, and 12288 bytes give the same two, as
            // 12291 is past the end.
            for (size_t edge = 4096; edge + 3 < contents.size(); edge += 4096)
            {
                char bytes[6];
                ASSERT_TRUE(file.ReadAt(edge - 3, 6, bytes, &read)) << label;
                EXPECT_EQ(contents.substr(edge - 3, 6), std::string(bytes, size_t(read))) << label << " at " << edge;
            }
        }

        std::string m_Data;
    };
}

TEST_F(ArchiveWriterTests, EveryBlockKindReadsBackThroughTheArchiveReader)
{
    struct Case
    {
        const char* name;
        ArchiveWriter::Compression blocks;
        ArchiveWriter::Compression blocksInfo;
        bool streamed;
        bool atEnd;
        // The flags word of the first block: the compression kind in the low bits, plus 0x40 when
        // streamed, so streamed LZMA is 1 | 0x40 = 0x41.
        uint16_t expectedFlags;
    };
    const Case cases[] = {
        { "stored", ArchiveWriter::kStored, ArchiveWriter::kStored, false, false, 0 },
        { "LZ4", ArchiveWriter::kLz4, ArchiveWriter::kLz4, false, false, 2 },
        { "LZ4HC, tables at the end", ArchiveWriter::kLz4HC, ArchiveWriter::kLz4HC, false, true, 3 },
        { "LZMA", ArchiveWriter::kLzma, ArchiveWriter::kLz4, false, false, 1 },
        { "LZMA streamed", ArchiveWriter::kLzma, ArchiveWriter::kStored, true, true, 0x41 },
    };
    const std::vector<PackedFile> files = MakeFiles();
    for (const Case& test : cases)
    {
        ArchiveWriter::Settings settings;
        settings.blockCompression = test.blocks;
        settings.blocksInfoCompression = test.blocksInfo;
        // Far below the default, so that the small test files span many blocks and reads have
        // edges to cross.
        settings.blockSize = 4096;
        settings.streamLzmaBlocks = test.streamed;
        settings.blocksInfoAtEnd = test.atEnd;
        // The same name is packed over in each case, so the reader and the mount of one case are
        // finished with before the next begins.
        const std::string archivePath = Pack(settings, files, "packed.trelm3d");

        // This first pass looks at the tables directly; the second goes through the mounted file
        // system as a player would.
        ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        ASSERT_EQ(ArchiveStorageReader::kInitSucceeded, reader->Initialize(FileSystemEntry(archivePath.c_str()), 0, true)) << test.name;
        ASSERT_EQ(files.size(), reader->GetNodes().size());
        // 61289 bytes are 14 blocks of 4096 and one of 3945. The empty file adds a node but no
        // block.
        EXPECT_EQ(15u, reader->GetBlocks().size()) << test.name;
        // The first block lies wholly in the first file, whose letter runs compress, so the
        // fallback to storing does not hide the requested kind.
        EXPECT_EQ(test.expectedFlags, reader->GetBlocks()[0].flags) << test.name;
        // Checks both directions: a compressed block must have shrunk, and a stored one must not
        // be smaller than its 4096 bytes.
        EXPECT_EQ(test.blocks != ArchiveWriter::kStored, reader->GetBlocks()[0].storedSize < 4096) << test.name;
        reader->CloseArchiveFile();
        SharedObject::Release(reader);

        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        ASSERT_TRUE(archives.MountArchive(archivePath.c_str(), nullptr)) << test.name;
        ASSERT_TRUE(GetFileSystem()->MountHandler(&archives));
        for (const PackedFile& file : files)
            ExpectReadsBack(m_Data + "/" + file.path, file.contents, test.name);
        // The handler is a local passed by address, so it is unmounted before it goes out of scope
        // at the end of each case.
        EXPECT_TRUE(GetFileSystem()->UnmountHandler(&archives));
    }
}

TEST_F(ArchiveWriterTests, BadPathsAndSettingsAreRefused)
{
    ArchiveWriter::Settings settings;
    ArchiveWriter writer(settings);
    EXPECT_TRUE(writer.AddFile("a", "1", 1));
    EXPECT_FALSE(writer.AddFile("a", "2", 1)) << "duplicate";
    EXPECT_FALSE(writer.AddFile("", "2", 1));
    EXPECT_FALSE(writer.AddFile("/abs", "2", 1));
    // Refused calls must leave no entry behind: only the first "a" counts.
    EXPECT_EQ(1u, writer.GetFileCount());
    // LZMA is a valid kind for blocks but not for the tables. A second writer is needed because
    // the constructor copies the settings, so this change does not reach the first one.
    settings.blocksInfoCompression = ArchiveWriter::kLzma;
    ArchiveWriter refused(settings);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    TestLogCapture log;
    EXPECT_FALSE(refused.Write(bytes));
    // Counted before the loop below, whose refused cases go through the same error line.
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Archive settings refused"));

    // Blocks decoded whole are bounded by what the player accepts; streamed and stored ones not.
    struct BlockCase
    {
        ArchiveWriter::Compression compression;
        bool streamed;
        bool written;
    };
    for (const BlockCase& test : { BlockCase{ ArchiveWriter::kLz4, false, false }, BlockCase{ ArchiveWriter::kLzma, false, false },
             BlockCase{ ArchiveWriter::kLzma, true, true }, BlockCase{ ArchiveWriter::kStored, false, true } })
    {
        ArchiveWriter::Settings large;
        // One byte past the limit, so the outcome depends only on whether the kind and the
        // streamed flag mean decoding in one go.
        large.blockSize = kArchiveMaximumWholeBlockSize + 1;
        large.blockCompression = test.compression;
        large.streamLzmaBlocks = test.streamed;
        ArchiveWriter big(large);
        // A single byte of data is enough: the settings are checked before any block is cut, and
        // the accepted cases stay cheap despite the huge block size.
        EXPECT_TRUE(big.AddFile("a", "1", 1));
        EXPECT_EQ(test.written, big.Write(bytes)) << int(test.compression) << " streamed " << test.streamed;
    }
}

// Mounted at the data folder, the archive's "globalgamemanagers" shadows the loose file of the
// same name, and the persistent manager loads the managers from it.
TEST_F(ArchiveWriterTests, ThePersistentManagerLoadsGlobalGameManagersFromTheMountedArchive)
{
    auto managersWithTimeScale = [&](float scale) {
        TimeManager* time = CreateObjectFromCode<TimeManager>();
        time->SetTimeScale(scale);
        SerializedFileWriter writer(m_Data.c_str());
        // The writer hands out 1 for the first object, the local ID used to look the object up
        // after loading.
        EXPECT_EQ(1, writer.AddObject(*time));
        dynamic_array<uint8_t> bytes(kMemSerialization);
        EXPECT_TRUE(writer.Write(bytes));
        // Destroyed once serialised, so the objects checked later are not the ones made here.
        Object::DestroyObject(time);
        return std::string(bytes.begin(), bytes.end());
    };
    // Three different scales tell the sources apart: 0.5 for the loose file that must be shadowed,
    // 0.25 for the one found only in the folder, 1.5 for the archive's copy.
    m_Scratch.Write("Data/globalgamemanagers", managersWithTimeScale(0.5f));
    m_Scratch.Write("Data/level0", managersWithTimeScale(0.25f));
    ArchiveWriter::Settings settings;
    // Small blocks make it likelier that loading one serialized file needs more than one block.
    settings.blockSize = 512;
    const std::string archive = Pack(settings, { { "globalgamemanagers", managersWithTimeScale(1.5f) } });
    {
        ConsoleCapture console;
        ASSERT_TRUE(GetFileSystem()->MountPlayerDataArchive(m_Data.c_str(), archive.c_str()));
    }

    CreateAsyncReadManager();
    // The file names passed to the manager below are relative, so the data folder becomes the
    // current directory, and the old one is kept to be put back.
    const core::string previous = GetCurrentDirectory();
    SetCurrentDirectory(m_Data.c_str());
    PathNamePersistentManager* manager = new PathNamePersistentManager();
    SetPersistentManager(manager);
    for (const char* file : { "globalgamemanagers", "level0" })
    {
        EXPECT_EQ(0, manager->LoadFileCompletely(file)) << file;
        // Comes before the lookup, which needs the loaded objects integrated to turn an instance
        // ID into a pointer.
        manager->IntegrateAllQueuedObjects();
        TimeManager* time = dynamic_cast<TimeManager*>(Object::IDToPointer(manager->GetInstanceIDFromPathAndLocalID(file, 1)));
        ASSERT_NE(nullptr, time) << file;
        // 0.5 for "globalgamemanagers" would mean the loose file was read in spite of the mount.
        EXPECT_EQ(std::string(file) == "level0" ? 0.25f : 1.5f, time->GetTimeScale()) << file << ": the archive's copy wins, the folder fills in";
        // Removed in each round, so the second file's object does not meet the first one's.
        Object::DestroyObject(time);
    }
    // The global pointer is cleared before the delete, so nothing can reach the freed manager
    // through it; the read manager goes last, after its user.
    SetPersistentManager(nullptr);
    delete manager;
    SetCurrentDirectory(previous.c_str());
    DestroyAsyncReadManager();
}

// Four threads read the same nodes at once through their own files: the cache entries, the
// busy flags of streamed LZMA windows and the shared archive file handle are all in play.
TEST_F(ArchiveWriterTests, FourConcurrentReadersSeeTheSameBytes)
{
    for (ArchiveWriter::Compression kind : { ArchiveWriter::kLz4, ArchiveWriter::kLzma })
    {
        ArchiveWriter::Settings settings;
        settings.blockCompression = kind;
        settings.blockSize = 4096;
        // The writer applies this to LZMA only, so the LZ4 round still gets plain blocks and one
        // setting serves both kinds.
        settings.streamLzmaBlocks = true;
        const std::vector<PackedFile> files = MakeFiles();
        const std::string archivePath = Pack(settings, files, kind == ArchiveWriter::kLz4 ? "lz4.trelm3d" : "lzma.trelm3d");
        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        ASSERT_TRUE(archives.MountArchive(archivePath.c_str(), nullptr));
        ASSERT_TRUE(GetFileSystem()->MountHandler(&archives));
        // The threads only count; the test assertion is made on the main thread after they have
        // been joined.
        std::atomic<int> mismatches{0};
        std::atomic<int> finished{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
        {
            // t is captured by value because the loop variable changes while the thread runs. The
            // rest is by reference, which holds because the threads are joined before those locals
            // end.
            readers.emplace_back([&, t] {
                for (int round = 0; round < 8; ++round)
                {
                    // Thread 0 starts at file 0, thread 1 at file 1 and so on. With four files and
                    // eight rounds, each thread reads each file twice.
                    const PackedFile& file = files[size_t(t + round) % files.size()];
                    FileAccessor accessor;
                    if (!accessor.Open((m_Data + "/" + file.path).c_str(), kFileOpenRead))
                    {
                        // A failed open counts and moves on to the next round, so the thread still
                        // reaches its finished count and the wait below does not time out over it.
                        ++mismatches;
                        continue;
                    }
                    // Pieces of different sizes per thread, so windows are shared and passed over.
                    const size_t pieceSize = size_t(1000 + 777 * t);
                    // The pieces are 1000, 1777, 2554 and 3331 bytes, all shorter than a 4096-byte
                    // block, so a full block takes several reads.
                    std::string read;
                    std::string piece(pieceSize, 0);
                    uint64_t count = 0;
                    while (read.size() < file.contents.size() && accessor.Read(pieceSize, piece.data(), &count) && count != 0)
                        read.append(piece.data(), size_t(count));
                    // One comparison covers wrong bytes, short reads and failed reads, as the loop
                    // above stops at the first failure.
                    if (read != file.contents)
                        ++mismatches;
                }
                ++finished;
            });
        }
        // A reader that deadlocks fails the run instead of hanging it.
        if (!WaitUntil([&] { return finished.load() == 4; }, std::chrono::seconds(120)))
        {
            // Returning normally is no way out here: joining a stuck thread would block, and
            // destroying a joinable std::thread ends the process without this message.
            fprintf(stderr, "FourConcurrentReadersSeeTheSameBytes: readers hang\n");
            abort();
        }
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(0, mismatches.load()) << kind;
        EXPECT_TRUE(GetFileSystem()->UnmountHandler(&archives));
    }
}

// A damaged block fails the read that needs it (and the next one again, never a stale decode);
// damaged tables fail the mount.
TEST_F(ArchiveWriterTests, CorruptArchivesAreRefusedAndCorruptBlocksFailTheirReads)
{
    ArchiveWriter::Settings settings;
    settings.blockCompression = ArchiveWriter::kLz4;
    settings.blockSize = 4096;
    const std::vector<PackedFile> files = MakeFiles();
    const std::string path = Pack(settings, files);
    const std::string bytes = m_Scratch.Read("Data/data.trelm3d");

    ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    ASSERT_EQ(ArchiveStorageReader::kInitSucceeded, reader->Initialize(FileSystemEntry(path.c_str()), 0, true));
    const uint64_t dataOffset = reader->GetDataOffset();
    // The tables lie directly before the data because blocksInfoAtEnd is off, so stepping back by
    // their stored size finds their first byte, which is also where the header ends.
    const uint64_t tablesOffset = dataOffset - reader->GetHeader().blocksInfoStoredSize;
    const uint32_t firstBlockSize = reader->GetBlocks()[0].storedSize;
    reader->CloseArchiveFile();
    SharedObject::Release(reader);

    // The blocks info (LZ4) follows the header, whose last fields are its two sizes and the flags.
    struct Damage
    {
        const char* name;
        size_t at;
        char value;
    };
    // Header fields are big-endian, so the offsets 1, 5 and 9 before the tables are the low bytes
    // of the flags, the uncompressed size and the stored size. 0x47 keeps the 0x40 bit but names
    // kind 7, past the last known kind, 3.
    const Damage damages[] = {
        { "the tables' first LZ4 token", size_t(tablesOffset), char(0xFF) },
        { "the tables' uncompressed size", size_t(tablesOffset - 5), char(bytes[size_t(tablesOffset - 5)] + 1) },
        { "the tables' stored size", size_t(tablesOffset - 9), char(bytes[size_t(tablesOffset - 9)] - 1) },
        { "the tables' compression kind", size_t(tablesOffset - 1), char(0x47) },
    };
    for (const Damage& damage : damages)
    {
        // Each case starts from the intact bytes, so a refusal comes from that one changed byte.
        std::string damaged = bytes;
        damaged[damage.at] = damage.value;
        m_Scratch.Write("Data/tables.trelm3d", damaged);
        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        TestLogCapture log;
        EXPECT_FALSE(archives.MountArchive((m_Data + "/tables.trelm3d").c_str(), nullptr)) << damage.name;
    }
    // With the tables in front, the missing byte belongs to the last block. Header and tables are
    // intact, but the header's total size no longer matches the file.
    std::string truncated = bytes.substr(0, bytes.size() - 1);
    m_Scratch.Write("Data/truncated.trelm3d", truncated);
    {
        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        TestLogCapture log;
        EXPECT_FALSE(archives.MountArchive((m_Data + "/truncated.trelm3d").c_str(), nullptr));
        // Exactly one message, so the refusal is reported once and not again by each layer.
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("Unable to read header from archive file: " + m_Data + "/truncated.trelm3d"));
    }

    std::string damagedBlock = bytes;
    // Stays within the stored bytes of block 0. Starting at 0 also hits the first LZ4 token, and
    // the tables remain whole, so the mount below succeeds.
    for (uint32_t i = 0; i < firstBlockSize; i += 7)
        damagedBlock[size_t(dataOffset + i)] = char(0xFF);
    m_Scratch.Write("Data/block.trelm3d", damagedBlock);
    ArchiveFileSystem archives(kMemFile, m_Data.c_str());
    ASSERT_TRUE(archives.MountArchive((m_Data + "/block.trelm3d").c_str(), nullptr));
    FileSystemEntry entry;
    // The entry names its handler directly, so this archive can be read without being mounted in
    // the global file system.
    entry.SetUnconverted((m_Data + "/globalgamemanagers").c_str(), &archives);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenRead));
    char piece[100];
    uint64_t read = 0;
    // Bytes 10 to 109 lie in block 0. The request covers only part of the block, unlike the
    // whole-block read further down.
    EXPECT_FALSE(file.ReadAt(10, sizeof(piece), piece, &read));
    EXPECT_FALSE(file.ReadAt(10, sizeof(piece), piece, &read)) << "decoded again, failing again";
    // Exactly block 0, from its first byte to its last.
    std::string whole(4096, 0);
    EXPECT_FALSE(file.ReadAt(0, whole.size(), whole.data(), &read)) << "a whole-block read decodes into the caller's buffer";
    // Bytes 5000 to 5099 lie in block 1, which spans 4096 to 8191, so the damage must not reach
    // them, even after three failed reads on the same file.
    ASSERT_TRUE(file.ReadAt(5000, sizeof(piece), piece, &read)) << "the other blocks are fine";
    EXPECT_EQ(files[0].contents.substr(5000, sizeof(piece)), std::string(piece, size_t(read)));
}

namespace
{
    // Four bytes, most significant first: 3 becomes 00 00 00 03.
    void PutBig(std::string& out, uint32_t value)
    {
        for (int i = 3; i >= 0; --i)
            out += char(uint8_t(value >> (8 * i)));
    }

    // A "TrelmWeb" version 3 archive: one streamed LZMA block (properties, the 8-byte length
    // field it skips, the raw stream) that decodes to decodedSize bytes.
    std::string MakeWebArchive(const dynamic_array<uint8_t>& encoded, uint32_t decodedSize)
    {
        // The encoder puts its 5 property bytes directly before the raw stream, so the length
        // field has to be spliced in between.
        std::string stream(encoded.begin(), encoded.begin() + 5);
        // The filler is no plausible length, so a reader that used the field, or failed to skip
        // it, would not decode the data correctly.
        stream += std::string(8, '\xEE');
        stream.append(encoded.begin() + 5, encoded.end());
        // The length 9 takes in the literal's terminator, which ends the signature in the file.
        std::string header("TrelmWeb", 9);
        PutBig(header, 3);
        // The literal is split after \0 because a digit following it would be read as part of an
        // octal escape. The length is explicit, as the text holds zero bytes: 6 + 12 = 18.
        header += std::string("5.x.x\0" "2019.1.12f1\0", 18);
        PutBig(header, 0);
        // The size is itself a header field, so it is worked out before the rest is written: 35
        // bytes so far plus 28 gives 63.
        const uint32_t headerSize = uint32_t(header.size()) + 4 + 4 + 4 + 8 + 4 + 4;
        // Seven 4-byte values make up those 28 bytes. The stream size and the decoded size are the
        // pair counted as 8 above.
        for (uint32_t value : { headerSize, 1u, 1u, uint32_t(stream.size()), decodedSize, uint32_t(headerSize + stream.size()), 0u })
            PutBig(header, value);
        // Catches a field added in one place but not in the other, which would shift the start of
        // the stream.
        EXPECT_EQ(headerSize, header.size());
        return header + stream;
    }
}

// "TrelmWeb" before version 6: one LZMA stream with an 8-byte length field after its property
// bytes, and a node table at the start of the decoded data that the reader learns while reading,
// also when the first read holds only part of it.
TEST_F(ArchiveWriterTests, AnOlderWebStreamDecodesPastItsLengthFieldAndYieldsItsNodeTable)
{
    const std::string contents = MakeContents(3000, 6);
    std::string table;
    PutBig(table, 1);
    table += "level0";
    table += '\0';
    // The count takes 4 bytes, "level0" with its terminator 7, offset and size 8. That is 19,
    // which is also where the contents start in the decoded data.
    const uint32_t tableSize = 4 + 7 + 8;
    PutBig(table, tableSize);
    PutBig(table, uint32_t(contents.size()));
    const std::string data = table + contents;
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    ASSERT_TRUE(EncodeArchiveBlock(ArchiveWriter::kLzma, reinterpret_cast<const uint8_t*>(data.data()), data.size(), encoded));
    m_Scratch.Write("Data/web.trelm3d", MakeWebArchive(encoded, uint32_t(data.size())));
    ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    ASSERT_EQ(ArchiveStorageReader::kInitSucceeded, reader->Initialize(FileSystemEntry((m_Data + "/web.trelm3d").c_str()), 0, true));
    // Initialising alone finds no nodes, since the table is inside the compressed stream.
    EXPECT_TRUE(reader->GetNodes().empty());
    std::string read(data.size(), 0);
    uint64_t count = 0;
    // 10 bytes reach through the count and the six letters of the name, but stop before its
    // terminator.
    ASSERT_TRUE(reader->ReadAt(0, 10, read.data(), &count));
    EXPECT_EQ(10u, count);
    EXPECT_TRUE(reader->GetNodes().empty()) << "only part of the table so far";
    // Continues exactly where the first read ended, so the table has to be completed from two
    // separate reads.
    ASSERT_TRUE(reader->ReadAt(10, data.size() - 10, read.data() + 10, &count));
    EXPECT_EQ(data.size() - 10, count);
    EXPECT_TRUE(read == data);
    ASSERT_EQ(1u, reader->GetNodes().size());
    EXPECT_EQ("level0", reader->GetNodes()[0].path);
    // Offsets in the table count from the start of the decoded data, table included, hence 19 and
    // not 0.
    EXPECT_EQ(tableSize, reader->GetNodes()[0].offset);
    EXPECT_EQ(4u, reader->GetNodes()[0].flags);
    reader->CloseArchiveFile();
    SharedObject::Release(reader);
}

// Properties that name a 1 GiB dictionary for a 64 KiB block: the reader's stream context takes
// no more than the block, and the block reads back whole.
TEST_F(ArchiveWriterTests, AStreamedLzmaBlockTakesNoMoreDictionaryThanItsBlock)
{
    const std::string data = MakeContents(64u << 10, 9);
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    ASSERT_TRUE(EncodeArchiveBlock(ArchiveWriter::kLzma, reinterpret_cast<const uint8_t*>(data.data()), data.size(), encoded));
    // Bytes 1 to 4 of the LZMA properties are the dictionary size in little-endian order, so 2^30
    // becomes 00 00 00 40. Raising it leaves the stream decodable, as the encoder worked with a
    // smaller dictionary and its matches reach back no further.
    for (int i = 0; i < 4; ++i)
        encoded[1 + size_t(i)] = uint8_t((1u << 30) >> (8 * i));
    m_Scratch.Write("Data/web.trelm3d", MakeWebArchive(encoded, uint32_t(data.size())));

    BaseAllocator* file = GetMemoryManager().GetAllocator(kMemFile);
    // Taken before the reader exists, so the later difference includes the reader itself, which is
    // allocated under the same label.
    const size_t before = file->GetAllocatedMemorySize();
    ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    ASSERT_EQ(ArchiveStorageReader::kInitSucceeded, reader->Initialize(FileSystemEntry((m_Data + "/web.trelm3d").c_str()), 0, true));
    std::string read(data.size(), 0);
    uint64_t count = 0;
    // The first read stops inside the block and the second goes on from there, so the decoder's
    // state has to carry over between them.
    ASSERT_TRUE(reader->ReadAt(0, 1000, read.data(), &count));
    ASSERT_TRUE(reader->ReadAt(1000, data.size() - 1000, read.data() + 1000, &count));
    EXPECT_TRUE(read == data);
    // The reader, its tables, the block's windows and the stream context with its dictionary.
    EXPECT_LT(file->GetAllocatedMemorySize() - before, size_t(1) << 20);
    // Closed only after the measurement, while what the reads allocated is still held. A 1 GiB
    // dictionary would exceed the 1 MiB limit about a thousand times over.
    reader->CloseArchiveFile();
    SharedObject::Release(reader);
}

// A streamed flag on an LZ4 block, which has no window-by-window decoder, decodes it whole.
TEST_F(ArchiveWriterTests, AStreamedLz4BlockDecodesWhole)
{
    ArchiveWriter::Settings settings;
    settings.blockCompression = ArchiveWriter::kLz4;
    // Stored tables let the flags be changed in place; compressed ones would have to be decoded
    // and encoded again.
    settings.blocksInfoCompression = ArchiveWriter::kStored;
    settings.blockSize = 4096;
    const std::vector<PackedFile> files = MakeFiles();
    Pack(settings, files);
    std::string bytes = m_Scratch.Read("Data/data.trelm3d");
    // The stored tables follow the header: 16 bytes, the block count, then each record's flags
    // at its bytes 8 and 9.
    const size_t header = 8 + 4 + 6 + 12 + 20;
    // The first record's low flags byte is at 50 + 16 + 4 + 9 = 79 and the next at 89. The flags
    // are big-endian, so byte 9 holds the kind, and LZ4's 2 becomes 0x42. The writer does not
    // produce this pairing, as it sets the bit for LZMA only.
    for (size_t block = 0; block < 15; ++block)
        bytes[header + 16 + 4 + 10 * block + 9] |= 0x40;
    // Written under a new name, so the archive that gets mounted is the changed copy and not the
    // one Pack made.
    m_Scratch.Write("Data/streamed.trelm3d", bytes);
    ArchiveFileSystem archives(kMemFile, m_Data.c_str());
    ASSERT_TRUE(archives.MountArchive((m_Data + "/streamed.trelm3d").c_str(), nullptr));
    ASSERT_TRUE(GetFileSystem()->MountHandler(&archives));
    for (const PackedFile& file : files)
        ExpectReadsBack(m_Data + "/" + file.path, file.contents, "streamed LZ4");
    EXPECT_TRUE(GetFileSystem()->UnmountHandler(&archives));
}
