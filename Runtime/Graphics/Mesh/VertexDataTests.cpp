/*
 * Checks layout arithmetic, buffer handling, conversion and device format fallback of VertexData
 * against small layouts worked out by hand. Most tests describe channels with UpdateLayout, which
 * leaves the buffer alone, then attach a zeroed one with AllocateDataBuffer and SetDataPointer
 * where bytes matter. Custom formats start as a copy of the defaults with a channel or two
 * replaced. An order byte holds the stream in its high four bits and the channel in its low four,
 * so 0x14 puts channel 4 in stream 1.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    constexpr uint32_t Bit(int channel) { return 1u << channel; }

    // Every channel at its default format.
    const VertexFormatAndDimension* Defaults() { return kDefaultVertexChannelFormats; }

    // Overwrites the front of the identity order; later entries keep their identity byte. A
    // channel can therefore be named twice: { 0x00, 0x14 } still has 0x04 at entry 4, and the
    // tests expect the first mention to decide the stream. The list must not be longer than the
    // entries.
    ChannelOrder OrderOf(std::initializer_list<uint8_t> bytes)
    {
        ChannelOrder order = ChannelOrder::Identity();
        size_t i = 0;
        for (uint8_t byte : bytes)
            order.entries[i++] = byte;
        return order;
    }
}

TEST(VertexDataTests, ChannelNamesAndDefaults)
{
    EXPECT_STREQ("vertices", GetShaderChannelName(kShaderChannelVertex));
    EXPECT_STREQ("uv", GetShaderChannelName(kShaderChannelTexCoord0));
    EXPECT_STREQ("uv8", GetShaderChannelName(kShaderChannelTexCoord7));
    EXPECT_STREQ("blend indices", GetShaderChannelName(kShaderChannelBlendIndices));
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatUNorm8, 4), kDefaultVertexChannelFormats[kShaderChannelColor]);
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatUInt32, 4), kDefaultVertexChannelFormats[kShaderChannelBlendIndices]);
    // The component count sits in the high byte and the format in the low one.
    EXPECT_EQ(0x0302, MakeVertexFormatAndDimension(kVertexFormatUNorm8, 3));
    VertexData empty;
    // A layout without channels counts as standard, because the conditions apply only to channels
    // that are present.
    EXPECT_TRUE(empty.IsStandardLayout());
    EXPECT_EQ(nullptr, empty.GetDataPtr());
}

TEST(VertexDataTests, ChannelsOnlyInStreamOneLeaveStreamZeroEmpty)
{
    VertexData data;
    data.UpdateLayout(5, Bit(kShaderChannelVertex), 0, OrderOf({ 0x10 }), Defaults());
    // An empty stream takes no space, so stream 1 starts at 0 rather than at a later multiple of
    // 16. The size is 5 vertices of 12 bytes.
    EXPECT_EQ(0u, data.GetStream(0).stride);
    EXPECT_EQ(0u, data.GetStream(1).offset);
    EXPECT_EQ(12u, data.GetStream(1).stride);
    EXPECT_EQ(Bit(kShaderChannelVertex), data.GetStream(1).channelMask);
    EXPECT_EQ(60u, data.GetDataSize());
}

TEST(VertexDataTests, SecondStreamStartsAtTheNextMultipleOfSixteenAndTheBufferIsZeroed)
{
    VertexData data;
    // Positions in stream 0, normals in stream 1: 3 vertices of stride 12 end at 36.
    data.UpdateLayout(3, Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal), 0, OrderOf({ 0x00, 0x11 }), Defaults());
    // 36 rounds up to 48. Only the start of a stream is aligned, not its end, so the size is 48 +
    // 36 = 84 and not 96. The vertex size adds the strides of both streams.
    EXPECT_EQ(48u, data.GetStream(1).offset);
    EXPECT_EQ(84u, data.GetDataSize());
    EXPECT_EQ(24u, data.GetVertexSize());
    uint8_t* buffer = VertexData::AllocateDataBuffer(size_t(data.GetDataSize()));
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer) % 32);
    // The 16 bytes of slack lie beyond GetDataSize() but must be zero as well.
    for (size_t i = 0; i < data.GetDataSize() + 16; ++i)
        ASSERT_EQ(0, buffer[i]) << i;
    // The data takes over the buffer here, which is why the test does not free it.
    data.SetDataPointer(buffer);
    EXPECT_EQ(buffer + 48, data.GetChannelDataPtr(kShaderChannelNormal));
    EXPECT_EQ(nullptr, VertexData::AllocateDataBuffer(0));
}

TEST(VertexDataTests, ReallocateKeepsTheBytesAndZeroesTheGrowth)
{
    uint8_t* buffer = VertexData::AllocateDataBuffer(8);
    // The slack is dirtied too. Bytes 8 to 23 then hold 0xAB before the growth, so the zero check
    // below shows that the old slack is cleared and not carried over as vertex data.
    std::memset(buffer, 0xAB, 8 + 16);
    buffer = VertexData::ReallocateDataBuffer(buffer, 40, 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(0xAB, buffer[i]);
    for (size_t i = 8; i < 40 + 16; ++i)
        ASSERT_EQ(0, buffer[i]) << i;
    VertexData::FreeDataBuffer(buffer);
}

TEST(VertexDataTests, UpdateLayoutRemovesAddsAndSkipsChannelsMissingFromTheOrder)
{
    VertexData data;
    data.UpdateLayout(4, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord0), 0, ChannelOrder::Identity(), Defaults());
    // Positions take 12 bytes and colour 4, which puts the coordinates at 16. Once colour is
    // removed below, they close the gap and move to 12.
    EXPECT_EQ(16u, data.GetChannel(kShaderChannelTexCoord0).offset);
    EXPECT_TRUE(data.IsStandardLayout());

    data.UpdateLayout(4, 0, Bit(kShaderChannelColor), ChannelOrder::Identity(), Defaults());
    const ChannelInfo absent = {};
    // A removed channel must be all zero, not merely missing from the mask, since layouts are
    // compared byte for byte.
    EXPECT_EQ(absent, data.GetChannel(kShaderChannelColor));
    EXPECT_EQ(Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), data.GetChannelMask());
    EXPECT_EQ(12u, data.GetChannel(kShaderChannelTexCoord0).offset);

    // A channel added whose byte is not in the order stays absent.
    data.UpdateLayout(4, Bit(kShaderChannelNormal), 0, OrderOf({ 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 }), Defaults());
    // None of the 14 entries names channel 1, so the normals find no place and their mask bit is
    // dropped, while the two channels that were already there are kept.
    EXPECT_FALSE(data.HasChannel(kShaderChannelNormal));
    EXPECT_EQ(Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), data.GetChannelMask());
}

TEST(VertexDataTests, SetDimensionKeepsTheSecondCount)
{
    // The low four bits of 0x43 are the component count and the high four a second count. Setting
    // 2 changes only the low part, and the size follows from that part alone: 2 halves of 2 bytes
    // are 4.
    ChannelInfo channel = { 0, 0, kVertexFormatFloat16, 0x43 };
    channel.SetDimension(2);
    EXPECT_EQ(0x42, channel.dimension);
    EXPECT_EQ(4u, channel.GetSize());
}

TEST(VertexDataTests, StandardLayoutTest)
{
    struct Case
    {
        const char* what;
        uint32_t mask;
        ChannelOrder order;
        bool standard;
    };
    // Mask 0x1F is channels 0 to 4. The second case puts normals at offset 0 and positions at 12,
    // so it fails on order alone, although formats and stream are right.
    const Case cases[] = {
        { "positions, normals, tangents, colour, uv0", 0x1F, ChannelOrder::Identity(), true },
        { "positions after normals", 0x3, OrderOf({ 0x01, 0x00 }), false },
        { "uv0 in stream 1", 0x11, OrderOf({ 0x00, 0x14 }), false },
        { "positions only", 0x1, ChannelOrder::Identity(), true },
    };
    for (const Case& c : cases)
    {
        VertexData data;
        data.UpdateLayout(2, c.mask, 0, c.order, Defaults());
        EXPECT_EQ(c.standard, data.IsStandardLayout()) << c.what;
    }
    // Colour and texture coordinates whose packed size is no multiple of 4.
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::memcpy(formats, Defaults(), sizeof(formats));
    // Three single bytes are the whole tail after the positions, and 3 is not a multiple of 4.
    formats[kShaderChannelColor] = MakeVertexFormatAndDimension(kVertexFormatUNorm8, 3);
    VertexData odd;
    odd.UpdateLayout(2, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor), 0, ChannelOrder::Identity(), formats);
    EXPECT_FALSE(odd.IsStandardLayout());
}

TEST(VertexDataTests, FillChannelDefaultsWritesOnesIntoColourBytesEvenAsFloat)
{
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::memcpy(formats, Defaults(), sizeof(formats));
    formats[kShaderChannelColor] = MakeVertexFormatAndDimension(kVertexFormatFloat, 4);
    VertexData data;
    data.UpdateLayout(3, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor), 0, ChannelOrder::Identity(), formats);
    data.SetDataPointer(VertexData::AllocateDataBuffer(size_t(data.GetDataSize())));
    // 0x11 differs from both fill values, so an untouched byte can be told from a written one.
    std::memset(data.GetDataPtr(), 0x11, size_t(data.GetDataSize()));
    // Asks for 5 vertices from vertex 1 where only 1 and 2 exist; the count has to be clipped or
    // the write would run past the data.
    data.FillChannelDefaults(1, 5, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor));
    const uint8_t* bytes = data.GetDataPtr();
    const uint32_t stride = data.GetStream(0).stride;
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(0x11, bytes[i]);
    for (uint32_t v = 1; v < 3; ++v)
        for (uint32_t i = 0; i < stride; ++i)
            EXPECT_EQ(i < 12 ? 0x00 : 0xFF, bytes[v * stride + i]) << v << " " << i;
}

TEST(VertexDataTests, SwapEndiannessSwapsFloatsAndHalvesOnly)
{
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::memcpy(formats, Defaults(), sizeof(formats));
    formats[kShaderChannelNormal] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 2);
    formats[kShaderChannelColor] = MakeVertexFormatAndDimension(kVertexFormatUNorm8, 4);
    VertexData data;
    data.UpdateLayout(1, Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelColor), 0, ChannelOrder::Identity(), formats);
    data.SetDataPointer(VertexData::AllocateDataBuffer(size_t(data.GetDataSize())));
    uint8_t* bytes = data.GetDataPtr();
    // Each byte holds its own index, so the expected array reads as the source index of every byte
    // after the swap.
    for (uint32_t i = 0; i < data.GetVertexSize(); ++i)
        bytes[i] = uint8_t(i);
    data.SwapEndianness();
    // Three floats reverse in groups of four, the two halves at 12 to 15 in pairs, and the colour
    // at 16 to 19 stays, as single bytes have no order.
    const uint8_t expected[20] = { 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 13, 12, 15, 14, 16, 17, 18, 19 };
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(expected[i], bytes[i]) << i;
}

TEST(VertexDataTests, CopyConstructorsCopyEqualLayoutsAndConvertOthers)
{
    VertexData source;
    source.UpdateLayout(2, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), 0, ChannelOrder::Identity(), Defaults());
    source.SetDataPointer(VertexData::AllocateDataBuffer(size_t(source.GetDataSize())));
    // Two vertices of 20 bytes: three position floats, then two coordinates. Vertex 1 starts at
    // the sixth value, so its position is 4, 5, 6.
    const float values[10] = { 1, 2, 3, 0.25f, 0.5f, 4, 5, 6, 0.75f, 1 };
    std::memcpy(source.GetDataPtr(), values, sizeof(values));

    // Keeping the source's order and formats yields an equal layout, which is the block copy path.
    VertexData copy(source, source.GetChannelMask(), kMemVertexData);
    ASSERT_TRUE(VertexData::LayoutEquals(source, copy));
    EXPECT_EQ(0, std::memcmp(values, copy.GetDataPtr(), sizeof(values)));

    // Only positions, as halves, into stream 1; the texture coordinates the source lacks as
    // colour stay zero.
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::memcpy(formats, Defaults(), sizeof(formats));
    formats[kShaderChannelVertex] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 4);
    VertexData halves(source, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor), OrderOf({ 0x10, 0x13 }), formats, kMemVertexData);
    const uint16_t* positions = reinterpret_cast<const uint16_t*>(halves.GetChannelDataPtr(kShaderChannelVertex));
    ASSERT_NE(nullptr, positions);
    // As halves, 1, 2 and 3 are 0x3C00, 0x4000 and 0x4200. The source has no fourth component, and
    // the conversion fills it with 1, not 0.
    EXPECT_EQ(0x3C00, positions[0]);
    EXPECT_EQ(0x4000, positions[1]);
    EXPECT_EQ(0x4200, positions[2]);
    EXPECT_EQ(0x3C00, positions[3]);
    // Vertex 1 after the 12 bytes of vertex 0 (halves and colour).
    EXPECT_EQ(0x4400, positions[6]);
    const uint8_t* colours = halves.GetChannelDataPtr(kShaderChannelColor);
    // Visits the four colour bytes of both vertices, 12 bytes apart. They keep the zeros of the
    // fresh buffer because no source channel is converted into them.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0, colours[12 * (i / 4) + i % 4]);
    EXPECT_EQ(12u, halves.GetStream(1).stride);
}

TEST(VertexDataTests, ChannelOrderOfALayout)
{
    VertexData ascending;
    ascending.UpdateLayout(1, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), 0, OrderOf({ 0x00, 0x14 }), Defaults());
    EXPECT_TRUE(ascending.IsChannelOrderAscending());
    ChannelOrder order = ascending.GetChannelOrder();
    // In the ascending case entry c describes channel c, with its stream in the high bits. Channel
    // 1 is absent and so gets stream 0.
    EXPECT_EQ(0x00, order.entries[0]);
    EXPECT_EQ(0x14, order.entries[4]);
    EXPECT_EQ(0x01, order.entries[1]);

    VertexData tangentFirst;
    tangentFirst.UpdateLayout(1, Bit(kShaderChannelVertex) | Bit(kShaderChannelTangent), 0, OrderOf({ 0x02, 0x00 }), Defaults());
    EXPECT_FALSE(tangentFirst.IsChannelOrderAscending());
    order = tangentFirst.GetChannelOrder();
    // Tangents lie at offset 0 and positions at 16, so offsets fall as the index rises. The
    // present channels come first by offset, then the absent ones starting with channel 1.
    EXPECT_EQ(0x02, order.entries[0]);
    EXPECT_EQ(0x00, order.entries[1]);
    EXPECT_EQ(0x01, order.entries[2]);
}

TEST(VertexDataTests, BuildChannelLayoutMirrorsTheLastChannel)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    const uint32_t stride = BuildChannelLayout(channels, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), Bit(kShaderChannelTexCoord1) | Bit(kShaderChannelNormal));
    // Positions fill 0 to 11 and the coordinates 12 to 19. Mirrored channels add nothing to the
    // stride.
    EXPECT_EQ(20u, stride);
    EXPECT_EQ((ChannelInfo{ 0, 12, kVertexFormatFloat, 2 }), channels[kShaderChannelTexCoord1]);
    // Channels are visited by index, so a mirror copies the nearest earlier channel of the mask:
    // normals (1) repeat positions (0), and the second coordinates repeat the first.
    EXPECT_EQ(channels[kShaderChannelVertex], channels[kShaderChannelNormal]);

    ChannelInfo mixed[kShaderChannelCount] = {};
    VertexFormatAndDimension formats[kShaderChannelCount] = {};
    formats[kShaderChannelVertex] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 4);
    // Four halves take 8 bytes, then the default colour 4. The colour's entry in formats is zero
    // and must not be used, since the channel is only in the default mask.
    EXPECT_EQ(12u, BuildChannelLayoutWithDefaults(mixed, formats, Bit(kShaderChannelVertex), Bit(kShaderChannelColor), 0));
    EXPECT_EQ((ChannelInfo{ 0, 8, kVertexFormatUNorm8, 4 }), mixed[kShaderChannelColor]);
}

TEST(VertexDataTests, DeviceSupportedFormats)
{
    struct Case
    {
        const char* what;
        VertexFormatAndDimension channel;
        // Indexed by format. Bit n - 1 says that n components can be read, so 8 means only 4, 2
        // means only 2 and 0xF means 1 to 4.
        uint32_t caps[kVertexFormatCount];
        VertexFormatAndDimension expected;
    };
    const uint32_t all = 0xF;
    // More components are tried before another format: UNorm8 x 3 becomes UNorm8 x 4 if that is
    // readable. Otherwise normalized bytes go to Float16 and then Float, and integers to wider
    // integers. The last case shows that the end of a chain is taken even when its own bits are 0.
    const Case cases[] = {
        { "UNorm8 x 3 with UNorm8 only as 4", MakeVertexFormatAndDimension(kVertexFormatUNorm8, 3), { all, all, 8, 8, all, all, all, all, all, all, all, all },
          MakeVertexFormatAndDimension(kVertexFormatUNorm8, 4) },
        { "UNorm8 x 3 without UNorm8", MakeVertexFormatAndDimension(kVertexFormatUNorm8, 3), { all, all, 0, 0, all, all, all, all, all, all, all, all },
          MakeVertexFormatAndDimension(kVertexFormatFloat16, 3) },
        { "UNorm8 x 3 without UNorm8, halves only as 4", MakeVertexFormatAndDimension(kVertexFormatUNorm8, 3), { all, 8, 0, 0, all, all, all, all, all, all, all, all },
          MakeVertexFormatAndDimension(kVertexFormatFloat16, 4) },
        { "UNorm8 x 3 without UNorm8 or halves", MakeVertexFormatAndDimension(kVertexFormatUNorm8, 3), { all, 0, 0, 0, all, all, all, all, all, all, all, all },
          MakeVertexFormatAndDimension(kVertexFormatFloat, 3) },
        { "UInt8 x 2 up the integer chain", MakeVertexFormatAndDimension(kVertexFormatUInt8, 2), { all, all, all, all, all, all, 0, 0, 0, 0, 2, 2 },
          MakeVertexFormatAndDimension(kVertexFormatUInt32, 2) },
        { "SInt16 x 1 stops at SInt32", MakeVertexFormatAndDimension(kVertexFormatSInt16, 1), { all, all, all, all, all, all, 0, 0, 0, 0, 0, 0 },
          MakeVertexFormatAndDimension(kVertexFormatSInt32, 1) },
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        std::memcpy(caps.vertexFormatDimensions, c.caps, sizeof(c.caps));
        VertexFormatAndDimension formats[kShaderChannelCount];
        std::memcpy(formats, Defaults(), sizeof(formats));
        // The colour channel merely carries the pair under test, integer formats included.
        // Positions stay at a format every case supports, so they must come back unchanged.
        formats[kShaderChannelColor] = c.channel;
        VertexData data;
        data.UpdateLayout(1, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor), 0, ChannelOrder::Identity(), formats);
        VertexFormatAndDimension result[kShaderChannelCount];
        // Starts with stray bits so that a result merely combined with the old value would fail
        // the exact comparison below.
        uint32_t changed = 0xFFFF;
        data.GetDeviceSupportedFormats(caps, result, changed);
        EXPECT_EQ(c.expected, result[kShaderChannelColor]) << c.what;
        EXPECT_EQ(c.expected != c.channel ? Bit(kShaderChannelColor) : 0u, changed) << c.what;
        EXPECT_EQ(formats[kShaderChannelVertex], result[kShaderChannelVertex]) << c.what;
    }
}

TEST(VertexDataTests, DeviceSupportedFormatsWidenSkinnedPositionsUnlessTheDeviceTakesThem)
{
    GraphicsCaps caps;
    for (uint32_t& dimensions : caps.vertexFormatDimensions)
        dimensions = 0xF;
    // Without halves the normals must change in both calls. UNorm16 stays readable, so any change
    // to the positions comes from the skinning flag and not from format support.
    caps.vertexFormatDimensions[kVertexFormatFloat16] = 0;
    VertexFormatAndDimension formats[kShaderChannelCount];
    std::memcpy(formats, Defaults(), sizeof(formats));
    formats[kShaderChannelVertex] = MakeVertexFormatAndDimension(kVertexFormatUNorm16, 4);
    formats[kShaderChannelNormal] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 4);
    VertexData data;
    data.UpdateLayout(1, Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelBlendIndices), 0, ChannelOrder::Identity(), formats);
    VertexFormatAndDimension result[kShaderChannelCount];
    uint32_t changed = 0;

    caps.allowsPackedSkinnedVertices = true;
    data.GetDeviceSupportedFormats(caps, result, changed);
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatUNorm16, 4), result[kShaderChannelVertex]);
    // Plain fallback keeps the component count, so four halves become four floats.
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatFloat, 4), result[kShaderChannelNormal]);
    EXPECT_EQ(Bit(kShaderChannelNormal), changed);

    caps.allowsPackedSkinnedVertices = false;
    data.GetDeviceSupportedFormats(caps, result, changed);
    // With the flag off and blend indices in the layout, positions and normals both become three
    // floats, whatever count they had. That differs from the fallback above, which left the
    // normals at four.
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatFloat, 3), result[kShaderChannelVertex]);
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatFloat, 3), result[kShaderChannelNormal]);
    EXPECT_EQ(Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal), changed);
}

TEST(VertexDataTests, StridedChannelPointersAndTheFormatCheckedOne)
{
    VertexData data;
    // 99 is a value no call should return, so each check shows that the stride is written on
    // failure too. The same reset is repeated before later calls.
    uint32_t stride = 99;
    EXPECT_EQ(nullptr, data.GetChannelDataStrided(kShaderChannelVertex, 0, stride)); // no data
    EXPECT_EQ(1u, stride);

    // Positions in stream 0, normals and two-float coordinates in stream 1.
    data.Resize(3, Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0), OrderOf({ 0x00, 0x11, 0x14 }), Defaults());
    uint8_t* streamOne = data.GetDataPtr() + data.GetStream(1).offset;
    // Stream 1 holds a 12-byte normal and 8 bytes of coordinates, hence stride 20. Vertex 2 starts
    // at 40 and its coordinates at 52.
    EXPECT_EQ(streamOne + 2 * 20 + 12, data.GetChannelDataStrided(kShaderChannelTexCoord0, 2, stride));
    EXPECT_EQ(20u, stride);
    EXPECT_EQ(data.GetDataPtr() + 12, data.GetChannelDataStrided(kShaderChannelVertex, 1, stride));
    EXPECT_EQ(12u, stride);
    stride = 99;
    EXPECT_EQ(nullptr, data.GetChannelDataStrided(-1, 0, stride));
    EXPECT_EQ(1u, stride);
    stride = 99;
    EXPECT_EQ(nullptr, data.GetChannelDataStrided(kShaderChannelColor, 0, stride)); // absent
    EXPECT_EQ(1u, stride);

    struct Case
    {
        int channel;
        uint32_t format, minDimension;
        bool found;
    };
    // The format must match exactly, since the caller will read the bytes as they are: a request
    // for halves on a float channel fails instead of converting.
    const Case cases[] =
    {
        { kShaderChannelTexCoord0, kVertexFormatFloat, 2, true },
        { kShaderChannelTexCoord0, kVertexFormatFloat, 3, false }, // right format, too few components
        { kShaderChannelTexCoord0, kVertexFormatFloat16, 2, false },
        { kShaderChannelColor, kVertexFormatUNorm8, 4, false },
        { -1, kVertexFormatFloat, 1, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.minDimension);
        stride = 99;
        uint8_t* found = data.GetChannelDataIfFormat(c.channel, c.format, c.minDimension, stride);
        EXPECT_EQ(c.found, found != nullptr);
        // This accessor reports stride 0 on failure, while GetChannelDataStrided above reports 1.
        // Callers cannot treat the two alike.
        EXPECT_EQ(c.found ? 20u : 0u, stride);
        if (c.found)
        {
            EXPECT_EQ(streamOne + 12, found);
        }
    }
}
