// Variable bone-count skin weights: the fixed 1-, 2- and 4-bone forms read from the packed array,
// the bone lists, resizing, and stored arrays whose offsets do not fit refused at load.

#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
    // Nothing cuts the arguments to size, so both have to stay below 0x10000; a larger bone would
    // spill into the weight.
    constexpr uint32_t Influence(uint32_t weight, uint32_t bone) { return (weight << 16) | bone; }

    // The packed array of the vertices' influence lists.
    dynamic_array<uint32_t> Pack(std::initializer_list<std::vector<uint32_t>> vertices)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        // The offsets count from the start of the array, so the first is the table's own length.
        // Lists {a, b} and {c} give 3, then 3 + 2 = 5 and 5 + 1 = 6, then a, b, c.
        uint32_t offset = uint32_t(vertices.size()) + 1;
        weights.push_back(offset);
        for (const std::vector<uint32_t>& influences : vertices)
        {
            offset += uint32_t(influences.size());
            weights.push_back(offset);
        }
        for (const std::vector<uint32_t>& influences : vertices)
            for (uint32_t influence : influences)
                weights.push_back(influence);
        return weights;
    }

    // A std::vector compares with a literal list in EXPECT_EQ and prints its elements on failure.
    std::vector<uint32_t> Elements(const dynamic_array<uint32_t>& weights) { return std::vector<uint32_t>(weights.begin(), weights.end()); }

    // Gives the mesh these variable weights, as a load would store them.
    void SetVariableWeights(Mesh& mesh, std::initializer_list<uint32_t> elements)
    {
        // Unsharing comes before the write, so that data shared with another mesh is not edited
        // through this one. The pointer acquired next is given back by the Release at the end.
        mesh.UnshareMeshData();
        SharedMeshData* shared = mesh.AcquireSharedMeshData();
        shared->variableBoneCountWeights.clear();
        for (uint32_t element : elements)
            shared->variableBoneCountWeights.push_back(element);
        SharedObject::Release(shared);
    }
}

TEST(VariableBoneCountWeightsTests, TheFixedFormsTakeTheFirstInfluencesNormalisedOverThemselves)
{
    // Two halves; five influences; none.
    const dynamic_array<uint32_t> weights = Pack({
        { Influence(0x8000, 3), Influence(0x8000, 5) },
        { Influence(100, 1), Influence(100, 2), Influence(100, 4), Influence(200, 6), Influence(0xFFFF, 7) },
        {},
    });
    // The readers index by these offsets unchecked, so the test stops here if Pack built a bad
    // table.
    ASSERT_TRUE(AreVariableBoneCountWeightsSound(weights, 3));

    BoneWeights4 four[3];
    GetBoneWeights4(weights, four, 3);
    EXPECT_FLOAT_EQ(0.5f, four[0].weight[0]);
    EXPECT_FLOAT_EQ(0.5f, four[0].weight[1]);
    EXPECT_EQ(0.0f, four[0].weight[2]);
    EXPECT_EQ(0.0f, four[0].weight[3]);
    EXPECT_EQ((std::vector<int32_t>{ 3, 5, 0, 0 }), std::vector<int32_t>(four[0].boneIndex, four[0].boneIndex + 4));
    // The fifth influence is left out of the sum too.
    EXPECT_FLOAT_EQ(0.2f, four[1].weight[0]);
    // The four that count sum to 100 + 100 + 100 + 200 = 500, so the last is 200 / 500.
    EXPECT_FLOAT_EQ(0.4f, four[1].weight[3]);
    EXPECT_EQ((std::vector<int32_t>{ 1, 2, 4, 6 }), std::vector<int32_t>(four[1].boneIndex, four[1].boneIndex + 4));
    EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0 }), std::vector<float>(four[2].weight, four[2].weight + 4));

    BoneWeights2 two[3];
    GetBoneWeights2(weights, two, 3);
    EXPECT_FLOAT_EQ(0.5f, two[0].weight[1]);
    EXPECT_EQ(5, two[0].boneIndex[1]);
    // With two slots the sum is 100 + 100, so the same influence that weighed 0.2 above weighs 0.5
    // here.
    EXPECT_FLOAT_EQ(0.5f, two[1].weight[0]);
    EXPECT_EQ(2, two[1].boneIndex[1]);
    EXPECT_EQ(0.0f, two[2].weight[0]);

    // A vertex without influences gets bone 0, not the next vertex's.
    int32_t one[3] = { -1, -1, -1 };
    // The third vertex's offsets are both 11, the array's length, so reading a first influence for
    // it would go past the end.
    GetBoneIndices1(weights, one, 3);
    EXPECT_EQ((std::vector<int32_t>{ 3, 1, 0 }), std::vector<int32_t>(one, one + 3));

    // Bone 7 belongs to the fifth influence, which the fixed forms drop but the bone queries still
    // see.
    EXPECT_EQ(7u, GetMaxBoneIndex(weights, 3));
    dynamic_array<dynamic_array<int32_t>> lists(kMemTempAlloc);
    BuildBoneVertexLists(weights, lists, 3);
    // One list for each bone from 0 to 7, empty for unused bones. An assert, because the lines
    // below index up to 7.
    ASSERT_EQ(8u, lists.size());
    EXPECT_TRUE(lists[0].empty());
    EXPECT_EQ((std::vector<int32_t>{ 0 }), std::vector<int32_t>(lists[3].begin(), lists[3].end()));
    EXPECT_EQ((std::vector<int32_t>{ 1 }), std::vector<int32_t>(lists[7].begin(), lists[7].end()));
}

TEST(VariableBoneCountWeightsTests, ResizingKeepsTheFirstVerticesAndGivesNewOnesBone0)
{
    const uint32_t a = Influence(0x8000, 3), b = Influence(0x8000, 5), c = Influence(0xFFFF, 2);
    dynamic_array<uint32_t> weights = Pack({ { a, b }, { c } });
    ASSERT_EQ((std::vector<uint32_t>{ 3, 5, 6, a, b, c }), Elements(weights));

    ResizeBoneWeights(weights, 2, 3);
    EXPECT_EQ((std::vector<uint32_t>{ 4, 6, 7, 8, a, b, c, 0xFFFF0000u }), Elements(weights));
    EXPECT_TRUE(AreVariableBoneCountWeightsSound(weights, 3));

    ResizeBoneWeights(weights, 3, 1);
    EXPECT_EQ((std::vector<uint32_t>{ 2, 4, a, b }), Elements(weights));
    // With no vertices the table is the single offset 1. That differs from an empty array: growing
    // from it adds weights, growing from an empty one does not.
    ResizeBoneWeights(weights, 1, 0);
    EXPECT_EQ((std::vector<uint32_t>{ 1 }), Elements(weights));
    // The old length is 1, so the new offsets are 1 + 2 + 0 + 1 = 4 and 1 + 2 + 1 + 1 = 5, after
    // the old one raised from 1 to 3.
    ResizeBoneWeights(weights, 0, 2);
    EXPECT_EQ((std::vector<uint32_t>{ 3, 4, 5, 0xFFFF0000u, 0xFFFF0000u }), Elements(weights));

    dynamic_array<uint32_t> none(kMemTempAlloc);
    ResizeBoneWeights(none, 0, 4);
    EXPECT_TRUE(none.empty());
}

TEST(VariableBoneCountWeightsTests, OffsetsThatDoNotFitAreUnsound)
{
    const uint32_t w = Influence(0xFFFF, 1);
    // Elements after the last influence are accepted, as the last offset may lie below the array's
    // size. In the last case the table starts with 3 where three vertices need 4.
    const struct
    {
        const char* name;
        std::vector<uint32_t> elements;
        uint32_t vertices;
        bool sound;
    } cases[] = {
        { "two vertices", { 3, 4, 5, w, w }, 2, true },
        { "no vertices", { 1 }, 0, true },
        { "trailing elements", { 3, 4, 5, w, w, 0 }, 2, true },
        { "first offset not n + 1", { 2, 4, 5, w, w }, 2, false },
        { "decreasing offsets", { 3, 5, 4, w, w }, 2, false },
        { "end past the array", { 3, 4, 9, w, w }, 2, false },
        { "shorter than its offsets", { 3, 4 }, 2, false },
        { "offsets of another vertex count", { 3, 4, 5, w, w }, 3, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        for (uint32_t element : c.elements)
            weights.push_back(element);
        EXPECT_EQ(c.sound, AreVariableBoneCountWeightsSound(weights, c.vertices));
    }
}

TEST(VariableBoneCountWeightsTests, AMeshLoadsWithoutStoredWeightsThatDoNotFitItsVertices)
{
    for (bool sound : { true, false })
    {
        SCOPED_TRACE(sound ? "sound" : "past the array");
        Mesh* source = CreateObjectFromCode<Mesh>();
        source->SetName("skinned");
        const Vector3f positions[2] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0) };
        ASSERT_TRUE(source->SetVertices(positions, 2));
        const uint32_t w = Influence(0xFFFF, 4);
        // The third element is where the last vertex's influences end: 5 is the array's size, 900
        // lies far past it.
        SetVariableWeights(*source, { 3u, 4u, sound ? 5u : 900u, w, w });
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializeObjectToBytes(*source, bytes, 0);

        Mesh* read = CreateObjectFromCode<Mesh>();
        // Created after the source is written, so that the count below covers the load alone.
        TestLogCapture log;
        DeserializeObjectFromBytes(*read, bytes, 0);
        EXPECT_EQ(2u, read->GetVertexCount());
        if (sound)
        {
            EXPECT_EQ(0u, log.Count());
            EXPECT_EQ(5u, read->GetSharedMeshData().variableBoneCountWeights.size());
            EXPECT_EQ(4, read->GetMaxBoneIndex());
        }
        else
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Mesh 'skinned': the stored variable bone weights do not fit its 2 vertices; it loads without them", log.Messages()[0]);
            EXPECT_TRUE(read->GetSharedMeshData().variableBoneCountWeights.empty());
        }
        Object::DestroyObject(source);
        Object::DestroyObject(read);
    }
}

TEST(VariableBoneCountWeightsTests, ResizingAMeshsVerticesResizesItsWeights)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0) };
    ASSERT_TRUE(mesh->SetVertices(positions, 2));
    SetVariableWeights(*mesh, { 3u, 4u, 5u, Influence(0xFFFF, 6), Influence(0xFFFF, 2) });
    // The weights were stored for two vertices; without an offset for the third, the table would
    // start at 3 where 4 is needed.
    ASSERT_TRUE(mesh->SetVertices(positions, 3));
    EXPECT_TRUE(AreVariableBoneCountWeightsSound(mesh->GetSharedMeshData().variableBoneCountWeights, 3));
    // Bone 6 comes from a vertex that was kept; the added one refers to bone 0.
    EXPECT_EQ(6, mesh->GetMaxBoneIndex());
    Object::DestroyObject(mesh);
}
