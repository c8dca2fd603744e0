#include "Modules/ParticleSystem/System/ParticleSystemVertexStreams.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // A 47-byte list holding ids, then the end marker unless ids fill it.
    std::vector<uint8_t> StreamList(std::vector<uint8_t> ids)
    {
        if (ids.size() < size_t(kParticleVertexStreamListSize))
            ids.push_back(kParticleStreamEndOfStreams);
        ids.resize(kParticleVertexStreamListSize, 0);
        return ids;
    }
}

TEST(ParticleSystemVertexStreamsTests, RecordSizesOfLists)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> ids;
        uint32_t size;
    };
    const Case cases[] = {
        {"the default billboard list", {0, 1, 3, 4}, 8},
        {"with the centre", {0, 3, 4, 10}, 20},
        {"random and size", {0, 26, 13}, 24},
        {"every record stream once", {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                      31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45},
         32 + 8 + 16 + 24 + 32 + 24 + 4 * 40 + 24 + 24 + 4},
        {"empty", {}, 0},
        {"ends at its marker", {4, 46, 4, 4}, 8},
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        EXPECT_EQ(c.size, ParticleVertexStreamRecordSize(StreamList(c.ids).data())) << c.name;
        EXPECT_EQ(0u, log.Count()) << c.name;
    }
    EXPECT_EQ(0u, ParticleVertexStreamRecordBytes(46));
    EXPECT_EQ(0u, ParticleVertexStreamRecordBytes(200));
}

TEST(ParticleSystemVertexStreamsTests, UnknownIdsAndUnendedLists)
{
    // An id past the marker takes no bytes, is reported, and the ids after it still count.
    TestLogCapture log;
    EXPECT_EQ(12u, ParticleVertexStreamRecordSize(StreamList({4, 50, 12}).data()));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unexpected Particle System vertex stream (50)", log.Messages()[0]);

    // Without a marker the walk stops after 46 ids: the 47th byte is never read as an id.
    std::vector<uint8_t> full(kParticleVertexStreamListSize, kParticleStreamSize1);
    full.back() = kParticleStreamFixedRandom4;
    std::vector<int> seen;
    ForEachParticleVertexStream(full.data(), [&](ParticleSystemVertexStream id) { seen.push_back(id); });
    EXPECT_EQ(size_t(kMaxParticleVertexStreams), seen.size());
    EXPECT_EQ(46u * 4u, ParticleVertexStreamRecordSize(full.data()));
}
