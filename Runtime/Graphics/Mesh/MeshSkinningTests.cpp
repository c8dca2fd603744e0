// A skinning's record: its block's layout (one matrix even without bones, the weights after
// the matrices), its reference count and the shared data it holds; the blend shapes in effect
// and the bones per vertex of the renderer's, the quality level's and the mesh's settings.
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MeshSkinningTests, TheBlockHoldsAtLeastOneMatrixThenTheWeights)
{
    MeshSkinningData* empty = MeshSkinningData::Create(0, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(empty) & 63);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(empty) + 192, reinterpret_cast<uint8_t*>(empty->skinMatrices));
    EXPECT_EQ(nullptr, empty->blendShapeWeights);
    EXPECT_EQ(1, empty->referenceCount.load());
    EXPECT_EQ(1, empty->further);
    EXPECT_EQ(nullptr, empty->boneWeights);
    // The one matrix is writable.
    empty->skinMatrices[0] = Matrix4x4f::identity;
    MeshSkinningData::Release(empty);

    MeshSkinningData* data = MeshSkinningData::Create(3, 2);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(reinterpret_cast<float*>(data->skinMatrices + 3), data->blendShapeWeights);
    data->blendShapeWeights[1] = 0.5f;
    // A second holder keeps it, and the shared data it holds, past the first release.
    SharedMeshData* shared = TRELM_NEW(SharedMeshData, kMemTempAlloc)(kMemTempAlloc);
    shared->AddRef();
    data->sharedData = shared;
    data->referenceCount.fetch_add(1);
    MeshSkinningData::Release(data);
    EXPECT_EQ(2, shared->GetRefCount());
    MeshSkinningData::Release(data);
    EXPECT_EQ(1, shared->GetRefCount());
    SharedObject::Release(shared);
    MeshSkinningData::Release(nullptr);
}

TEST(MeshSkinningTests, ActiveBlendShapesEndAtTheLastWeightInEffect)
{
    BlendShapeData shapes;
    shapes.channels.resize_initialized(4);
    shapes.fullWeights.push_back(100.0f);
    struct Case
    {
        std::vector<float> weights;
        int32_t expected;
    };
    const Case cases[] = {
        { { 0.0f, 0.5f, 0.0f, 0.0f }, 2 },
        { { 0.0f, 0.0f, 0.0f, 0.0f }, 0 },
        { { 0.0f, 0.0f, 0.0f, 0.00005f }, 0 },
        { { 0.0f, -0.2f, 0.0f, 1.0f, 1.0f, 1.0f }, 4 },
        { {}, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeActiveBlendShapeCount(c.weights.data(), c.weights.size(), shapes)) << c.weights.size();
    // A negative full weight: every channel the weights reach.
    shapes.fullWeights.push_back(-1.0f);
    const float zeros[3] = {};
    EXPECT_EQ(3, ComputeActiveBlendShapeCount(zeros, 3, shapes));
    BlendShapeData none;
    EXPECT_EQ(0, ComputeActiveBlendShapeCount(zeros, 3, none));
}

TEST(MeshSkinningTests, BonesPerVertexTakeTheSmallestOfTheThreeSettings)
{
    struct Case
    {
        int32_t quality;
        bool useLevel;
        int32_t levelBones;
        int32_t meshBones;
        int32_t expected;
    };
    const Case cases[] = {
        { 3, true, 2, 4, 2 },
        { 0, true, 4, 4, 4 },
        { 0, true, 4, 1, 1 },
        { 4, false, 0, 255, 4 },
        { 0, false, 0, 255, 255 },
        { 5, true, 5, 255, 255 },
        { 1, true, 4, 4, 1 },
        { 2, true, 0, 4, 0 },
        { 2, true, 2, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeBonesPerVertex(c.quality, c.useLevel, c.levelBones, c.meshBones)) << c.quality << " " << c.levelBones << " " << c.meshBones;
}
