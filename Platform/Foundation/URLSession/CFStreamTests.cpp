/*
 * Drives both ends of a bound pair from one thread, checking the counts that read and write
 * return, the wakes of the readable handler and the status. One test carries 1,500 bytes through a
 * 1,024-byte buffer; the other covers ends that are unopened or closed.
 */
#include "Platform/Foundation/URLSession/CFStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Pair
{
    NSInputStream* in = nullptr;
    NSOutputStream* out = nullptr;
    explicit Pair(long size)
    {
        CFStreamCreateBoundPair(kCFAllocatorDefault, &in, &out, size);
        in->open();
        out->open();
    }
    ~Pair()
    {
        // The read end goes first: closing it drops the handler, which may refer to test locals
        // that are already gone when the write end closes.
        in->release();
        out->release();
    }
};
} // namespace

// The write end takes what fits in the 1,024 bytes and then 0; reads drain in order and make room.
TEST(CFStreamTests, ABoundPairCarriesBytesThroughItsBuffer)
{
    Pair pair(1024);
    int wakes = 0;
    pair.in->setReadableHandler([&wakes] { ++wakes; });
    std::vector<uint8_t> bytes(1500);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    EXPECT_EQ(pair.out->write(bytes.data(), 1000), 1000);
    EXPECT_EQ(pair.out->write(bytes.data() + 1000, 500), 24);
    EXPECT_EQ(pair.out->write(bytes.data() + 1024, 476), 0);
    EXPECT_FALSE(pair.out->hasSpaceAvailable());
    // The write that took nothing woke nobody.
    EXPECT_EQ(wakes, 2);

    std::vector<uint8_t> read(1500);
    EXPECT_EQ(pair.in->read(read.data(), 600), 600);
    // The 600 bytes read leave 424 buffered, so all 476 fit and wrap past the ring's end; the next
    // read gets 424 + 476 = 900.
    EXPECT_EQ(pair.out->write(bytes.data() + 1024, 476), 476);
    EXPECT_EQ(pair.in->read(read.data() + 600, 2000), 900);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(pair.in->read(read.data(), 10), 0);
    EXPECT_EQ(pair.in->streamStatus(), NSStreamStatusOpen);

    pair.out->close();
    // Three writes that took bytes, and this close.
    EXPECT_EQ(wakes, 4);
    EXPECT_EQ(pair.in->streamStatus(), NSStreamStatusAtEnd);
    EXPECT_EQ(pair.in->read(read.data(), 10), 0);
}

TEST(CFStreamTests, AClosedOrUnopenedEndRefuses)
{
    NSInputStream* in = nullptr;
    NSOutputStream* out = nullptr;
    CFStreamCreateBoundPair(kCFAllocatorDefault, &in, &out, 0);
    uint8_t byte = 1;
    EXPECT_EQ(out->write(&byte, 1), -1);
    EXPECT_EQ(in->read(&byte, 1), -1);
    out->open();
    in->open();
    // A size below 1 is taken as 1.
    EXPECT_EQ(out->write(&byte, 1), 1);
    EXPECT_EQ(out->write(&byte, 1), 0);
    in->close();
    EXPECT_EQ(out->write(&byte, 1), -1);
    EXPECT_EQ(in->read(&byte, 1), -1);
    EXPECT_EQ(in->streamStatus(), NSStreamStatusClosed);
    in->release();
    out->release();
}
