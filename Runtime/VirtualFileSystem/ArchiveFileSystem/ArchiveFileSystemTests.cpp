// Archives laid out byte by byte here (the project's writer is a tool above this library and is
// tested against this reader in Tools/DataBuilder): stored blocks, every header form, damage.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    // Builds binary fields most significant byte first. Each call appends to data and returns the
    // same object, so a record can be written as one chain in the order it lies in the file.
    struct Bytes
    {
        std::string data;
        Bytes& U16(uint32_t v) { return Big(v, 2); }
        Bytes& U32(uint64_t v) { return Big(v, 4); }
        Bytes& U64(uint64_t v) { return Big(v, 8); }
        // Str ends the text with a zero byte and Raw does not, so a string field takes its length
        // plus one: "5.x.x" adds 6 bytes. The size sums in the tests below count that byte.
        Bytes& Str(const std::string& text) { data += text; data += '\0'; return *this; }
        Bytes& Raw(const std::string& text) { data += text; return *this; }
        Bytes& Big(uint64_t v, int count)
        {
            // Counts the shift down from the top byte, whatever the host byte order: v = 0x1234
            // with count 2 appends 0x12, then 0x34. Bits above count bytes are dropped.
            for (int i = count - 1; i >= 0; --i)
                data += char(uint8_t(v >> (8 * i)));
            return *this;
        }
    };

    // One node table record. offset counts from the start of the uncompressed data of all blocks
    // joined together, not from a block or from the file, so a node can span blocks. Flag 1 marks
    // a directory.
    struct TestNode
    {
        uint64_t offset;
        uint64_t size;
        uint32_t flags;
        std::string path;
    };

    // A "TrelmFS" layout with stored blocks and a stored blocks info that follows the header.
    struct CurrentArchive
    {
        std::string signature = "TrelmFS";
        uint32_t version = 6;
        // The bytes of each block as they lie in the file. Build joins them in this order, and
        // node offsets run across the joined data.
        std::vector<std::string> blocks;
        // Per block; stored when missing.
        std::vector<uint16_t> blockFlags;
        // Per block, the uncompressed size claimed; the stored size when missing.
        std::vector<uint32_t> blockSizes;
        std::vector<TestNode> nodes;
        // Bits that Build acts on: 0x80 puts the blocks info after the data, 0x100 adds two zero
        // bytes after the header. The low bits name how the blocks info is compressed; Build still
        // writes it uncompressed, so setting them only changes the claim.
        uint32_t flags = 0x40;
        // Applied to the header fields before they are written.
        uint64_t totalSizeOverride = ~0ull;
        // All bits set means no override, so that one value cannot be forced into the header; the
        // huge-size cases use 0xFFFFFFF0 instead. Zero is a real override.
        uint32_t storedSizeOverride = ~0u;
        uint32_t uncompressedSizeOverride = ~0u;

        std::string Build() const
        {
            // Blocks info: 16 filler bytes, the block count, 10 bytes per block, the node count,
            // then the nodes. For the small archive that is 16 + 4 + 20 + 4 + 76 = 120 bytes.
            Bytes info;
            info.Raw(std::string(16, '\x5A')).U32(blocks.size());
            std::string data;
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                // The claimed uncompressed size comes first, then the true stored size. Build does
                // not compare the two, which lets a test claim a size that the bytes cannot
                // produce.
                info.U32(i < blockSizes.size() ? blockSizes[i] : blocks[i].size()).U32(blocks[i].size()).U16(i < blockFlags.size() ? blockFlags[i] : 0);
                data += blocks[i];
            }
            info.U32(nodes.size());
            for (const TestNode& node : nodes)
                info.U64(node.offset).U64(node.size).U32(node.flags).Str(node.path);
            Bytes header;
            header.Str(signature).U32(version).Str("5.x.x").Str("2019.1.12f1");
            // 20 is the length of the four fields still to be added: 8 for the total and 4 each
            // for the stored size, the uncompressed size and the flags. The small archive comes to
            // 30 + 20 + 120 + 16 = 186 bytes.
            const uint64_t total = header.data.size() + 20 + info.data.size() + data.size();
            header.U64(totalSizeOverride != ~0ull ? totalSizeOverride : total)
                .U32(storedSizeOverride != ~0u ? storedSizeOverride : info.data.size())
                .U32(uncompressedSizeOverride != ~0u ? uncompressedSizeOverride : info.data.size())
                .U32(flags);
            if ((flags & 0x100) != 0)
                header.Raw(std::string(2, '\0'));
            // The header keeps the same fields in both layouts. This flag alone tells a reader
            // whether the info or the block data comes straight after it.
            if ((flags & 0x80) != 0)
                return header.data + data + info.data;
            return header.data + info.data + data;
        }
    };

    // 16 bytes in two blocks: "dir" (a directory), "dir/one" across both blocks, "two" at the end.
    CurrentArchive MakeSmallArchive()
    {
        CurrentArchive archive;
        archive.blocks = { "0123456789", "abcdef" };
        // "dir/one" takes bytes 0 to 11, which is the whole first block plus "ab" of the second.
        // "two" takes bytes 12 to 15, "cdef", and ends exactly where the data ends; several
        // end-of-data checks rely on that.
        archive.nodes = { { 0, 0, 1, "dir" }, { 0, 12, 0, "dir/one" }, { 12, 4, 0, "two" } };
        return archive;
    }

    // Gives each test a "Data" folder inside the scratch folder, used both as the place for
    // archive files and as the mount point.
    class ArchiveFileSystemTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            m_Scratch.MakeFolder("Data");
            m_Data = m_Scratch / "Data";
        }

        std::string Write(const std::string& name, const std::string& bytes)
        {
            m_Scratch.Write("Data/" + name, bytes);
            return m_Data + "/" + name;
        }

        // Ties the path to the given archive handler directly, so a test can name a node by its
        // full path under the mount point or by its bare key.
        FileSystemEntry Entry(ArchiveFileSystem& archives, const std::string& path)
        {
            FileSystemEntry entry;
            entry.SetUnconverted(path.c_str(), &archives);
            return entry;
        }

        // Returns a marker text on failure, so a test compares one string for success and failure
        // alike. The size is cut to the node's size but not reduced by the offset; the result is
        // then trimmed to the count that was really read.
        std::string Read(ArchiveFileSystem& archives, const std::string& path, uint64_t offset = 0, uint64_t size = ~0ull)
        {
            FileAccessor file;
            if (!file.Open(Entry(archives, path), kFileOpenRead))
                return "<not opened>";
            std::string bytes(size_t(std::min<uint64_t>(size, file.GetSize())), 0);
            uint64_t read = 0;
            if (!file.ReadAt(offset, bytes.size(), bytes.data(), &read))
                return "<read failed>";
            bytes.resize(size_t(read));
            return bytes;
        }

        // Runs the reader without an ArchiveFileSystem, because MountArchive returns just a bool
        // and would hide which InitResult caused a refusal.
        ArchiveStorageReader::InitResult Initialize(const std::string& bytes)
        {
            const std::string path = Write("probe.trelm3d", bytes);
            ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
            const ArchiveStorageReader::InitResult result = reader->Initialize(FileSystemEntry(path.c_str()), 0, true);
            // The archive file is closed here just after a success. The reader itself is reference
            // counted, so it is given up through Release on both paths and not deleted.
            if (result == ArchiveStorageReader::kInitSucceeded)
                reader->CloseArchiveFile();
            SharedObject::Release(reader);
            return result;
        }

        std::string m_Data;
    };
}

TEST_F(ArchiveFileSystemTests, StoredNodesReadSeekAndListThroughTheMountPoint)
{
    const std::string archivePath = Write("small.trelm3d", MakeSmallArchive().Build());
    // Passes the mount point with a trailing slash on purpose: the constructor drops it, and paths
    // built as m_Data + "/..." must still match.
    ArchiveFileSystem archives(kMemFile, (m_Data + "/").c_str());
    ASSERT_TRUE(archives.MountArchive(archivePath.c_str(), nullptr));
    EXPECT_FALSE(archives.MountArchive(archivePath.c_str(), nullptr)) << "the same archive twice";

    EXPECT_EQ("0123456789ab", Read(archives, m_Data + "/dir/one"));
    // Offset 8 with size 4 takes "89" from the first block and "ab" from the second, so one read
    // has to join two blocks.
    EXPECT_EQ("89ab", Read(archives, "dir/one", 8, 4)) << "across the block boundary, by key";
    EXPECT_EQ("cdef", Read(archives, m_Data + "/two"));
    // No node is called "anything": HandlesPath looks at the location alone, so true does not mean
    // that the file exists.
    EXPECT_TRUE(archives.HandlesPath((m_Data + "/anything").c_str()));
    EXPECT_FALSE(archives.HandlesPath("/elsewhere/two"));

    FileAccessor file;
    ASSERT_TRUE(file.Open(Entry(archives, "dir/one"), kFileOpenRead));
    // A node of 12 bytes accepts seek positions 0 to 11. The refused seek is followed by one to 11
    // and a step back of 1, hence position 10.
    EXPECT_FALSE(file.Seek(12, kFileSeekBegin)) << "exactly the size";
    EXPECT_TRUE(file.Seek(11, kFileSeekBegin));
    EXPECT_TRUE(file.Seek(-1, kFileSeekCurrent));
    EXPECT_EQ(10, file.GetPosition());
    char bytes[4];
    // Starts at a value that is not zero, so the check after the read proves that the count was
    // written and not just left alone.
    uint64_t read = 7;
    EXPECT_TRUE(file.ReadAt(12, 4, bytes, &read)) << "at the end of a node inside the data: nothing, no error";
    EXPECT_EQ(0u, read);
    EXPECT_FALSE(file.ReadAt(13, 1, bytes, &read));
    FileAccessor last;
    ASSERT_TRUE(last.Open(Entry(archives, "two"), kFileOpenRead));
    // "two" ends at byte 16, the end of all data, so a read at its end fails. The same read at the
    // end of "dir/one" succeeds with 0 bytes because data follows at byte 12. Callers must accept
    // both outcomes.
    EXPECT_FALSE(last.ReadAt(4, 4, bytes, &read)) << "at the end of the data stream";

    FileSystemEntry one = Entry(archives, "dir/one");
    FileSystemEntry directory = Entry(archives, m_Data + "/dir");
    EXPECT_TRUE(one.Exists());
    EXPECT_FALSE(one.IsDirectory());
    EXPECT_TRUE(directory.IsDirectory());
    EXPECT_EQ(12u, one.GetSize());
    FileAccessor writer;
    EXPECT_FALSE(writer.Open(one, kFileOpenReadWrite));
    FileSystemEntry target = Entry(archives, "moved");
    // The refusal is recorded on the source entry, which is where a caller finds the reason.
    EXPECT_FALSE(archives.Move(one, target));
    EXPECT_EQ(kFileSystemErrorNotSupported, one.Error());
    core::string parent;
    EXPECT_TRUE(archives.GetParentDirectory("dir/one", parent));
    EXPECT_STREQ("dir", parent.c_str());

    // Stored nodes lie in the archive file as they are.
    core::string physical;
    uint64_t offset = 0;
    uint64_t size = 0;
    FileSystemEntry two = Entry(archives, "two");
    // The block data starts at 50 + 120 = 170 in the file, so "two" lies at 170 + 12 = 182, 4
    // bytes long. The test compares the bytes found there, not the number.
    ASSERT_TRUE(archives.GetPhysicalLocation(two, physical, offset, size));
    EXPECT_STREQ(archivePath.c_str(), physical.c_str());
    EXPECT_EQ("cdef", m_Scratch.Read("Data/small.trelm3d").substr(size_t(offset), size_t(size)));

    // Collects the listed paths in order and adds "<false>" when Enumerate fails, which keeps a
    // failed call apart from an empty folder.
    auto list = [&](const std::string& path, bool recursive, uint32_t flags) {
        DirectoryListing listing;
        uint64_t total = 0;
        FileSystemEntry entry = Entry(archives, path);
        std::vector<std::string> paths;
        if (!archives.Enumerate(entry, listing, recursive, total, flags))
            paths.push_back("<false>");
        for (size_t i = 0; i < listing.size(); ++i)
            paths.push_back(listing[i].path);
        return paths;
    };
    EXPECT_EQ(std::vector<std::string>({ "dir", "two" }), list("", false, 0));
    EXPECT_EQ(std::vector<std::string>({ "dir", "dir/one", "two" }), list("", true, 0));
    // Listed paths keep the form of the request: a full path gives full paths back, while the
    // empty path above gives bare keys.
    EXPECT_EQ(std::vector<std::string>({ m_Data + "/dir/one" }), list(m_Data + "/dir", false, 0));
    EXPECT_EQ(std::vector<std::string>({ "two" }), list("", false, kEnumerateSkipDirectories));
    EXPECT_EQ(std::vector<std::string>({ "<false>" }), list("none", true, 0));
}

TEST_F(ArchiveFileSystemTests, ALaterArchiveHidesAnEarlierOnesNodeUnderTheSamePrefix)
{
    CurrentArchive first;
    first.blocks = { "first-shared" };
    // The two nodes overlap in the data: "only-first" is the first 5 bytes of "shared". Nodes may
    // share bytes.
    first.nodes = { { 0, 5, 0, "only-first" }, { 0, 12, 0, "shared" } };
    CurrentArchive second;
    second.blocks = { "second" };
    second.nodes = { { 0, 6, 0, "shared" } };
    const std::string firstPath = Write("first.trelm3d", first.Build());
    const std::string secondPath = Write("second.trelm3d", second.Build());
    ArchiveFileSystem archives(kMemFile, m_Data.c_str());
    // The prefix is joined to the node path as it stands, so the slash has to be part of it: "p/"
    // and "shared" give the key "p/shared".
    ASSERT_TRUE(archives.MountArchive(firstPath.c_str(), "p/"));
    ASSERT_TRUE(archives.MountArchive(secondPath.c_str(), "p/"));
    EXPECT_EQ("second", Read(archives, "p/shared"));
    // Hiding works node by node. The second archive has no "only-first", so the first archive's
    // node stays reachable.
    EXPECT_EQ("first", Read(archives, "p/only-first"));
    EXPECT_EQ("<not opened>", Read(archives, "shared")) << "the prefix is part of the key";
}

// Each damage mounts nothing; format errors say so, short reads are silent.
TEST_F(ArchiveFileSystemTests, DamagedHeadersAreRefusedWithTheirResult)
{
    struct Case
    {
        const char* name;
        std::function<void(CurrentArchive&)> damage;
        ArchiveStorageReader::InitResult result;
        // Text expected in the first logged message, or null when nothing may be logged.
        const char* logged;
    };
    // Each change breaks one rule of a sound archive. In "node past the data", for example, the
    // node at offset 12 with size 5 ends at 17 while the blocks hold 16 bytes. In the compressed 4
    // GiB case, 40 stored bytes cannot decode to the claimed size.
    const Case cases[] = {
        { "unknown signature", [](CurrentArchive& a) { a.signature = "TrelmZip"; }, ArchiveStorageReader::kInitFormatError, "Unable to read header from archive file" },
        { "version 7", [](CurrentArchive& a) { a.version = 7; }, ArchiveStorageReader::kInitFormatError, "Unable to read header from archive file" },
        { "stored above uncompressed", [](CurrentArchive& a) { a.storedSizeOverride = 200; a.uncompressedSizeOverride = 100; }, ArchiveStorageReader::kInitFormatError, "Unable to read header" },
        { "blocks info at the end, total size 0", [](CurrentArchive& a) { a.flags |= 0x80; a.totalSizeOverride = 0; }, ArchiveStorageReader::kInitShortRead, nullptr },
        // Sizes up to 4 GiB come from the header: they must be refused before any allocation.
        { "4 GiB blocks info", [](CurrentArchive& a) { a.storedSizeOverride = 0xFFFFFFF0u; a.uncompressedSizeOverride = 0xFFFFFFF0u; }, ArchiveStorageReader::kInitShortRead, nullptr },
        { "4 GiB compressed blocks info", [](CurrentArchive& a) { a.flags |= 2; a.storedSizeOverride = 40; a.uncompressedSizeOverride = 0xFFFFFFF0u; }, ArchiveStorageReader::kInitFormatError, "Unable to read header" },
        { "unsupported blocks-info kind", [](CurrentArchive& a) { a.flags |= 5; }, ArchiveStorageReader::kInitFormatError, "Decompressing this format (5) is not supported on this platform." },
        { "node past the data", [](CurrentArchive& a) { a.nodes[2].size = 5; }, ArchiveStorageReader::kInitFormatError, "Unable to read header" },
        { "more blocks than the table holds", [](CurrentArchive& a) { a.blocks.clear(); a.nodes.clear(); a.uncompressedSizeOverride = a.storedSizeOverride = 16 + 4 + 4; }, ArchiveStorageReader::kInitSucceeded, nullptr },
    };
    for (const Case& test : cases)
    {
        // Rebuilt for each case, so that one damage does not carry over into the next.
        CurrentArchive archive = MakeSmallArchive();
        test.damage(archive);
        TestLogCapture log;
        EXPECT_EQ(test.result, Initialize(archive.Build())) << test.name;
        if (test.logged == nullptr)
        {
            EXPECT_EQ(0u, log.Count()) << test.name << ": " << (log.Count() != 0 ? log.Messages()[0] : "");
            continue;
        }
        // Allows more than one message, since a specific error may be followed by a general one;
        // the first is the one compared.
        ASSERT_GE(log.Count(), 1u) << test.name;
        EXPECT_NE(std::string::npos, log.Messages()[0].find(test.logged)) << test.name << ": " << log.Messages()[0];
    }
}

// A block's uncompressed size sizes its decoding buffer: a claim that its stored bytes cannot
// decode to, or a block decoded whole above the ceiling, is refused at mount.
TEST_F(ArchiveFileSystemTests, BlockSizesBeyondWhatTheirStoredBytesDecodeToAreRefused)
{
    struct Case
    {
        const char* name;
        // Block flags: 1 is LZMA, 2 is LZ4 and 3 is LZ4HC. Adding 0x40 marks a block that is
        // streamed instead of decoded whole.
        uint16_t flags;
        uint32_t storedSize;
        uint32_t uncompressedSize;
        bool mounts;
    };
    // The bounds are ratios of the stored size: 255 for LZ4, so 16 bytes may claim 4080 but not
    // 4081, and 8300 for LZMA, so 16 bytes may claim 132800. The ceiling cases store 8192 bytes to
    // stay within the ratio. The same sizes mount when streamed, so there the ceiling alone
    // decides.
    const Case cases[] = {
        { "LZ4, 4 GiB from 16 bytes", 2, 16, 0xFFFFFFF0u, false },
        { "LZ4HC, 4 GiB from 16 bytes", 3, 16, 0xFFFFFFF0u, false },
        { "LZMA, 4 GiB from 16 bytes", 1, 16, 0xFFFFFFF0u, false },
        { "streamed LZMA, 4 GiB from 16 bytes", 0x41, 16, 0xFFFFFFF0u, false },
        { "LZ4 at its bound", 2, 16, 16 * 255, true },
        { "LZ4 past its bound", 2, 16, 16 * 255 + 1, false },
        { "LZMA at its bound", 1, 16, 16 * 8300, true },
        { "LZMA past its bound", 1, 16, 16 * 8300 + 1, false },
        { "LZMA decoded whole above the ceiling", 1, 8192, kArchiveMaximumWholeBlockSize + 1, false },
        { "streamed LZMA above the whole-block ceiling", 0x41, 8192, kArchiveMaximumWholeBlockSize + 1, true },
    };
    for (const Case& test : cases)
    {
        CurrentArchive archive;
        // The second block is filler, not a real compressed stream. The test therefore reads back
        // just the first node, whose block is stored, and checks the second block's sizes through
        // the mount result.
        archive.blocks = { "0123456789", std::string(test.storedSize, '\x5D') };
        archive.blockFlags = { 0, test.flags };
        archive.blockSizes = { 10, test.uncompressedSize };
        archive.nodes = { { 0, 10, 0, "first" }, { 10, 1, 0, "second" } };
        TestLogCapture log;
        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        EXPECT_EQ(test.mounts, archives.MountArchive(Write("claims.trelm3d", archive.Build()).c_str(), nullptr)) << test.name;
        if (!test.mounts)
        {
            // Exactly one message is expected, so a refused mount must not report the same problem
            // twice.
            ASSERT_EQ(1u, log.Count()) << test.name;
            EXPECT_NE(std::string::npos, log.Messages()[0].find("Unable to read header from archive file")) << test.name;
            continue;
        }
        EXPECT_EQ("0123456789", Read(archives, "first")) << test.name;
    }
}

// Cuts the 186-byte archive at each length from 0 to 185. At the longest cuts the header and
// tables are complete and just block data is missing, so mounting has to check the extent of the
// data as well as the tables.
TEST_F(ArchiveFileSystemTests, EveryTruncationOfAnArchiveIsRefused)
{
    const std::string whole = MakeSmallArchive().Build();
    ArchiveFileSystem archives(kMemFile, m_Data.c_str());
    for (size_t length = 0; length < whole.size(); ++length)
    {
        TestLogCapture log;
        // Each cut gets its own file name. The file system is shared by the whole loop and also
        // returns false for a path it has already mounted, which would hide a wrong success.
        const std::string path = Write("cut" + std::to_string(length), whole.substr(0, length));
        EXPECT_FALSE(archives.MountArchive(path.c_str(), nullptr)) << "cut at " << length;
    }
    // The counterpart to the loop: the uncut bytes mount in the same object, so the refusals came
    // from the cuts and left it usable.
    EXPECT_TRUE(archives.MountArchive(Write("whole", whole).c_str(), nullptr));
}

TEST_F(ArchiveFileSystemTests, HeaderVariantsOfTheCurrentFormat)
{
    struct Case
    {
        const char* name;
        // Changes the layout but not the contents, so the same two reads must succeed for each
        // variant. "TrelmWeb" with version 6 uses the current layout; an older version under that
        // signature has another one.
        std::function<void(CurrentArchive&)> vary;
    };
    const Case cases[] = {
        { "blocks info at the end", [](CurrentArchive& a) { a.flags |= 0x80; } },
        { "padded header length", [](CurrentArchive& a) { a.flags |= 0x100; } },
        { "version 6 of the web signature", [](CurrentArchive& a) { a.signature = "TrelmWeb"; } },
    };
    for (const Case& test : cases)
    {
        CurrentArchive archive = MakeSmallArchive();
        test.vary(archive);
        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        ASSERT_TRUE(archives.MountArchive(Write("variant.trelm3d", archive.Build()).c_str(), nullptr)) << test.name;
        EXPECT_EQ("0123456789ab", Read(archives, "dir/one")) << test.name;
        EXPECT_EQ("cdef", Read(archives, "two")) << test.name;
    }
}

// The stored bytes of a compressed block as long as its data are the data: read as they are.
TEST_F(ArchiveFileSystemTests, ACompressedBlockNoSmallerThanItsDataIsReadRaw)
{
    for (uint16_t flags : { uint16_t(2), uint16_t(1), uint16_t(0x41) })
    {
        CurrentArchive archive = MakeSmallArchive();
        // No blockSizes are set, so the second block claims 6 bytes and stores 6. That equality
        // makes the reader take the bytes raw, even though the flags name a compression.
        archive.blockFlags = { 0, flags };
        ArchiveFileSystem archives(kMemFile, m_Data.c_str());
        const std::string path = Write("raw" + std::to_string(flags) + ".trelm3d", archive.Build());
        ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
        EXPECT_EQ("0123456789ab", Read(archives, "dir/one")) << flags;
        EXPECT_EQ("cdef", Read(archives, "two")) << flags;
        // Byte 1 of "two" is byte 13 of the data and byte 3 of the second block, so the read
        // starts in the middle of a raw block.
        EXPECT_EQ("def", Read(archives, "two", 1, 3)) << flags << ": part of the block";
        core::string physical;
        uint64_t offset = 0;
        uint64_t size = 0;
        FileSystemEntry two = Entry(archives, "two");
        // The flags decide here, not the bytes: the block is readable as it is but does not count
        // as stored. For "dir/one" below, 2 of its 12 bytes in such a block are enough for a
        // refusal.
        EXPECT_FALSE(archives.GetPhysicalLocation(two, physical, offset, size)) << "not a stored block";
        FileSystemEntry one = Entry(archives, "dir/one");
        EXPECT_FALSE(archives.GetPhysicalLocation(one, physical, offset, size)) << "its end lies in one";
    }
}

TEST_F(ArchiveFileSystemTests, OlderFormatsReadTheirOwnTables)
{
    // "TrelmRaw" version 3: one stored stream, its node table at the start of the data.
    Bytes table;
    table.U32(3);
    const std::string contents = "LEVELSHAREDbin";
    // The count, then for each entry its name with the zero byte plus two 4-byte fields: 4 + 15 +
    // 29 + 17 = 65. Offsets count from the start of the data, table included, so the contents
    // begin at 65, 70 and 76.
    const size_t tableSize = 4 + (7 + 8) + (21 + 8) + (9 + 8);
    table.Str("level0").U32(tableSize).U32(5).Str("sharedassets0.assets").U32(tableSize + 5).U32(6).Str("data.bin").U32(tableSize + 11).U32(3);
    // The offsets were written from the computed size, so a mistake in the sum would shift each
    // file. This stops the test before such a mistake looks like a reader error.
    ASSERT_EQ(tableSize, table.data.size());
    const std::string data = table.data + contents;
    Bytes raw;
    raw.Str("TrelmRaw").U32(3).Str("5.x.x").Str("2019.1.12f1").U32(0);
    // The header states its own length, so the fields still to come are added beforehand: 35 bytes
    // so far plus 28 gives 63. The 8 is the one pair of sizes.
    const size_t rawHeaderSize = raw.data.size() + 4 + 4 + 4 + 8 + 4 + 4;
    raw.U32(rawHeaderSize).U32(1).U32(1).U32(data.size()).U32(data.size()).U32(rawHeaderSize + data.size()).U32(0);
    ASSERT_EQ(rawHeaderSize, raw.data.size());
    ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    ASSERT_EQ(ArchiveStorageReader::kInitSucceeded, reader->Initialize(FileSystemEntry(Write("raw.trelm3d", raw.data + data).c_str()), 0, true));
    ASSERT_EQ(3u, reader->GetNodes().size());
    // This table has no flags field, so the reader derives them from the name: 4 for no extension
    // or "assets", 0 for "data.bin".
    EXPECT_EQ(4u, reader->GetNodes()[0].flags) << "no extension";
    EXPECT_EQ(4u, reader->GetNodes()[1].flags) << "\"assets\"";
    EXPECT_EQ(0u, reader->GetNodes()[2].flags);
    reader->CloseArchiveFile();
    SharedObject::Release(reader);
    ArchiveFileSystem archives(kMemFile, m_Data.c_str());
    ASSERT_TRUE(archives.MountArchive((m_Data + "/raw.trelm3d").c_str(), nullptr));
    EXPECT_EQ("SHARED", Read(archives, "sharedassets0.assets"));
    EXPECT_EQ("bin", Read(archives, "data.bin"));

    // "TrelmArchive" version 5: a directory after the header, two stored blocks.
    Bytes legacy;
    // 21 is the length of this opening part: 13 bytes of signature with its zero byte, plus this
    // 8-byte field.
    legacy.Str("TrelmArchive").U64(21);
    Bytes header;
    header.U32(5).Str("5.x.x").Str("2019.1.12f1").Raw(std::string(16, '\0')).U32(0).U32(0);
    // Counted from the end of the 21-byte opening part, not from the start of the file: 46 + 4 =
    // 50, which puts the directory at byte 71. The data offset below does count from the start of
    // the file: 21 + 50 + 110 = 181.
    const size_t directoryOffset = header.data.size() + 4;
    header.U32(directoryOffset);
    Bytes directory;
    const size_t directorySize = 4 + 4 + (8 + 8 + 4 + 6) + 4 + 3 * 8 + 3 * 16;
    const size_t dataOffset = 21 + directoryOffset + directorySize;
    directory.U32(dataOffset).U32(1).U64(2).U64(5).U32(0).Str("node1").U32(2);
    // Two blocks need three entries, as the last one marks the end: 0, 4 and 8 describe two blocks
    // of 4 bytes. The node at offset 2 with size 5 crosses byte 4 and reads "cdefg".
    directory.U64(0).U64(4).U64(8);
    directory.U64(0).U32(0).U32(0).U64(4).U32(0).U32(0).U64(8).U32(0).U32(0);
    ASSERT_EQ(directorySize, directory.data.size());
    const std::string archive = legacy.data + header.data + directory.data + "abcdefgh";
    ASSERT_TRUE(archives.MountArchive(Write("legacy.trelm3d", archive).c_str(), nullptr));
    EXPECT_EQ("cdefg", Read(archives, "node1"));

    // "TrelmWeb" before version 6: an LZMA stream whose node table is learned while reading;
    // it mounts with no nodes. Its pair counts are checked.
    auto web = [](uint32_t ignored, uint32_t pairs) {
        Bytes bytes;
        bytes.Str("TrelmWeb").U32(3).Str("5.x.x").Str("2019.1.12f1").U32(0);
        const size_t headerSize = bytes.data.size() + 4 + 4 + 4 + 8 + 4 + 4;
        bytes.U32(headerSize).U32(ignored).U32(pairs).U32(30).U32(100).U32(headerSize + 30).U32(0);
        return bytes.data + std::string(30, '\x11');
    };
    ArchiveStorageReader* webReader = TRELM_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    ASSERT_EQ(ArchiveStorageReader::kInitSucceeded, webReader->Initialize(FileSystemEntry(Write("web.trelm3d", web(1, 1)).c_str()), 0, true));
    EXPECT_TRUE(webReader->GetNodes().empty());
    ASSERT_EQ(1u, webReader->GetBlocks().size());
    // 30 stored bytes less the 8-byte field leave 22.
    EXPECT_EQ(22u, webReader->GetBlocks()[0].storedSize) << "the 8-byte length field is skipped";
    EXPECT_EQ(0x41u, webReader->GetBlocks()[0].flags) << "LZMA, streamed";
    webReader->CloseArchiveFile();
    SharedObject::Release(webReader);
    TestLogCapture log;
    // The same bytes with 2 in place of the first count, still with one pair, are refused; with 1
    // and 1 they were accepted above.
    EXPECT_EQ(ArchiveStorageReader::kInitFormatError, Initialize(web(2, 1)));
}

TEST_F(ArchiveFileSystemTests, PlayerDataArchiveShadowsLooseFilesInTheDataFolder)
{
    CurrentArchive archive;
    archive.blocks = { "from the archive" };
    archive.nodes = { { 0, 16, 0, "globalgamemanagers" } };
    // The loose file has the same name as the archive's node, so the text read back shows which of
    // the two was served. "level0" exists in the folder alone.
    Write("globalgamemanagers", "loose");
    Write("level0", "loose level");
    VirtualFileSystem& files = *GetFileSystem();
    {
        ConsoleCapture console;
        EXPECT_FALSE(files.MountPlayerDataArchive(m_Data.c_str(), (m_Data + "/data.trelm3d").c_str()));
        EXPECT_TRUE(console.Lines().empty()) << "a missing archive is silent";
        // A failed first call leaves no archive file system behind.
        EXPECT_EQ(nullptr, files.ArchiveFiles());
    }
    const std::string archivePath = Write("data.trelm3d", archive.Build());
    {
        ConsoleCapture console;
        ASSERT_TRUE(files.MountPlayerDataArchive(m_Data.c_str(), archivePath.c_str()));
        ASSERT_EQ(1u, console.Lines().size());
        EXPECT_EQ("Loading player data from " + archivePath + "\n", console.Lines()[0].text);
    }
    // Opens by plain path through the global file system, unlike the fixture's Read, which names
    // the archive handler itself. This is what tests the routing between archive and folder.
    auto read = [](const std::string& path) {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenRead))
            return std::string("<not opened>");
        std::string bytes(size_t(file.GetSize()), 0);
        uint64_t count = 0;
        file.Read(bytes.size(), bytes.data(), &count);
        return bytes.substr(0, size_t(count));
    };
    EXPECT_EQ("from the archive", read(m_Data + "/globalgamemanagers"));
    EXPECT_EQ("loose level", read(m_Data + "/level0")) << "what the archive lacks comes from the folder";
    FileSystemEntry managers((m_Data + "/globalgamemanagers").c_str());
    EXPECT_STREQ("Chain", managers.Handler()->GetName());
    // 16 is the length of "from the archive"; the loose file would give 5. Size queries follow the
    // same order of preference as reads.
    EXPECT_EQ(16u, managers.GetSize());

    // A second call reuses the chain and mounts one more archive; a damaged one is reported.
    ArchiveFileSystem* archives = files.ArchiveFiles();
    {
        TestLogCapture log;
        ConsoleCapture console;
        // The file exists but holds 7 bytes of signature without the zero byte. Unlike the missing
        // archive, it gets the loading line first and a failure line last.
        const std::string damaged = Write("damaged.trelm3d", "TrelmFS");
        EXPECT_FALSE(files.MountPlayerDataArchive(m_Data.c_str(), damaged.c_str()));
        ASSERT_FALSE(console.Lines().empty());
        EXPECT_EQ("Loading player data from " + damaged + "\n", console.Lines().front().text);
        EXPECT_EQ("Failed to install Player data archive: " + damaged + "!\n", console.Lines().back().text);
    }
    // The failed mount neither replaces nor removes the existing archive file system, so a pointer
    // taken earlier stays the current one.
    EXPECT_EQ(archives, files.ArchiveFiles());
}
