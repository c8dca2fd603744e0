#include "Runtime/2D/Utility/SpriteDataAccess.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Three vertices with half-float positions (1, 2, 3) ... and nothing else.
    void MakeHalfPositions(SharedMeshData& mesh)
    {
        VertexFormatAndDimension formats[kShaderChannelCount];
        for (int c = 0; c < kShaderChannelCount; ++c)
            formats[c] = kDefaultVertexChannelFormats[c];
        formats[kShaderChannelVertex] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 4);
        mesh.GetVertexData().Resize(3, 1u << kShaderChannelVertex, ChannelOrder::Identity(), formats);
    }

    template<class T>
    T Read(const VertexData& data, int channel, uint32_t vertex, size_t component)
    {
        T value;
        memcpy(&value, data.GetChannelDataPtr(channel) + vertex * data.GetChannelStride(channel) + component * sizeof(T), sizeof(T));
        return value;
    }
}

TEST(SpriteDataAccessTests, MissingOrNarrowerChannelsAreAddedInTheStandardFormatAndFilled)
{
    SharedMeshData mesh(kMemDefault);
    MakeHalfPositions(mesh);
    const float uvs[] = { 0, 0.5f, 1, 0.25f, 0.75f, 1, 9, 9 }; // one more than the vertices
    SpriteDataAccess::SetChannelData(mesh, kShaderChannelTexCoord0, uvs, 4);
    const float positions[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    SpriteDataAccess::SetChannelData(mesh, kShaderChannelVertex, positions, 3);

    const VertexData& data = mesh.GetVertexData();
    EXPECT_EQ(3u, data.GetVertexCount());
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), data.GetChannelMask());
    EXPECT_EQ(kDefaultVertexChannelFormats[kShaderChannelVertex], data.GetChannel(kShaderChannelVertex).GetFormatAndDimension());
    for (uint32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(uvs[2 * v], Read<float>(data, kShaderChannelTexCoord0, v, 0)) << v;
        EXPECT_EQ(uvs[2 * v + 1], Read<float>(data, kShaderChannelTexCoord0, v, 1)) << v;
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(positions[3 * v + c], Read<float>(data, kShaderChannelVertex, v, c)) << v;
    }
}

TEST(SpriteDataAccessTests, BoneWeightsFillWeightsAndIndicesAndOtherChannelsAreRefused)
{
    SharedMeshData mesh(kMemDefault);
    MakeHalfPositions(mesh);
    BoneWeights4 skin[3];
    for (int v = 0; v < 3; ++v)
        skin[v] = BoneWeights4{ { 0.5f, 0.25f, 0.25f, 0.f }, { v, v + 1, v + 2, 0 } };
    SpriteDataAccess::SetChannelData(mesh, kShaderChannelBlendWeights, skin, 3);
    const VertexData& data = mesh.GetVertexData();
    ASSERT_TRUE(data.HasChannel(kShaderChannelBlendWeights));
    ASSERT_TRUE(data.HasChannel(kShaderChannelBlendIndices));
    for (uint32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(0.25f, Read<float>(data, kShaderChannelBlendWeights, v, 1)) << v;
        EXPECT_EQ(int32_t(v + 2), Read<int32_t>(data, kShaderChannelBlendIndices, v, 2)) << v;
    }

    for (int channel : { int(kShaderChannelBlendIndices), -1, 14 })
    {
        SCOPED_TRACE(channel);
        const uint32_t mask = data.GetChannelMask();
        TestLogCapture log;
        SpriteDataAccess::SetChannelData(mesh, channel, skin, 3);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Trying to write to an invalid channel from Sprite", log.Messages()[0]);
        EXPECT_EQ(mask, data.GetChannelMask());
    }
}
