/*
 * Checks format interning, declaration slots, default streams and the static record table through
 * a device that stores each layout it is asked to declare. A test reads back the stream, offset,
 * format and dimension of single channels, and takes the number of stored layouts as a sign of
 * whether a declaration was cached or built. Most tests use local formats or managers; the static
 * record test works on the process-wide table and manager, so it empties the table before and
 * after.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    constexpr uint32_t MaskBit(int channel) { return 1u << channel; }

    // Keeps every layout it is asked to declare.
    class DeclaringDevice : public RecordingGfxDevice
    {
    public:
        VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
        {
            // One entry per declaration actually built, so an unchanged size after a call means a
            // cache answered it.
            layouts.push_back(channels);
            declarations.push_back(std::make_unique<VertexDeclaration>(channels));
            return declarations.back().get();
        }
        std::vector<VertexChannelsInfo> layouts;
        // The device owns the declarations, and a format holds only plain pointers to them, so
        // those pointers end with the device.
        std::vector<std::unique_ptr<VertexDeclaration>> declarations;
    };

    // Rebuilds the device's descriptor as a ChannelInfo, so that all four fields can be compared
    // at once.
    ChannelInfo Entry(const VertexChannelsInfo& layout, int channel)
    {
        const VertexChannelDesc& d = layout.channels[channel];
        return ChannelInfo{ d.stream, d.offset, d.format, d.dimension };
    }

    std::vector<ChannelInfo> Layout(uint32_t mask)
    {
        // Starts from a full array of empty entries, because a format copies kShaderChannelCount
        // of them whatever the mask holds.
        std::vector<ChannelInfo> channels(kShaderChannelCount, ChannelInfo{});
        BuildChannelLayout(channels.data(), mask, 0);
        return channels;
    }
}

TEST(MeshVertexFormatTests, EqualLayoutsShareOneFormat)
{
    // A manager of its own starts empty, so the exact format counts below do not depend on other
    // tests.
    MeshVertexFormatManager manager;
    std::vector<ChannelInfo> a = Layout(MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelTexCoord0));
    std::vector<ChannelInfo> b = a;
    EXPECT_EQ(manager.GetVertexFormat(a.data()), manager.GetVertexFormat(b.data()));
    EXPECT_EQ(1u, manager.GetFormatCount());
    // Changing one offset is enough for a different key, while the channel mask and stream count
    // checked below stay the same.
    b[kShaderChannelTexCoord0].offset = 16;
    MeshVertexFormat* other = manager.GetVertexFormat(b.data());
    EXPECT_NE(manager.GetVertexFormat(a.data()), other);
    EXPECT_EQ(2u, manager.GetFormatCount());
    EXPECT_EQ(MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelTexCoord0), other->GetChannelMask());
    EXPECT_EQ(1, other->GetStreamCount());
}

TEST(MeshVertexFormatTests, MissingTextureCoordinatesReadTheLowerOne)
{
    DeclaringDevice device;
    std::vector<ChannelInfo> channels = Layout(MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelTexCoord0));
    MeshVertexFormat format(channels.data());
    const uint32_t required = MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelTexCoord0) | MaskBit(kShaderChannelTexCoord1) | MaskBit(kShaderChannelTexCoord2);
    // Texture coordinates 1 and 2 are missing; the group of 2 wins and gives 2 << 1 = 4.
    EXPECT_EQ(4, MeshVertexFormat::GetDeclarationSlot(required, format.GetChannelMask()));
    EXPECT_FALSE(NeedsDefaultVertexStream(required, format.GetChannelMask()));
    VertexDeclaration* declaration = format.GetVertexDeclaration(device, required);
    ASSERT_NE(nullptr, declaration);
    ASSERT_EQ(1u, device.layouts.size());
    const VertexChannelsInfo& layout = device.layouts[0];
    // Texture coordinate 3 was not required, but slot 4 covers the whole group 0 to 3, so it is
    // declared as well and also reads coordinate 0.
    for (int c : { kShaderChannelTexCoord1, kShaderChannelTexCoord2, kShaderChannelTexCoord3 })
        EXPECT_EQ(channels[kShaderChannelTexCoord0], Entry(layout, c)) << c;
    EXPECT_FALSE(layout.IsPresent(kShaderChannelColor));
    EXPECT_EQ(1, declaration->usesStream[0]);
    EXPECT_EQ(0, declaration->usesStream[1]);
    // The slot caches it until the device goes.
    EXPECT_EQ(declaration, format.GetVertexDeclaration(device, required));
    EXPECT_EQ(1u, device.layouts.size());
    // Without this the slot would return the first device's declaration and the next device would
    // record no layout.
    format.ClearDeclarations();
    DeclaringDevice next;
    EXPECT_NE(nullptr, format.GetVertexDeclaration(next, required));
    EXPECT_EQ(1u, next.layouts.size());
}

TEST(MeshVertexFormatTests, MissingColourComesFromTheDefaultStream)
{
    DeclaringDevice device;
    std::vector<ChannelInfo> channels = Layout(MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelTexCoord0));
    MeshVertexFormat format(channels.data());
    const uint32_t required = MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelColor) | MaskBit(kShaderChannelTexCoord0);
    EXPECT_EQ(1, MeshVertexFormat::GetDeclarationSlot(required, format.GetChannelMask()));
    EXPECT_TRUE(NeedsDefaultVertexStream(required, format.GetChannelMask()));
    format.GetVertexDeclaration(device, required);
    ASSERT_EQ(1u, device.layouts.size());
    // The format has one stream, so the default stream is number 1, and colour lies at offset 4 in
    // it.
    EXPECT_EQ((ChannelInfo{ 1, 4, kVertexFormatUNorm8, 4 }), Entry(device.layouts[0], kShaderChannelColor));
    // The normal was not required either; slot 1 brings in normal, tangent and colour together.
    EXPECT_EQ((ChannelInfo{ 1, 8, kVertexFormatUNorm8, 4 }), Entry(device.layouts[0], kShaderChannelNormal));
    EXPECT_EQ(channels[kShaderChannelTexCoord0], Entry(device.layouts[0], kShaderChannelTexCoord0));

    VertexStreamSource sources[VertexStreamList::kCapacity];
    // The list starts with one entry in place of the mesh's own stream, so the default buffer
    // lands at index 1, the stream number the declaration uses. The null buffer in entry 0 does
    // not matter, since Add looks only at the stream being added.
    VertexStreamList list = { sources, 1 };
    sources[0].buffer = nullptr;
    ASSERT_TRUE(AddDefaultVertexStream(device, list, 6, required, format.GetChannelMask()));
    ASSERT_EQ(2, list.count);
    EXPECT_NE(nullptr, sources[1].buffer);
    EXPECT_EQ(20u, sources[1].stride);
}

TEST(MeshVertexFormatTests, DefaultStreamNeeds)
{
    const uint32_t uv1 = MaskBit(kShaderChannelTexCoord1);
    const uint32_t uv2 = MaskBit(kShaderChannelTexCoord2);
    // The only available coordinate lies above the missing one, so it cannot stand in.
    EXPECT_TRUE(NeedsDefaultVertexStream(uv1, uv2));
    // Coordinate 3 is missing and can read 2 below it.
    EXPECT_FALSE(NeedsDefaultVertexStream(uv2 | MaskBit(kShaderChannelTexCoord3), uv2));
    EXPECT_TRUE(NeedsDefaultVertexStream(uv1, 0));
    EXPECT_FALSE(NeedsDefaultVertexStream(MaskBit(kShaderChannelVertex), MaskBit(kShaderChannelVertex)));
    EXPECT_TRUE(NeedsDefaultVertexStream(MaskBit(kShaderChannelBlendWeights), MaskBit(kShaderChannelVertex)));
    // Normal keeps its own bit, and the missing coordinate 1 is reported as bit 4 because
    // coordinate 0 is not available.
    EXPECT_EQ(MaskBit(kShaderChannelNormal) | (1u << 4), GetMissingDefaultChannels(MaskBit(kShaderChannelNormal) | uv1, uv2));
    EXPECT_EQ(0u, GetMissingDefaultChannels(uv1, MaskBit(kShaderChannelTexCoord0)));
}

TEST(MeshVertexFormatTests, ExtraFormatsJoinAfterTheBaseStreams)
{
    DeclaringDevice device;
    std::vector<ChannelInfo> base(kShaderChannelCount, ChannelInfo{});
    base[kShaderChannelVertex] = { 0, 0, kVertexFormatFloat, 3 };
    // The base reaches stream 1, so the extra format's streams move up by 2, and its colour in
    // stream 0 ends up in stream 2.
    base[kShaderChannelNormal] = { 1, 0, kVertexFormatFloat, 3 };
    std::vector<ChannelInfo> extra(kShaderChannelCount, ChannelInfo{});
    extra[kShaderChannelColor] = { 0, 0, kVertexFormatUNorm8, 4 };
    // Stream 3 makes the extra format count four streams, which places the default stream at 2 + 4
    // = 6.
    extra[kShaderChannelTexCoord0] = { 3, 0, kVertexFormatFloat, 2 };
    MeshVertexFormat baseFormat(base.data());
    MeshVertexFormat extraFormat(extra.data());
    const uint32_t required = MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelNormal) | MaskBit(kShaderChannelColor) | MaskBit(kShaderChannelTexCoord0);
    baseFormat.GetVertexDeclaration(device, required, &extraFormat);
    ASSERT_EQ(1u, device.layouts.size());
    EXPECT_EQ((ChannelInfo{ 2, 0, kVertexFormatUNorm8, 4 }), Entry(device.layouts[0], kShaderChannelColor));
    // Stream 3 + 2 is past the four: uv0 is dropped and falls to the default stream.
    EXPECT_EQ((ChannelInfo{ 6, 0, kVertexFormatUNorm8, 4 }), Entry(device.layouts[0], kShaderChannelTexCoord0));
}

TEST(MeshVertexFormatTests, DeclarationsWithDefaultsUseCacheTwo)
{
    DeclaringDevice device;
    std::vector<ChannelInfo> channels = Layout(MaskBit(kShaderChannelVertex));
    const uint32_t required = MaskBit(kShaderChannelVertex) | MaskBit(kShaderChannelNormal) | MaskBit(kShaderChannelTangent) | MaskBit(kShaderChannelColor);
    // Stream 1 is the first free one. The normal takes it for kind 1 and the tangent shares it;
    // colour then opens stream 2 for kind 0.
    BuildVertexDeclarationWithDefaults(channels.data(), device, required, 1, true);
    ASSERT_EQ(1u, device.layouts.size());
    const VertexChannelsInfo& layout = device.layouts[0];
    EXPECT_EQ((ChannelInfo{ 1, 0, kVertexFormatFloat, 3 }), Entry(layout, kShaderChannelNormal));
    EXPECT_EQ((ChannelInfo{ 1, 12, kVertexFormatFloat, 4 }), Entry(layout, kShaderChannelTangent));
    EXPECT_EQ((ChannelInfo{ 2, 4, kVertexFormatUNorm8, 4 }), Entry(layout, kShaderChannelColor));

    VertexStreamSource sources[VertexStreamList::kCapacity];
    VertexStreamList list = { sources, 0 };
    // Position is the only channel available, so both default kinds are needed. The list starts
    // empty, which puts kind 1 at index 0 and kind 0 at index 1.
    ASSERT_TRUE(AddDefaultVertexStreams(device, list, 3, required, channels[0].IsValid() ? MaskBit(kShaderChannelVertex) : 0, true));
    ASSERT_EQ(2, list.count);
    // Three floats of normal and four of tangent make 12 + 16 = 28 bytes.
    EXPECT_EQ(28u, sources[0].stride);
    EXPECT_EQ(20u, sources[1].stride);
}

TEST(MeshVertexFormatTests, StaticFormatsResolveAtGraphicsStartAndTheTableRefusesTheTwentyFirst)
{
    // The table is process-wide, so earlier registrations would use up some of its 20 places.
    UnregisterAllStaticVertexFormats();
    StaticVertexFormat records[21];
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(RegisterStaticVertexFormat(records[i], MaskBit(kShaderChannelVertex) | (i % 2 != 0 ? MaskBit(kShaderChannelColor) : 0u)));
    {
        TestLogCapture log;
        EXPECT_FALSE(RegisterStaticVertexFormat(records[20], MaskBit(kShaderChannelVertex)));
        ASSERT_EQ(1u, log.Count());
        // The message names the count including the refused record, 20 + 1.
        EXPECT_NE(std::string::npos, log.Messages()[0].find("21")) << log.Messages()[0];
    }
    ResolveStaticVertexFormats();
    EXPECT_NE(nullptr, records[0].format);
    // Even records hold position only and odd ones add colour, so records 0 and 2 share a format
    // and record 1 has another.
    EXPECT_EQ(records[0].format, records[2].format);
    EXPECT_NE(records[0].format, records[1].format);
    // Colour follows a position of three floats, hence offset 12 in the same stream.
    EXPECT_EQ((ChannelInfo{ 0, 12, kVertexFormatUNorm8, 4 }), records[1].format->GetChannels()[kShaderChannelColor]);
    // The refused record never entered the table, so resolving all records passes it by.
    EXPECT_EQ(nullptr, records[20].format);
    EXPECT_EQ(&GetMeshVertexFormatManager(), &GetMeshVertexFormatManager());
    DeclaringDevice device;
    MeshVertexFormat* format = records[0].format;
    format->GetVertexDeclaration(device, MaskBit(kShaderChannelVertex));
    ClearStaticVertexFormats();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(nullptr, records[i].format);
    // The interned format stays; its declaration is made again for the next device.
    DeclaringDevice next;
    format->GetVertexDeclaration(next, MaskBit(kShaderChannelVertex));
    EXPECT_EQ(1u, next.layouts.size());
    // The table still points at the local records, which end with this function, so they have to
    // be forgotten here.
    UnregisterAllStaticVertexFormats();
}
