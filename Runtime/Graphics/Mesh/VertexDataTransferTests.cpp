/*
 * Stores vertex layouts and their bytes in memory, reads them back into a VertexData and compares
 * channels, bytes and log messages. Two helper structs write the same fields by hand, so a test
 * can produce old versions, wrong sizes and broken channels. Store turns either kind of source
 * into a Stored value, which StreamReadValue or CheckedReadValue then reads. Version conversions
 * happen just in the checked read, so the version 1 and 2 cases use that reader alone.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    constexpr uint32_t ChannelBit(int channel) { return 1u << channel; }

    // The stored forms of older versions, written as they were.
    struct LegacyVertexDataV1
    {
        uint32_t vertexCount = 0;
        uint32_t currentChannels = 0;
        std::vector<uint8_t> bytes;

        static const char* GetTypeString() { return "VertexData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(vertexCount, "m_VertexCount");
            // Version 1 has this mask where later forms have a list; with no m_Channels field the
            // reader's list stays empty and the mask is expanded instead.
            transfer.Transfer(currentChannels, "m_CurrentChannels");
            uint32_t count = uint32_t(bytes.size());
            transfer.TransferTypelessCount(&count, "m_DataSize", 1);
            transfer.TransferTypelessBytes(count, bytes.data(), 1);
        }
    };

    // Writes version, channel list and bytes exactly as a test sets them, with no check that they
    // agree; that is how mismatched data gets stored.
    struct ChannelsVertexData
    {
        int16_t version = 2;
        uint32_t vertexCount = 0;
        dynamic_array<ChannelInfo> channels;
        std::vector<uint8_t> bytes;

        static const char* GetTypeString() { return "VertexData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(vertexCount, "m_VertexCount");
            transfer.Transfer(channels, "m_Channels");
            transfer.Align();
            uint32_t count = uint32_t(bytes.size());
            transfer.TransferTypelessCount(&count, "m_DataSize", 1);
            transfer.TransferTypelessBytes(count, bytes.data(), 1);
        }
    };

    // Fills data with 4 vertices of 20 bytes (12 for the position, 8 for the texture coordinate):
    // 80 bytes, or 20 floats from 0 to 9.5. The layout comes first because GetDataSize depends on
    // it.
    void MakeQuad(VertexData& data)
    {
        data.UpdateLayout(4, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0), 0, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        data.SetDataPointer(VertexData::AllocateDataBuffer(size_t(data.GetDataSize())));
        float* values = reinterpret_cast<float*>(data.GetDataPtr());
        for (int i = 0; i < 20; ++i)
            values[i] = float(i) * 0.5f;
    }

    void ExpectEmpty(const VertexData& data)
    {
        EXPECT_EQ(0u, data.GetChannelMask());
        EXPECT_EQ(0u, data.GetVertexCount());
        EXPECT_EQ(0u, data.GetDataSize());
        EXPECT_EQ(nullptr, data.GetDataPtr());
    }
}

TEST(VertexDataTransferTests, RoundTripsInBothReaders)
{
    VertexData quad;
    MakeQuad(quad);
    Stored stored = Store(quad);
    // Count, 14 channels of 4 bytes, data size, 80 bytes.
    EXPECT_EQ(4u + 4u + 56u + 4u + 80u, stored.bytes.size());
    for (int kind = 0; kind < 2; ++kind)
    {
        VertexData read;
        if (kind == 0)
            StreamReadValue(stored, read);
        else
            CheckedReadValue(stored, read);
        EXPECT_TRUE(VertexData::LayoutEquals(quad, read)) << kind;
        ASSERT_NE(nullptr, read.GetDataPtr());
        EXPECT_EQ(0, std::memcmp(quad.GetDataPtr(), read.GetDataPtr(), 80)) << kind;
    }
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ("VertexData", root.Type());
}

TEST(VertexDataTransferTests, WithoutBufferWritesSizeZero)
{
    VertexData layoutOnly;
    layoutOnly.UpdateLayout(0, ChannelBit(kShaderChannelVertex), 0, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
    Stored stored = Store(layoutOnly);
    // The 68 bytes are the vertex count (4), the list length (4), 14 channels (56) and the size
    // field (4), which puts the size at byte 64.
    EXPECT_EQ(68u, stored.bytes.size());
    uint32_t size = 1;
    std::memcpy(&size, stored.bytes.data() + 64, 4);
    EXPECT_EQ(0u, size);
}

TEST(VertexDataTransferTests, StoredSizeThatDoesNotFillTheLayoutIsRefused)
{
    VertexData quad;
    MakeQuad(quad);
    // 79 and 81 bytes miss the layout's 80 by one on either side; the reader checks for equality,
    // so a surplus is refused like a shortage.
    for (int delta : { -1, 1 })
    {
        ChannelsVertexData wrong;
        wrong.version = 3;
        wrong.vertexCount = 4;
        for (int c = 0; c < kShaderChannelCount; ++c)
            wrong.channels.push_back(quad.GetChannel(c));
        wrong.bytes.assign(quad.GetDataPtr(), quad.GetDataPtr() + 80);
        wrong.bytes.resize(size_t(80 + delta), 0);
        Stored stored = Store(wrong);
        for (int kind = 0; kind < 2; ++kind)
        {
            TestLogCapture log;
            VertexData read;
            // The target starts as a full quad, so ending up empty proves that a refused read also
            // drops the earlier contents.
            MakeQuad(read);
            if (kind == 0)
                StreamReadValue(stored, read);
            else
                CheckedReadValue(stored, read);
            ExpectEmpty(read);
            ASSERT_EQ(1u, log.Count()) << delta << " " << kind;
            EXPECT_NE(std::string::npos, log.Messages()[0].find("does not match its layout")) << log.Messages()[0];
        }
    }
}

TEST(VertexDataTransferTests, ChannelsOutsideTheirStreamAreRefused)
{
    // Each row breaks one rule: stream 7 is beyond the 4 streams, format 12 is the first value
    // past the format table, offset 200 plus 4 bytes overruns a stride of 16, and a dimension of 0
    // gives a channel that IsValid accepts although its size is 0.
    struct Case
    {
        const char* what;
        ChannelInfo channel;
    };
    // One extra channel next to Float32 x 3 positions (stream 0, stride 12 + the channel).
    const Case cases[] = {
        { "stream 7", { 7, 0, kVertexFormatFloat, 2 } },
        { "format 12", { 0, 12, 12, 2 } },
        { "offset past the stride", { 0, 200, kVertexFormatUNorm8, 4 } },
        { "no components", { 0, 12, kVertexFormatFloat, 0 } },
    };
    for (const Case& c : cases)
    {
        ChannelsVertexData bad;
        bad.version = 3;
        bad.vertexCount = 2;
        bad.channels.resize_initialized(kShaderChannelCount, ChannelInfo{});
        bad.channels[kShaderChannelVertex] = { 0, 0, kVertexFormatFloat, 3 };
        bad.channels[kShaderChannelTexCoord0] = c.channel;
        // Bytes for the size the layout implies, so only the channel itself is at fault.
        const uint32_t stride = 12 + (c.channel.stream == 0 ? c.channel.GetSize() : 0);
        // The UNorm8 row gets 2 * 16 = 32 bytes and the others 2 * 12 = 24, because their extra
        // channel adds nothing to stream 0.
        bad.bytes.assign(size_t(2 * stride), 0x5A);
        Stored stored = Store(bad);
        TestLogCapture log;
        VertexData read;
        StreamReadValue(stored, read);
        ExpectEmpty(read);
        EXPECT_EQ(1u, log.Count()) << c.what;
    }
}

TEST(VertexDataTransferTests, VersionOneChannelMaskBuildsTheLegacyLayout)
{
    LegacyVertexDataV1 legacy;
    legacy.vertexCount = 2;
    // Bits 0 and 5 are vertex and tangent in the legacy order; in the current order the tangent is
    // bit 2, so a mask taken over unchanged would fail.
    legacy.currentChannels = 0b100001;
    for (int i = 0; i < 2 * 7; ++i)
    {
        const float value = float(i);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        legacy.bytes.insert(legacy.bytes.end(), bytes, bytes + 4);
    }
    Stored stored = Store(legacy);
    VertexData read;
    CheckedReadValue(stored, read);
    EXPECT_EQ(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTangent), read.GetChannelMask());
    EXPECT_EQ((ChannelInfo{ 0, 0, kVertexFormatFloat, 3 }), read.GetChannel(kShaderChannelVertex));
    EXPECT_EQ((ChannelInfo{ 0, 12, kVertexFormatFloat, 4 }), read.GetChannel(kShaderChannelTangent));
    ASSERT_NE(nullptr, read.GetDataPtr());
    const float* tangent = reinterpret_cast<const float*>(read.GetChannelDataPtr(kShaderChannelTangent));
    EXPECT_EQ(3.0f, tangent[0]);
    // A vertex is 3 position and 4 tangent floats, so the stride is 7 and index 7 + 3 is the
    // second vertex's last tangent component: value 7 + 3 + 3 = 13.
    EXPECT_EQ(13.0f, tangent[7 + 3]);
}

TEST(VertexDataTransferTests, VersionOneListsPutTheTangentLast)
{
    // Legacy order: vertex, normal, colour, uv0, uv1, tangent.
    ChannelsVertexData legacy;
    legacy.version = 1;
    // No vertices means a layout of 0 bytes, which the empty byte vector fills, so the test is
    // about channels alone.
    legacy.vertexCount = 0;
    legacy.channels.push_back({ 0, 0, kVertexFormatFloat, 3 });
    // An absent channel keeps its place with zeros; left out, it would shift the later entries and
    // bring the list below six.
    legacy.channels.push_back({ 0, 0, 0, 0 });
    legacy.channels.push_back({ 0, 12, kVertexFormatUNorm8, 1 });
    legacy.channels.push_back({ 0, 16, kVertexFormatFloat, 2 });
    legacy.channels.push_back({ 0, 0, 0, 0 });
    legacy.channels.push_back({ 0, 24, kVertexFormatFloat, 4 });
    Stored stored = Store(legacy);
    VertexData read;
    CheckedReadValue(stored, read);
    EXPECT_EQ((ChannelInfo{ 0, 12, kVertexFormatUNorm8, 4 }), read.GetChannel(kShaderChannelColor));
    EXPECT_EQ((ChannelInfo{ 0, 16, kVertexFormatFloat, 2 }), read.GetChannel(kShaderChannelTexCoord0));
    EXPECT_EQ((ChannelInfo{ 0, 24, kVertexFormatFloat, 4 }), read.GetChannel(kShaderChannelTangent));
    EXPECT_FALSE(read.HasChannel(kShaderChannelTexCoord1));
}

TEST(VertexDataTransferTests, VersionTwoFormatBytesMoveDownByOne)
{
    // 3 moves down to 2 (UNorm8), while 2 lies below the shift and stays, so both stored bytes end
    // as the same format.
    for (uint8_t stored : { uint8_t(3), uint8_t(2) })
    {
        ChannelsVertexData old;
        old.version = 2;
        old.vertexCount = 1;
        old.channels.resize_initialized(kShaderChannelCount, ChannelInfo{});
        old.channels[kShaderChannelColor] = { 0, 0, stored, 4 };
        old.bytes.assign(4, 0xFF);
        Stored bytes = Store(old);
        VertexData read;
        CheckedReadValue(bytes, read);
        EXPECT_EQ(kVertexFormatUNorm8, read.GetChannel(kShaderChannelColor).format) << int(stored);
        ASSERT_NE(nullptr, read.GetDataPtr());
    }
}

TEST(VertexDataTransferTests, SecondComponentCountTravelsThroughTheFileAndTheFallback)
{
    ChannelsVertexData stored;
    stored.version = 3;
    stored.vertexCount = 1;
    stored.channels.resize_initialized(kShaderChannelCount, ChannelInfo{});
    // 0x34 means 4 components in bits 0-3 and 3 in bits 4-7. The first count alone sets the size:
    // 4 Float16 components make the 8 bytes below.
    stored.channels[kShaderChannelNormal] = { 0, 0, kVertexFormatFloat16, 0x34 };
    stored.bytes.assign(8, 0);
    Stored bytes = Store(stored);
    VertexData read;
    StreamReadValue(bytes, read);
    EXPECT_EQ(0x34, read.GetChannel(kShaderChannelNormal).dimension);
    GraphicsCaps caps;
    for (uint32_t& dimensions : caps.vertexFormatDimensions)
        dimensions = 0xF;
    // With Float16 at 0 and the other formats at 0xF, the normal is the one channel that has to
    // fall back. It becomes Float32 with the 3 from bits 4-7, not the 4 components stored.
    caps.vertexFormatDimensions[kVertexFormatFloat16] = 0;
    VertexFormatAndDimension formats[kShaderChannelCount];
    uint32_t changed = 0;
    read.GetDeviceSupportedFormats(caps, formats, changed);
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatFloat, 3), formats[kShaderChannelNormal]);
    EXPECT_EQ(ChannelBit(kShaderChannelNormal), changed);
}
