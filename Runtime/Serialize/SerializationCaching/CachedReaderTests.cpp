/*
 * Checks CachedReader against byte patterns served by three kinds of source: one contiguous array,
 * separately allocated 12-byte blocks, and a counting source that refills one buffer. The first
 * tests cover reads, skips and absolute reads across block ends, along with the errors and zeros
 * that follow leaving the range. The last ones follow a HeldBlock from one reader's End to the
 * next reader's InitRead and count locks to show who owns the block. Log captures tell an expected
 * error from a silent one.
 */
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
    std::vector<uint8_t> Pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        return bytes;
    }

    // The same bytes as 12-byte blocks, each its own allocation.
    struct Blocks
    {
        explicit Blocks(const std::vector<uint8_t>& bytes)
        {
            // The last block takes only what is left: 100 bytes make nine blocks, the ninth with 4
            // bytes of the pattern.
            for (size_t start = 0; start < bytes.size(); start += 12)
                storage.emplace_back(bytes.begin() + start, bytes.begin() + std::min(bytes.size(), start + 12));
            for (std::vector<uint8_t>& block : storage)
            {
                // Padding the last block to 12 may move its bytes, so the pointer is taken
                // afterwards. The padding is not part of the stream; the length given to the
                // source marks the true end.
                block.resize(12);
                pointers.push_back(block.data());
            }
        }
        std::vector<std::vector<uint8_t>> storage;
        std::vector<uint8_t*> pointers;
    };

    struct Step { const char* name; uint64_t position; uint64_t count; };

    // Reads each step at its position and compares with the bytes; no step leaves the range.
    void ExpectReads(CacheReaderBase& source, const std::vector<uint8_t>& bytes, const std::vector<Step>& steps)
    {
        TestLogCapture log;
        CachedReader reader;
        reader.InitRead(source, 0, bytes.size());
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.name);
            reader.SetPosition(step.position);
            // The 0xEE fill helps to show bytes that Read left unwritten.
            std::vector<uint8_t> out(step.count, 0xEE);
            reader.Read(out.data(), step.count);
            EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + step.position, bytes.begin() + step.position + step.count));
            EXPECT_EQ(reader.GetPosition(), step.position + step.count);
        }
        // End answers the cursor's position, not the range's end, so it has to match the last step
        // even when that step went backwards.
        EXPECT_EQ(reader.End(), steps.back().position + steps.back().count);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST(CachedReaderTests, ReadsAcrossBlockEndsOf256ByteBlocks)
{
    std::vector<uint8_t> pattern = Pattern(2000);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign_external(pattern.data(), pattern.data() + pattern.size());
    MemoryCacheReader source(bytes);
    // The 900 bytes at 300 take every part of the slow path: 212 bytes finish block 1, 512 come
    // from blocks 2 and 3 through ReadRange, and 176 come from block 4. That leaves block 4 locked
    // with the cursor at 1200, where the next step starts.
    ExpectReads(source, pattern, {
        { "inside the first block", 0, 10 },
        { "255 to 256", 255, 2 },
        { "exactly one block on a boundary", 256, 256 },
        { "a tail, whole blocks and a head", 300, 900 },
        { "right after a direct read", 1200, 5 },
        { "up to the end", 1990, 10 },
        { "backwards into block 0", 1, 3 },
    });
}

TEST(CachedReaderTests, ReadsAcrossBlockEndsOf12ByteBlocks)
{
    const std::vector<uint8_t> pattern = Pattern(100);
    Blocks blocks(pattern);
    MemoryCacherReadBlocks source(blocks.pointers.data(), pattern.size(), 12);
    // The 37 bytes at 50 split into 10 from block 4, 24 from blocks 5 and 6, and 3 from block 7.
    // The last step reads block 8, which has only positions 96 to 99.
    ExpectReads(source, pattern, {
        { "one block", 0, 12 },
        { "11 to 12", 11, 2 },
        { "two whole blocks from a boundary", 24, 24 },
        { "a tail, whole blocks and a head", 50, 37 },
        { "after the direct read", 87, 4 },
        { "the short last block", 96, 4 },
    });
    // The blocks are separate allocations, so this address leads to the first 12 bytes only, not
    // to the whole stream.
    EXPECT_EQ(source.GetAddressOfMemory(), blocks.pointers[0]);
}

TEST(CachedReaderTests, LeavingTheRangeLogsOnceAndYieldsZeros)
{
    std::vector<uint8_t> pattern = Pattern(600);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign_external(pattern.data(), pattern.data() + pattern.size());
    MemoryCacheReader source(bytes);

    // A range ending inside the first block stops the fast path at its end.
    TestLogCapture log;
    CachedReader reader;
    // The range is [10, 30), so InitRead clips the first block's end to 30 although the source
    // goes on to 600.
    reader.InitRead(source, 10, 20);
    uint8_t out[21];
    reader.Read(out, 20);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 20), std::vector<uint8_t>(pattern.begin() + 10, pattern.begin() + 30));
    EXPECT_EQ(log.Count(), 0u);
    uint8_t extra[2] = { 1, 1 };
    // The cursor stands at 30, so this one byte goes to the slow path. It lies inside the source
    // but outside the range, hence a single message.
    reader.Read(extra, 1);
    EXPECT_EQ(extra[0], 0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "The file 'MemoryStream' is corrupted! Remove it and launch trelm again!\n[Position out of bounds!]");
    EXPECT_EQ(log.Modes()[0], 0x8011);
    EXPECT_TRUE(reader.HasFailed());
    // Later slow reads give zeros, and the position stays short of what was asked.
    reader.Read(out, 21);
    EXPECT_EQ(out[0], 0);
    // Failed reads do not move the cursor, so it is still at 30. The range check returns early
    // once the failed flag is set, which is why neither the last read nor End logs again.
    EXPECT_EQ(reader.End(), 30u);
    EXPECT_EQ(log.Count(), 1u);

    // Past the source and the range at once: one message per failed test.
    TestLogCapture both;
    CachedReader past;
    past.InitRead(source, 0, 600);
    past.SetPosition(590);
    std::vector<uint8_t> tail(20, 9);
    // Positions 590 to 599 exist, but the check covers all 20 bytes before any is copied, so even
    // those ten come back as zeros.
    past.Read(tail.data(), tail.size());
    EXPECT_EQ(both.Count(), 2u);
    EXPECT_EQ(tail, std::vector<uint8_t>(20, 0));
}

// Skips that leave the range fail and stop the position; counts that would wrap the position
// around fail too instead of landing back inside the range.
TEST(CachedReaderTests, SkipsOutOfTheRangeFailAndStopThePosition)
{
    std::vector<uint8_t> pattern = Pattern(600);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign_external(pattern.data(), pattern.data() + pattern.size());
    MemoryCacheReader source(bytes);
    struct Case { const char* name; uint64_t start; uint64_t count; bool fails; uint64_t position; };
    // Plain addition would bring the three wrapping rows to 7, 0 and 99, all inside the range;
    // saturating at UINT64_MAX makes them fail. Skipping to exactly 600 passes because the check
    // there is for zero bytes, and the end itself is a valid position.
    const Case cases[] = {
        { "inside the block", 8, 100, false, 108 },
        { "into a later block", 8, 500, false, 508 },
        { "to exactly the end", 8, 592, false, 600 },
        { "one byte past the end", 8, 593, true, 8 },
        { "far past the end", 8, uint64_t(1) << 40, true, 8 },
        { "wrapping to just before the start", 8, UINT64_MAX, true, 8 },
        { "wrapping to the start", 8, UINT64_MAX - 7, true, 8 },
        { "wrapping from a later block", 300, UINT64_MAX - 200, true, 300 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TestLogCapture log;
        CachedReader reader;
        reader.InitRead(source, 0, pattern.size());
        reader.SetPosition(test.start);
        reader.Skip(test.count);
        EXPECT_EQ(reader.HasFailed(), test.fails);
        EXPECT_EQ(reader.GetPosition(), test.position);
        // Only the presence of a message is compared, since a skip past both the range and the
        // source logs more than one.
        EXPECT_EQ(log.Count() != 0, test.fails);
        uint64_t end = test.position;
        // At position 600 there is no byte left to read, so that row checks the position alone.
        if (!test.fails && test.position < pattern.size())
        {
            uint8_t value = 0;
            reader.Read(&value, 1);
            EXPECT_EQ(value, pattern[test.position]);
            ++end;
        }
        EXPECT_EQ(reader.End(), end);
    }
}

// An empty source locks no memory: steps, reads and reads of nothing outside a block fail
// with zeros, and the sanitizer sees no offset applied to a null block.
TEST(CachedReaderTests, AnEmptySourceFailsWithZeros)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheReader source(bytes);
    TestLogCapture log;
    CachedReader reader;
    // Position 0 with a count of zero is inside an empty range, so binding the reader does not
    // fail.
    reader.InitRead(source, 0, 0);
    reader.Read(nullptr, 0);
    EXPECT_FALSE(reader.HasFailed());
    // This skip sets the failed flag and leaves the position at 0. The empty read after it still
    // takes the fast path, where a count of zero never touches the null destination.
    reader.Skip(6);
    reader.Read(nullptr, 0);
    uint32_t value = 7;
    // Position 8 is beyond the empty block, so ReadAt tries SetPosition, finds the reader failed
    // and zeroes the value itself. The Read further down gets its zeros from ReadSlow instead.
    reader.ReadAt(8, &value, 4);
    EXPECT_EQ(value, 0u);
    value = 7;
    reader.Read(&value, 4);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_GE(log.Count(), 1u);
    reader.End();
}

TEST(CachedReaderTests, RandomReadsMatchTheBytes)
{
    const std::vector<uint8_t> pattern = Pattern(3000);
    Blocks blocks(pattern);
    std::vector<uint8_t> copy = pattern;
    dynamic_array<uint8_t> vector(kMemTempAlloc);
    vector.assign_external(copy.data(), copy.data() + copy.size());
    MemoryCacheReader memory(vector);
    MemoryCacherReadBlocks blocked(blocks.pointers.data(), pattern.size(), 12);

    for (CacheReaderBase* source : { static_cast<CacheReaderBase*>(&memory), static_cast<CacheReaderBase*>(&blocked) })
    {
        // The fixed seed gives both sources the same steps and lets a failing step number be
        // reproduced.
        std::mt19937 random(1234);
        CachedReader reader;
        reader.InitRead(*source, 0, pattern.size());
        // A plain model of where the cursor should be; each step updates it apart from the reader,
        // and the two are compared after every step.
        uint64_t position = 0;
        for (int step = 0; step < 2000; ++step)
        {
            const int kind = int(random() % 4);
            if (kind == 0)
            {
                position = random() % pattern.size();
                reader.SetPosition(position);
            }
            else if (kind == 1)
            {
                // Capped at what remains, since a single step out of the range would set the
                // failed flag for good.
                const uint64_t count = std::min<uint64_t>(random() % 40, pattern.size() - position);
                reader.Skip(count);
                position += count;
            }
            else if (kind == 2)
            {
                // Align4 rounds the offset within the block, which equals rounding the absolute
                // position because 256 and 12 are both multiples of 4.
                reader.Align4();
                position = std::min<uint64_t>((position + 3) & ~uint64_t(3), pattern.size());
                // Aligning can leave the cursor at a block's end, and SetPosition then moves on to
                // the next block. At 3000 the 12-byte source is asked for block 250, one past its
                // last, which has to answer with an empty range.
                reader.SetPosition(position);
            }
            else
            {
                // Up to 699 bytes, enough to mix fast reads with partial blocks and direct copies
                // of whole ones in both block sizes.
                const uint64_t count = std::min<uint64_t>(random() % 700, pattern.size() - position);
                std::vector<uint8_t> out(count);
                reader.Read(out.data(), count);
                ASSERT_EQ(out, std::vector<uint8_t>(pattern.begin() + position, pattern.begin() + position + count)) << "step " << step;
                position += count;
            }
            ASSERT_EQ(reader.GetPosition(), position) << "step " << step;
        }
        EXPECT_FALSE(reader.HasFailed());
        reader.End();
    }
}

// Backwards into an earlier block too, and across a block end.
TEST(CachedReaderTests, FixedWidthReadsAtAbsolutePositions)
{
    std::vector<uint8_t> pattern = Pattern(1000);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign_external(pattern.data(), pattern.data() + pattern.size());
    MemoryCacheReader memory(bytes);
    Blocks blocks(pattern);
    MemoryCacherReadBlocks blocked(blocks.pointers.data(), pattern.size(), 12);
    for (CacheReaderBase* source : { static_cast<CacheReaderBase*>(&memory), static_cast<CacheReaderBase*>(&blocked) })
    {
        TestLogCapture log;
        CachedReader reader;
        reader.InitRead(*source, 0, pattern.size());
        // 254 straddles a 256-byte block end, 22 and 10 straddle 12-byte ones, 996 takes the last
        // four bytes, and 2 and 10 go backwards.
        for (uint64_t position : { 4u, 254u, 600u, 2u, 22u, 996u, 10u })
        {
            uint32_t value = 0;
            reader.ReadAt(position, &value, 4);
            uint32_t expected;
            memcpy(&expected, pattern.data() + position, 4);
            EXPECT_EQ(value, expected) << position;
            EXPECT_EQ(reader.GetPosition(), position + 4) << position;
        }
        // A wide read (a plain array's elements at once) over several blocks of either size.
        for (uint64_t position : { 250u, 7u })
        {
            // From 250 with 256-byte blocks this is 6 bytes, then two whole blocks, then 82 bytes;
            // with 12-byte blocks it is 2 bytes, 49 whole blocks and 10 bytes.
            std::vector<uint8_t> out(600, 0xEE);
            reader.ReadAt(position, out.data(), out.size());
            EXPECT_EQ(out, std::vector<uint8_t>(pattern.begin() + position, pattern.begin() + position + 600)) << position;
            EXPECT_EQ(reader.GetPosition(), position + 600) << position;
        }
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(0u, log.Count());
        reader.End();
    }
}

TEST(CachedReaderTests, SourcesWithoutOneMemoryBlockSaySo)
{
    // Overrides just the pure virtual methods, so the call below reaches the base class's
    // GetAddressOfMemory.
    struct Plain : CacheReaderBase
    {
        void LockBlock(int32_t, uint8_t*& begin, uint8_t*& end) override { begin = end = nullptr; }
        void UnlockBlock(int32_t) override {}
        uint64_t GetBlockSize() const override { return 4; }
        core::string GetSourceName() const override { return core::string("plain"); }
        uint64_t GetLength() const override { return 0; }
    } plain;
    TestLogCapture log;
    EXPECT_EQ(plain.GetAddressOfMemory(), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "GetAddressOfMemory called on CacheReaderBase which does not support it");
}

namespace
{
    // One buffer, refilled by every lock (as a file source reuses its buffers), counting locks:
    // a reader that kept a stale block would read another block's bytes.
    struct OneBufferSource : CacheReaderBase
    {
        explicit OneBufferSource(std::vector<uint8_t> data) : bytes(std::move(data)) {}
        void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override
        {
            // locks counts every lock ever taken, while held counts those not yet unlocked.
            ++locks;
            ++held;
            // The block must start within bytes, because the unsigned subtraction below has no
            // room for a start past the end.
            const size_t at = size_t(block) * kSize;
            const size_t count = std::min(kSize, bytes.size() - at);
            std::copy(bytes.begin() + at, bytes.begin() + at + count, buffer);
            begin = buffer;
            end = buffer + count;
        }
        void UnlockBlock(int32_t) override { --held; }
        uint64_t GetBlockSize() const override { return kSize; }
        core::string GetSourceName() const override { return core::string("one buffer"); }
        uint64_t GetLength() const override { return bytes.size(); }
        bool HasReadError() const override { return readError; }

        static constexpr size_t kSize = 16;
        std::vector<uint8_t> bytes;
        uint8_t buffer[kSize] = {};
        int locks = 0;
        int held = 0;
        bool readError = false;
    };
}

TEST(CachedReaderTests, AHeldBlockIsTakenOverOnlyForItsOwnBlockAndSource)
{
    OneBufferSource source(Pattern(64));
    OneBufferSource other(Pattern(64));
    CachedReader::HeldBlock held;
    struct Case { const char* name; OneBufferSource* from; uint64_t start; uint64_t size; int locksAfter; };
    // Blocks are 16 bytes. Row one is clipped at 6, yet row two reads 6 to 9 from the same lock,
    // so the held block must keep its unclipped end. Row three starts in block 0 and ends in block
    // 1, and it is block 1 that row four takes over.
    const Case cases[] = {
        { "first range locks its block", &source, 0, 6, 1 },
        { "the next range in that block takes it over", &source, 6, 4, 1 },
        { "a range that crosses into the next block locks that one", &source, 10, 12, 2 },
        { "a range starting in the block it ended in takes it over", &source, 22, 4, 2 },
        { "a range in a later block unlocks the held one first", &source, 50, 8, 3 },
        { "another source's range unlocks the first source's block", &other, 52, 4, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CachedReader reader;
        reader.InitRead(*c.from, c.start, c.size, held);
        std::vector<uint8_t> out(c.size, 0xEE);
        reader.Read(out.data(), c.size);
        EXPECT_EQ(reader.End(held), c.start + c.size);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(out, std::vector<uint8_t>(c.from->bytes.begin() + c.start, c.from->bytes.begin() + c.start + c.size));
        // Both sources contain the same bytes, so the last row's data would look right even from
        // the wrong source; the lock count is what tells them apart.
        EXPECT_EQ(c.from->locks, c.locksAfter);
        // After each End one lock is outstanding over both sources, the one held owns.
        EXPECT_EQ(source.held + other.held, 1);
    }
    CachedReader::Release(held);
    // Release sets the block to -1, so a second call does nothing and the count does not drop
    // below zero.
    CachedReader::Release(held);
    EXPECT_EQ(source.held, 0);
    EXPECT_EQ(other.held, 0);
}

TEST(CachedReaderTests, AFailedReadKeepsNoBlock)
{
    TestLogCapture log;
    OneBufferSource source(Pattern(32));
    CachedReader::HeldBlock held;
    CachedReader reader;
    reader.InitRead(source, 4, 8, held);
    uint8_t out[12];
    // Twelve bytes from position 4 would end at 16, past the range's end at 12, though the locked
    // block and the source both have them.
    reader.Read(out, sizeof(out));
    // The flag sends End to EndKeeping, which unlocks the block instead of storing it.
    reader.End(held);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(held.block, -1);
    EXPECT_EQ(source.held, 0);
}

TEST(CachedReaderTests, AHeldBlockOfASourceThatFailedSinceFailsTheReadTakingItOver)
{
    OneBufferSource source(Pattern(64));
    CachedReader::HeldBlock held;
    {
        // The reader goes out of scope with its block still locked; from then on held alone
        // carries the lock.
        CachedReader reader;
        reader.InitRead(source, 0, 4, held);
        uint8_t out[4];
        reader.Read(out, sizeof(out));
        EXPECT_EQ(reader.End(held), 4u);
    }
    ASSERT_NE(held.block, -1);
    // The block was read before the error, but the reader cannot tell whether its bytes are still
    // good, so it asks the source again on takeover.
    source.readError = true;
    CachedReader reader;
    // The inline path declines because of the read error. The general path then takes the block
    // over and marks the reader failed before any byte is read.
    reader.InitRead(source, 4, 4, held);
    EXPECT_TRUE(reader.HasFailed());
    reader.End(held);
    EXPECT_EQ(held.block, -1);
    // The takeover moved the lock from held to the reader, and End gave it up because the read had
    // failed.
    EXPECT_EQ(source.held, 0);
}
