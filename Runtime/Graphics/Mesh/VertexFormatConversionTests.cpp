// Expected values follow the conversion rules by hand: UNorm8 = clamp x 255 + 0.5 truncated,
// SNorm8 = clamp x 127 + 0.5 rounded down, halves to nearest (IEEE 754 binary16: 1.0 = 0x3C00,
// 0.5 = 0x3800, 128/255 = 0x3804, -1.0078125 = 0xBC08).
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexFormatConversion.h"

#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // One channel of one stream, dimension components per vertex, vertices packed.
    struct Channel
    {
        // Index into the channel arrays and bit number in the mask. Convert needs the same value
        // on both sides, because channels are matched by index.
        int channel;
        VertexFormat format;
        uint32_t dimension;
    };

    // Converts count vertices of src (bytes of the source channel, packed) into the destination
    // channel; answers the destination bytes.
    std::vector<uint8_t> Convert(const Channel& from, const Channel& to, const std::vector<uint8_t>& source, uint32_t count)
    {
        StreamInfo sourceStreams[kMaxVertexStreams] = {};
        ChannelInfo sourceChannels[kShaderChannelCount] = {};
        sourceChannels[from.channel] = { 0, 0, uint8_t(from.format), uint8_t(from.dimension) };
        // With a single channel at offset 0 the stride is the channel's own size, so vertices
        // follow each other without gaps.
        sourceStreams[0] = { 1u << from.channel, 0, sourceChannels[from.channel].GetSize() };
        StreamInfo destinationStreams[kMaxVertexStreams] = {};
        ChannelInfo destinationChannels[kShaderChannelCount] = {};
        destinationChannels[to.channel] = { 0, 0, uint8_t(to.format), uint8_t(to.dimension) };
        destinationStreams[0] = { 1u << to.channel, 0, destinationChannels[to.channel].GetSize() };
        // Filled with zeros up front, so a channel that is left alone reads back as zeros.
        std::vector<uint8_t> destination(destinationStreams[0].stride * count, 0);
        ConvertVertexChannels(count, 1u << from.channel, sourceStreams, sourceChannels, source.data(), destinationStreams, destinationChannels, destination.data());
        return destination;
    }

    template<class T>
    std::vector<uint8_t> Bytes(std::initializer_list<T> values)
    {
        // The bytes are the in-memory representation of the values, so multi-byte expectations
        // depend on the machine's byte order.
        std::vector<uint8_t> bytes(values.size() * sizeof(T));
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    }

    template<class T>
    std::vector<T> As(const std::vector<uint8_t>& bytes)
    {
        // Rounds down to whole elements; trailing bytes that do not fill a T are dropped.
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }
}

TEST(VertexFormatConversionTests, PaddingOfPositionsAndNormals)
{
    const std::vector<uint8_t> position = Bytes<float>({ 1.0f, 2.0f, 3.0f });
    // Same format: the fourth component is zero.
    EXPECT_EQ((std::vector<float>{ 1, 2, 3, 0 }), As<float>(Convert({ 0, kVertexFormatFloat, 3 }, { 0, kVertexFormatFloat, 4 }, position, 1)));
    // Another format: positions get 1.0, everything else 0.
    EXPECT_EQ((std::vector<uint16_t>{ 0x3C00, 0x4000, 0x4200, 0x3C00 }), As<uint16_t>(Convert({ 0, kVertexFormatFloat, 3 }, { 0, kVertexFormatFloat16, 4 }, position, 1)));
    // The same input in channel 1 instead of 0: only the fourth component changes, from 0x3C00 to
    // 0x0000.
    EXPECT_EQ((std::vector<uint16_t>{ 0x3C00, 0x4000, 0x4200, 0x0000 }), As<uint16_t>(Convert({ 1, kVertexFormatFloat, 3 }, { 1, kVertexFormatFloat16, 4 }, position, 1)));
    // Truncation drops components.
    EXPECT_EQ((std::vector<float>{ 1.0f, 0.0f, 128.0f / 255.0f }),
              As<float>(Convert({ 3, kVertexFormatUNorm8, 4 }, { 3, kVertexFormatFloat, 3 }, Bytes<uint8_t>({ 255, 0, 128, 7 }), 1)));
}

TEST(VertexFormatConversionTests, FloatsIntoNormalisedBytes)
{
    // 1.2 and -0.3 are clamped to 255 and 0, and 0.5 gives 127.5 + 0.5 = 128.
    EXPECT_EQ((std::vector<uint8_t>{ 255, 0, 128 }), Convert({ 3, kVertexFormatFloat, 3 }, { 3, kVertexFormatUNorm8, 3 }, Bytes<float>({ 1.2f, -0.3f, 0.5f }), 1));
    // 0.5 gives floor(64.0) = 64 while -0.5 gives floor(-63.0) = -63, so the rounding is not
    // symmetric around zero. 2.0 is clamped to 127.
    EXPECT_EQ((std::vector<int8_t>{ 64, -63, -127, 127 }),
              As<int8_t>(Convert({ 1, kVertexFormatFloat, 4 }, { 1, kVertexFormatSNorm8, 4 }, Bytes<float>({ 0.5f, -0.5f, -1.0f, 2.0f }), 1)));
    // Halves go through floats.
    EXPECT_EQ((std::vector<uint8_t>{ 128, 255 }), Convert({ 4, kVertexFormatFloat16, 2 }, { 4, kVertexFormatUNorm8, 2 }, Bytes<uint16_t>({ 0x3800, 0x3C00 }), 1));
}

TEST(VertexFormatConversionTests, NormalisedBytesIntoFloatsAndHalves)
{
    // 128/255 is about 0.50196; halves between 0.5 and 1 are 1/2048 apart, and 0x3804 is 0.5 +
    // 4/2048 = 0.501953.
    EXPECT_EQ((std::vector<uint16_t>{ 0x3C00, 0x3804, 0x0000 }), As<uint16_t>(Convert({ 3, kVertexFormatUNorm8, 3 }, { 3, kVertexFormatFloat16, 3 }, Bytes<uint8_t>({ 255, 128, 0 }), 1)));
    // -128 is not clamped to -1.0 on the way to a half, which is why 0xBC08 is expected and not
    // 0xBC00.
    EXPECT_EQ((std::vector<uint16_t>{ 0xBC08, 0x3C00 }), As<uint16_t>(Convert({ 1, kVertexFormatSNorm8, 2 }, { 1, kVertexFormatFloat16, 2 }, Bytes<int8_t>({ -128, 127 }), 1)));
    const std::vector<float> floats = As<float>(Convert({ 1, kVertexFormatSNorm8, 2 }, { 1, kVertexFormatFloat, 2 }, Bytes<int8_t>({ -128, 127 }), 1));
    EXPECT_FLOAT_EQ(-1.007874f, floats[0]);
    EXPECT_FLOAT_EQ(1.0f, floats[1]);
    // Every byte's half is the one nearest to its exact quotient.
    for (int b = 0; b < 256; ++b)
    {
        // A call with one vertex and one component per byte value, so each of the 256 table
        // entries is read through the public function.
        const uint16_t half = As<uint16_t>(Convert({ 3, kVertexFormatUNorm8, 1 }, { 3, kVertexFormatFloat16, 1 }, Bytes<uint8_t>({ uint8_t(b) }), 1))[0];
        const double exact = b / 255.0;
        for (int step : { -1, 1 })
        {
            // Leaves out the step below byte 0: its half 0x0000 would wrap to 0xFFFF, a NaN, and a
            // comparison with NaN fails.
            if (b + step >= 0 && b + step <= 255)
            {
                EXPECT_LE(std::abs(HalfToFloat(half) - exact), std::abs(HalfToFloat(uint16_t(half + step)) - exact) + 1e-12) << b;
            }
        }
    }
}

TEST(VertexFormatConversionTests, IntegersWrapLikeCasts)
{
    // The sign is extended before the value is stored, so -1 fills all 32 bits.
    EXPECT_EQ((std::vector<uint32_t>{ 4294967295u, 5u }), As<uint32_t>(Convert({ 13, kVertexFormatSInt16, 2 }, { 13, kVertexFormatUInt32, 2 }, Bytes<int16_t>({ -1, 5 }), 1)));
    // 70000 - 65536 = 4464; the second component has no source and is zero.
    EXPECT_EQ((std::vector<uint16_t>{ 4464, 0 }), As<uint16_t>(Convert({ 13, kVertexFormatUInt32, 1 }, { 13, kVertexFormatUInt16, 2 }, Bytes<uint32_t>({ 70000 }), 1)));
    // Same size on both sides: the bits 0xFF stay as they are and only their reading changes from
    // 255 to -1.
    EXPECT_EQ((std::vector<int8_t>{ -1 }), As<int8_t>(Convert({ 13, kVertexFormatUInt8, 1 }, { 13, kVertexFormatSInt8, 1 }, Bytes<uint8_t>({ 255 }), 1)));
    // Integer padding is zero, positions included.
    EXPECT_EQ((std::vector<uint16_t>{ 9, 0, 0, 0 }), As<uint16_t>(Convert({ 0, kVertexFormatUInt8, 1 }, { 0, kVertexFormatUInt16, 4 }, Bytes<uint8_t>({ 9 }), 1)));
}

TEST(VertexFormatConversionTests, UnsupportedPairsLogOncePerCallAndLeaveTheChannel)
{
    struct Case
    {
        Channel from, to;
    };
    // In order: float to integer, a source format outside both groups, and the two byte formats
    // whose plain reinterpretation is also refused, UNorm8 to SNorm8 and SNorm8 to SInt8.
    const Case cases[] = {
        { { 0, kVertexFormatFloat, 2 }, { 0, kVertexFormatUInt8, 2 } },
        { { 0, kVertexFormatUNorm16, 2 }, { 0, kVertexFormatFloat, 2 } },
        { { 3, kVertexFormatUNorm8, 2 }, { 3, kVertexFormatSNorm8, 2 } },
        { { 3, kVertexFormatSNorm8, 2 }, { 3, kVertexFormatSInt8, 2 } },
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        // Eight bytes per vertex cover the widest source here, two floats. The nonzero fill makes
        // a copied byte stand out against the zeroed destination.
        const std::vector<uint8_t> source(8 * 3, 0x7F);
        const std::vector<uint8_t> result = Convert(c.from, c.to, source, 3);
        ASSERT_EQ(1u, log.Count());
        // The dimensions are fixed text because each case has two components on both sides.
        EXPECT_EQ("Unsupported conversion of vertex data (format " + std::to_string(c.from.format) + " to " + std::to_string(c.to.format) + ", dimensions 2 to 2)",
                  log.Messages()[0]);
        EXPECT_EQ("Runtime/Graphics/Mesh/VertexData", log.Files()[0]);
        for (uint8_t byte : result)
            EXPECT_EQ(0, byte);
    }
    // No vertices: nothing written, the error still logged.
    TestLogCapture log;
    // The error comes before the check for zero vertices, so it is expected even with an empty
    // source.
    Convert({ 0, kVertexFormatFloat, 2 }, { 0, kVertexFormatUInt8, 2 }, {}, 0);
    EXPECT_EQ(1u, log.Count());
}

TEST(VertexFormatConversionTests, ChannelsAcrossStreamsAndStrides)
{
    // Source: positions and uv0 interleaved in stream 0; destination: uv0 alone in stream 1.
    VertexData source;
    // Mask 0x11 selects channels 0 and 4. Three floats of position and two of uv make 20 bytes per
    // vertex, or 15 floats for the three vertices.
    source.UpdateLayout(3, 0x11, 0, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
    source.SetDataPointer(VertexData::AllocateDataBuffer(size_t(source.GetDataSize())));
    float* bytes = reinterpret_cast<float*>(source.GetDataPtr());
    // Each float holds its own index, so vertex v has its position at 5v to 5v + 2 and its uv at
    // 5v + 3 and 5v + 4. A wrong stride or offset shows up as a wrong number.
    for (int i = 0; i < 15; ++i)
        bytes[i] = float(i);
    ChannelOrder order = ChannelOrder::Identity();
    order.entries[4] = 0x14;
    VertexFormatAndDimension formats[kShaderChannelCount];
    // The defaults are copied first so that only the uv format differs and positions remain plain
    // floats.
    std::memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
    formats[kShaderChannelTexCoord0] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 2);
    VertexData converted(source, 0x11, order, formats, kMemVertexData);
    // The positions alone take 3 x 12 = 36 bytes; the second stream is expected at 48, the next
    // multiple of 16.
    ASSERT_EQ(48u, converted.GetStream(1).offset);
    const uint16_t* uv = reinterpret_cast<const uint16_t*>(converted.GetChannelDataPtr(kShaderChannelTexCoord0));
    for (int v = 0; v < 3; ++v)
    {
        // For v = 1 this expects the halves of 8 and 9. The destination uv is packed, two halves
        // per vertex, although its source was interleaved.
        EXPECT_EQ(FloatToHalf(float(5 * v + 3)), uv[2 * v]);
        EXPECT_EQ(FloatToHalf(float(5 * v + 4)), uv[2 * v + 1]);
    }
    const float* positions = reinterpret_cast<const float*>(converted.GetChannelDataPtr(kShaderChannelVertex));
    // Float 3 of the packed positions is x of the second vertex, which was float 5 in the source.
    EXPECT_EQ(5.0f, positions[3]);
}
