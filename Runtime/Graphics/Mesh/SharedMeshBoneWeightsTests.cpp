// Bone weights in each form: served in place when a stream holds exactly the records, converted
// once into a cache otherwise, from the variable-count array when there is one, and refused for
// unknown forms and meshes without skin.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace SharedMeshBoneWeightsTestsDetail
{
    // Each mask is a single bit at its channel number, so Layout can take several channels or-ed
    // together.
    constexpr uint32_t kWeights = 1u << kShaderChannelBlendWeights;
    constexpr uint32_t kIndices = 1u << kShaderChannelBlendIndices;
    constexpr uint32_t kPosition = 1u << kShaderChannelVertex;

    // The fixture owns one reference to the mesh data and gives it back on destruction, so each
    // test works on its own data with empty caches.
    struct SkinFixture
    {
        SharedMeshData* data = TRELM_NEW(SharedMeshData, kMemTempAlloc)(kMemTempAlloc);
        ~SkinFixture() { SharedObject::Release(data); }

        // count vertices of mask in one stream; weights and indices of that many components.
        void Layout(uint32_t count, uint32_t mask, uint32_t weightComponents, uint32_t indexComponents)
        {
            // Every channel gets a default format first, so only the two skin channels differ.
            // Floats for weights and 32-bit integers for indices match the members of BoneWeights4
            // and BoneWeights2, which is what makes serving in place possible at all.
            VertexFormatAndDimension formats[kShaderChannelCount];
            for (int i = 0; i < kShaderChannelCount; ++i)
                formats[i] = kDefaultVertexChannelFormats[i];
            formats[kShaderChannelBlendWeights] = MakeVertexFormatAndDimension(kVertexFormatFloat, weightComponents);
            formats[kShaderChannelBlendIndices] = MakeVertexFormatAndDimension(kVertexFormatUInt32, indexComponents);
            data->GetVertexData().Resize(count, mask, ChannelOrder::Identity(), formats);
        }

        // Copies as many components as the vectors hold, so they must not be longer than the
        // counts given to Layout, or the copy would run into the data behind them. A channel that
        // yields no pointer is skipped, which lets a test pass empty weights.
        void SetVertex(uint32_t vertex, std::vector<float> weights, std::vector<uint32_t> indices)
        {
            VertexData& vertices = data->GetVertexData();
            uint32_t stride = 0;
            if (uint8_t* w = vertices.GetChannelDataStrided(kShaderChannelBlendWeights, vertex, stride))
                std::memcpy(w, weights.data(), weights.size() * sizeof(float));
            if (uint8_t* i = vertices.GetChannelDataStrided(kShaderChannelBlendIndices, vertex, stride))
                std::memcpy(i, indices.data(), indices.size() * sizeof(uint32_t));
        }

        // The address that weights served in place from the first stream must have.
        const uint8_t* Stream0() const { return data->GetVertexData().GetDataPtr(); }
    };
}

using namespace SharedMeshBoneWeightsTestsDetail;

TEST(SharedMeshBoneWeightsTests, StreamsOfExactlyTheRecordsAreServedInPlace)
{
    struct Case
    {
        uint32_t mask;
        uint32_t weightComponents, indexComponents;
        int bonesPerVertex;
        size_t bytesPerVertex;
    };
    // Four floats and four indices make 16 + 16 = 32 bytes, two of each make 16, and a lone index
    // makes 4. The last row's weight component count has no effect, because its mask leaves the
    // weight channel out.
    const Case cases[] = {
        { kWeights | kIndices, 4, 4, 4, 32 },
        { kWeights | kIndices, 2, 2, 2, 16 },
        { kIndices, 4, 1, 1, 4 },
    };
    for (const Case& c : cases)
    {
        SkinFixture skin;
        skin.Layout(3, c.mask, c.weightComponents, c.indexComponents);
        size_t size = 0;
        // Comparing addresses rather than contents shows that nothing was copied.
        EXPECT_EQ(static_cast<const void*>(skin.Stream0()), skin.data->GetBoneWeights(c.bonesPerVertex, &size)) << c.bonesPerVertex;
        // With three vertices the sizes are 96, 48 and 12 bytes.
        EXPECT_EQ(3 * c.bytesPerVertex, size);
        EXPECT_TRUE(skin.data->fourBoneCache.empty() && skin.data->twoBoneCache.empty() && skin.data->oneBoneCache.empty());
    }
}

TEST(SharedMeshBoneWeightsTests, OtherLayoutsConvertOnceIntoTheCaches)
{
    SkinFixture skin;
    // The position lies in the same stream, so the records are no longer back to back and a
    // conversion is needed.
    skin.Layout(2, kPosition | kWeights | kIndices, 4, 4);
    skin.SetVertex(0, { 0.6f, 0.2f, 0.1f, 0.1f }, { 7, 3, 2, 1 });
    // The first two weights are zero on purpose: cutting this vertex to two bones leaves a sum of
    // zero to divide by.
    skin.SetVertex(1, { 0.0f, 0.0f, 0.5f, 0.5f }, { 4, 5, 6, 7 });

    const auto* four = static_cast<const BoneWeights4*>(skin.data->GetBoneWeights(4));
    ASSERT_NE(nullptr, four);
    EXPECT_EQ(skin.data->fourBoneCache.data(), four);
    EXPECT_EQ(0.6f, four[0].weight[0]);
    EXPECT_EQ(1, four[0].boneIndex[3]);
    // The same address again, as expected when the filled cache is reused.
    EXPECT_EQ(four, skin.data->GetBoneWeights(4));

    const auto* two = static_cast<const BoneWeights2*>(skin.data->GetBoneWeights(2));
    ASSERT_NE(nullptr, two);
    // Dropping to two bones rescales the weights kept to a sum of one: 0.6 / (0.6 + 0.2) = 0.75
    // and 0.2 / 0.8 = 0.25.
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    EXPECT_EQ(7, two[0].boneIndex[0]);
    EXPECT_EQ(3, two[0].boneIndex[1]);
    // Two weights that sum to nothing keep the first bone whole, never NaN.
    EXPECT_EQ(1.0f, two[1].weight[0]);
    EXPECT_EQ(0.0f, two[1].weight[1]);

    const auto* one = static_cast<const int32_t*>(skin.data->GetBoneWeights(1));
    ASSERT_NE(nullptr, one);
    // The one-bone form takes the first index as it stands. Vertex 1 gives bone 4 although its
    // weight is 0 and bones 6 and 7 carry the influence.
    EXPECT_EQ(7, one[0]);
    EXPECT_EQ(4, one[1]);

    // The four-bone cache must survive this call; only the two smaller forms are dropped.
    skin.data->ClearBoneWeightCaches();
    EXPECT_TRUE(skin.data->twoBoneCache.empty() && skin.data->oneBoneCache.empty());
    EXPECT_FALSE(skin.data->fourBoneCache.empty());
}

TEST(SharedMeshBoneWeightsTests, IndicesWithoutWeightsGiveTheFirstBoneAllOfIt)
{
    SkinFixture skin;
    // The mask has no weight channel, so the weight component count passed here goes unused.
    skin.Layout(1, kPosition | kIndices, 4, 4);
    skin.SetVertex(0, {}, { 9, 8, 7, 6 });
    const auto* four = static_cast<const BoneWeights4*>(skin.data->GetBoneWeights(4));
    ASSERT_NE(nullptr, four);
    EXPECT_EQ(1.0f, four[0].weight[0]);
    EXPECT_EQ(0.0f, four[0].weight[1]);
    EXPECT_EQ(9, four[0].boneIndex[0]);
}

TEST(SharedMeshBoneWeightsTests, NoSkinAndUnknownFormsServeNothing)
{
    SkinFixture none;
    none.Layout(4, kPosition, 4, 4);
    EXPECT_FALSE(none.data->HasBoneWeights());
    // All the known forms are asked for, so the null comes from the missing skin and not from a
    // bad bone count.
    for (int n : { 1, 2, 4, 255 })
        EXPECT_EQ(nullptr, none.data->GetBoneWeights(n)) << n;

    SkinFixture skin;
    skin.Layout(4, kWeights | kIndices, 4, 4);
    EXPECT_TRUE(skin.data->HasBoneWeights());
    // Capturing starts just before the one call that should log, and the comparison below demands
    // exactly that message and no second one.
    TestLogCapture log;
    EXPECT_EQ(nullptr, skin.data->GetBoneWeights(3));
    EXPECT_EQ(std::vector<std::string>{ "Unknown bonesPerVertex in GetBoneWeights()" }, log.Errors());
    // No variable-count array: the variable form is absent.
    EXPECT_EQ(nullptr, skin.data->GetBoneWeights(255));
}

TEST(SharedMeshBoneWeightsTests, VariableCountWeightsServeEveryForm)
{
    SkinFixture skin;
    // The vertex data holds positions only, so every form served below has to come from the
    // variable-count array.
    skin.Layout(2, kPosition, 4, 4);
    // Offsets 3, 4, 6 then the influences: vertex 0 one full bone 5, vertex 1 halves of 1 and 2.
    for (uint32_t element : { 3u, 4u, 6u, (0xFFFFu << 16) | 5u, (0x8000u << 16) | 1u, (0x8000u << 16) | 2u })
        skin.data->variableBoneCountWeights.push_back(element);
    // The array alone counts as skin, even without blend channels.
    EXPECT_TRUE(skin.data->HasBoneWeights());
    size_t size = 0;
    EXPECT_EQ(skin.data->variableBoneCountWeights.data(), skin.data->GetBoneWeights(255, &size));
    // Three offsets and three influences are six elements of 4 bytes.
    EXPECT_EQ(24u, size);
    const auto* two = static_cast<const BoneWeights2*>(skin.data->GetBoneWeights(2));
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(5, two[0].boneIndex[0]);
    // Offsets 4 and 6 give vertex 1 two influences. Both have the weight 0x8000, so after scaling
    // to a sum of one each is exactly a half.
    EXPECT_FLOAT_EQ(0.5f, two[1].weight[0]);
    EXPECT_EQ(2, two[1].boneIndex[1]);
    EXPECT_EQ(1, static_cast<const int32_t*>(skin.data->GetBoneWeights(1))[1]);
    // Offsets that run past the array serve nothing.
    skin.data->variableBoneCountWeights[2] = 60;
    // The one-bone request above filled this cache. It is emptied so that the next request has to
    // convert again and meets the changed offset.
    skin.data->oneBoneCache.clear();
    EXPECT_EQ(nullptr, skin.data->GetBoneWeights(255));
    EXPECT_EQ(nullptr, skin.data->GetBoneWeights(1));
}
