// Mesh data model: a new mesh, copy-on-write sharing, the stream layout of skinned data,
// bounds with blend shapes, listeners (also one that destroys the mesh), and vertex-data
// resizing in place or into a new layout.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/MeshFilterTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Keeps instance IDs instead of pointers because some tests destroy a mesh themselves.
    // TearDown looks each ID up and destroys what still resolves, so a mesh that is already gone
    // is passed over.
    class MeshDataModelTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (int32_t id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
        }
        Mesh* Make()
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(mesh->GetInstanceID());
            return mesh;
        }
        std::vector<int32_t> m_Meshes;
    };

    // Can end the mesh's life from inside its own notification: with destroyOnBounds set, the
    // count goes up first, then the mesh is destroyed while the edit that called the listener is
    // still running.
    struct RecordingListener : MeshListener
    {
        int deleted = 0;
        int boundsChanged = 0;
        bool destroyOnBounds = false;
        void OnMeshDeleted(Mesh&) override { ++deleted; }
        void OnMeshBoundsChanged(Mesh& mesh) override
        {
            ++boundsChanged;
            if (destroyOnBounds)
                Object::DestroyObject(&mesh);
        }
    };

    // Lies flat in z = 0, and its box has centre and extent (0.5, 0.5, 0), so depth added by a
    // blend shape shows up on its own.
    const Vector3f kTriangle[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };

    TEST_F(MeshDataModelTests, NewMeshHasOneEmptySubMeshZeroBoundsAndBothDirtyFlags)
    {
        Mesh* mesh = Make();
        ASSERT_EQ(1u, mesh->GetSubMeshCount());
        EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount);
        EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMesh(0).topology);
        EXPECT_EQ(Vector3f::zero, mesh->GetBounds().GetCenter());
        EXPECT_EQ(Vector3f::zero, mesh->GetBounds().GetExtent());
        EXPECT_TRUE(mesh->IsReadable());
        EXPECT_EQ(Mesh::kVertexDataDirty | Mesh::kIndexDataDirty, mesh->GetFlags());
        EXPECT_EQ(0u, mesh->GetVertexCount());
        EXPECT_EQ(kIndexFormat16, mesh->GetIndexFormat());
    }

    TEST_F(MeshDataModelTests, MeshIdsComeFromThePoolAtAwakeAndGoBackWithTheMesh)
    {
        Mesh* first = Make();
        Mesh* second = Make();
        EXPECT_NE(0u, first->GetMeshID());
        EXPECT_NE(first->GetMeshID(), second->GetMeshID());
        // Read before the destroy, since the pointer dangles afterwards. The next mesh made must
        // get this same number, so no other mesh may be created in between.
        const uint32_t freed = second->GetMeshID();
        Object::DestroyObject(second);
        EXPECT_EQ(freed, Make()->GetMeshID());
    }

    TEST_F(MeshDataModelTests, ChangingASharedMeshLeavesTheOtherHolderUntouched)
    {
        Mesh* mesh = Make();
        ASSERT_TRUE(mesh->SetVertices(kTriangle, 3));
        // The extra reference is what makes the data shared. It forces the second SetVertices onto
        // a copy; the reference also keeps the old record alive for the comparison below.
        SharedMeshData* held = mesh->AcquireSharedMeshData();
        const Vector3f moved[3] = { Vector3f(5, 5, 5), Vector3f(6, 5, 5), Vector3f(5, 6, 5) };
        ASSERT_TRUE(mesh->SetVertices(moved, 3));
        EXPECT_NE(held, &mesh->GetSharedMeshData());
        // Positions are the sole channel here, so they lie 12 bytes apart and can be read as a
        // plain Vector3f array.
        const Vector3f* heldPositions = reinterpret_cast<const Vector3f*>(held->GetVertexData().GetChannelDataPtr(kShaderChannelVertex));
        EXPECT_EQ(Vector3f(1, 0, 0), heldPositions[1]);
        EXPECT_EQ(Vector3f(6, 5, 5), mesh->GetPositions()[1]);
        // Balances the Acquire above; TearDown looks after meshes, not after references taken on
        // their data.
        SharedObject::Release(held);
    }

    TEST_F(MeshDataModelTests, SkinnedChannelsGetStreamsOfTheirOwn)
    {
        Mesh* mesh = Make();
        ASSERT_TRUE(mesh->SetVertices(kTriangle, 3));
        const ColorRGBA32 colors[3] = {};
        mesh->SetColors32(colors, 3);
        // Weights come first, then bone indices. Unused slots have weight 0 and index 0, and the
        // bones in real use are 2, 5, 1 and 3.
        const BoneWeights4 weights[3] = { { { 1, 0, 0, 0 }, { 2, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 5, 0, 0, 0 } }, { { 0.5f, 0.5f, 0, 0 }, { 1, 3, 0, 0 } } };
        ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
        const VertexData& data = mesh->GetVertexData();
        EXPECT_EQ(0, data.GetChannel(kShaderChannelVertex).stream);
        EXPECT_EQ(1, data.GetChannel(kShaderChannelColor).stream);
        EXPECT_EQ(2, data.GetChannel(kShaderChannelBlendWeights).stream);
        EXPECT_EQ(2, data.GetChannel(kShaderChannelBlendIndices).stream);
        // Four float weights and four 32-bit indices take 16 + 16 = 32 bytes, so nothing else
        // shares this stream.
        EXPECT_EQ(32u, data.GetStream(2).stride);
        // Adding colours and bones changed the layout twice, and the positions have to come
        // through both moves.
        EXPECT_EQ(Vector3f(1, 0, 0), mesh->GetPositions()[1]);
        // The answer is the stored four-slot form, although no vertex here uses more than two
        // bones.
        EXPECT_EQ(4, mesh->GetBonesPerVertex());
        EXPECT_EQ(5, mesh->GetMaxBoneIndex());

        // Without colours or texture coordinates the bones share stream 1.
        Mesh* plain = Make();
        ASSERT_TRUE(plain->SetVertices(kTriangle, 3));
        ASSERT_TRUE(plain->SetBoneWeights(weights, 3));
        EXPECT_EQ(1, plain->GetVertexData().GetChannel(kShaderChannelBlendWeights).stream);
    }

    TEST_F(MeshDataModelTests, BoundsCoverPositionsAndEachBlendShapeDelta)
    {
        Mesh* mesh = Make();
        ASSERT_TRUE(mesh->SetVertices(kTriangle, 3));
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), mesh->GetBounds().GetCenter());
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), mesh->GetBounds().GetExtent());
        // The delta belongs to vertex 1, which it takes from (1, 0, 0) to (1, 0, 4). Depth then
        // runs from 0 to 4, which gives centre 2 and extent 2. Pushing into the array does not
        // update the bounds, so they are recalculated by hand.
        mesh->GetWritableBlendShapeData().vertices.push_back(BlendShapeVertex{ 1, Vector3f(0, 0, 4), Vector3f::zero, Vector3f::zero });
        mesh->RecalculateBounds();
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 2), mesh->GetBounds().GetCenter());
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 2), mesh->GetBounds().GetExtent());
        // A submesh without indices keeps zero bounds.
        EXPECT_EQ(Vector3f::zero, mesh->GetSubMesh(0).localAABB.GetExtent());

        Mesh* empty = Make();
        // Starts from bounds that are not zero, so the zero centre afterwards can come only from
        // the recalculation.
        empty->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
        empty->RecalculateBounds();
        EXPECT_EQ(Vector3f::zero, empty->GetBounds().GetCenter());
    }

    TEST_F(MeshDataModelTests, BoneBoundsHoldTheWeightedVerticesInBoneSpace)
    {
        Mesh* mesh = Make();
        const Vector3f positions[3] = { Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0) };
        ASSERT_TRUE(mesh->SetVertices(positions, 3));
        // Vertex 2 belongs to bone 1 alone, but its empty slots name bone 0 with weight 0. Were
        // those slots counted, the box of bone 0 would reach y = 3 instead of staying at 0.
        const BoneWeights4 weights[3] = { { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } }, { { 0.5f, 0.5f, 0, 0 }, { 0, 1, 0, 0 } }, { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } } };
        ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        // The bind pose takes vertices into bone space, so vertices 1 and 2 become (2, 0, 10) and
        // (0, 3, 10), the two corners' worth of values expected for bone 1.
        poses[1].SetTranslate(Vector3f(0, 0, 10));
        mesh->SetBindPoses(poses, 2);
        mesh->GetWritableBlendShapeData().vertices.push_back(BlendShapeVertex{ 0, Vector3f(-1, 0, 0), Vector3f::zero, Vector3f::zero });
        mesh->CalculateBonesAABB();
        const dynamic_array<MinMaxAABB>& bones = mesh->GetBonesAABB();
        ASSERT_EQ(2u, bones.size());
        // Bone 0 moves vertices 0 (also at 0 through its blend shape) and 1.
        EXPECT_EQ(Vector3f(0, 0, 0), bones[0].GetMin());
        EXPECT_EQ(Vector3f(2, 0, 0), bones[0].GetMax());
        EXPECT_EQ(Vector3f(0, 0, 10), bones[1].GetMin());
        EXPECT_EQ(Vector3f(2, 3, 10), bones[1].GetMax());

        // A bone index past the bind poses leaves no bounds.
        mesh->SetBindPoses(poses, 1);
        // Has to exist before the call to catch its message. Vertices 1 and 2 both name the
        // missing bone 1, yet one message is expected, not two.
        TestLogCapture log;
        mesh->CalculateBonesAABB();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Bone index is not within the number of bones.", log.Messages()[0]);
        EXPECT_TRUE(mesh->GetBonesAABB().empty());
    }

    TEST_F(MeshDataModelTests, ListenersHearBoundsChangesAndDeletion)
    {
        Mesh* mesh = Make();
        RecordingListener first, second;
        mesh->AddListener(first);
        mesh->AddListener(second);
        ASSERT_TRUE(mesh->SetVertices(kTriangle, 3));
        // The count went from 0 to 3 vertices, which recalculates the bounds and tells both
        // listeners once.
        EXPECT_EQ(1, first.boundsChanged);
        EXPECT_EQ(1, second.boundsChanged);
        // The same count again leaves the bounds alone.
        ASSERT_TRUE(mesh->SetVertices(kTriangle, 3));
        EXPECT_EQ(1, first.boundsChanged);
        Object::DestroyObject(mesh);
        EXPECT_EQ(1, first.deleted);
        EXPECT_EQ(1, second.deleted);
        // Deletion also unhooks the listener, so it is not left with a pointer to a dead mesh.
        EXPECT_EQ(nullptr, first.GetMesh());
    }

    TEST_F(MeshDataModelTests, UsersHearChangesAndDeletionAndMayDestroyTheMesh)
    {
        Mesh* mesh = Make();
        TestMeshRenderer* user = CreateObjectFromCode<TestMeshRenderer>();
        // Users are objects tied to the mesh by a link, a separate route from the listeners: they
        // hear of changed contents, index edits included.
        mesh->GetObjectUsers().AttachLink(user->meshLink);
        ASSERT_TRUE(mesh->SetVertices(kTriangle, 3));
        EXPECT_EQ(1, user->meshChanges);
        const uint32_t indices[3] = { 0, 1, 2 };
        ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
        EXPECT_EQ(2, user->meshChanges);

        // The user destroys the mesh while it is told of the first change: the edit stops.
        TestMeshRenderer::s_OnMeshChanged = [](TestMeshRenderer&, Object* changed) { Object::DestroyObject(changed); };
        // Taken while the mesh is alive; after the edit the ID is the one way to ask whether it
        // still exists.
        const int32_t id = mesh->GetInstanceID();
        const Vector3f four[4] = {};
        // True comes back even though the mesh died during the call, so the result does not tell a
        // caller that its pointer is still good.
        EXPECT_TRUE(mesh->SetVertices(four, 4));
        // The hook is static and would otherwise stay set for later tests and destroy their meshes
        // too.
        TestMeshRenderer::s_OnMeshChanged = nullptr;
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ(1, user->meshDeletes);
        EXPECT_FALSE(user->meshLink.IsAttached());
        // The user was not made through Make, so TearDown does not know of it.
        Object::DestroyObject(user);
    }

    TEST_F(MeshDataModelTests, AListenerThatDestroysTheMeshEndsTheEdit)
    {
        Mesh* mesh = Make();
        RecordingListener destroyer, other;
        destroyer.destroyOnBounds = true;
        mesh->AddListener(other);
        // Added last but told first: other hears of no bounds change, because the mesh is gone
        // before its turn comes. It still hears of the deletion.
        mesh->AddListener(destroyer);
        const int32_t id = mesh->GetInstanceID();
        EXPECT_TRUE(mesh->SetVertices(kTriangle, 3));
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ(1, other.deleted);
        EXPECT_EQ(0, other.boundsChanged);

        Mesh* second = Make();
        RecordingListener indexDestroyer;
        // Positions go in before the listener is added, so this bounds change cannot set it off.
        // The destroy then falls inside SetIndices, which reports bounds of its own.
        ASSERT_TRUE(second->SetVertices(kTriangle, 3));
        second->AddListener(indexDestroyer);
        indexDestroyer.destroyOnBounds = true;
        const uint32_t indices[3] = { 0, 1, 2 };
        const int32_t secondID = second->GetInstanceID();
        EXPECT_TRUE(second->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
        EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    }

    // ------------------------------------------------------------ vertex data resizing

    TEST(VertexDataResizeTests, SameLayoutKeepsBytesAndZeroesTheNewOnes)
    {
        VertexData data;
        // Two vertices of three floats make the six values written below.
        data.Resize(2, 1u << kShaderChannelVertex, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        float* positions = reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelVertex));
        for (int i = 0; i < 6; ++i)
            positions[i] = float(i + 1);
        data.Resize(4, 1u << kShaderChannelVertex, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        // Fetched again because a resize may move the store. Of the twelve floats now there, the
        // first six are the old ones.
        positions = reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelVertex));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(float(i + 1), positions[i]);
        for (int i = 6; i < 12; ++i)
            EXPECT_EQ(0.0f, positions[i]);
        // With no vertices the store goes but the channel description stays.
        data.Resize(0, 1u << kShaderChannelVertex, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        EXPECT_EQ(nullptr, data.GetDataPtr());
        EXPECT_TRUE(data.HasChannel(kShaderChannelVertex));
    }

    TEST(VertexDataResizeTests, ANewMaskCopiesTheSharedChannelsAndZeroesTheNewOnes)
    {
        VertexData data;
        const uint32_t positionAndColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        data.Resize(2, positionAndColor, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        // Fills the four colour bytes of vertex 0; the check after the resize reads the last of
        // them.
        std::memset(data.GetChannelDataPtr(kShaderChannelColor), 0x7F, 4);
        reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelVertex))[0] = 3.0f;
        // The normal goes in between, so colour moves from byte 12 to byte 24 and the stride grows
        // from 16 to 28. A straight block copy would leave colour bytes in the normal, hence the
        // checks on both.
        data.Resize(2, positionAndColor | (1u << kShaderChannelNormal), ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        EXPECT_EQ(3.0f, reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelVertex))[0]);
        EXPECT_EQ(0x7F, data.GetChannelDataPtr(kShaderChannelColor)[3]);
        const float* normals = reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelNormal));
        EXPECT_EQ(0.0f, normals[0]);
        EXPECT_EQ(12u, data.GetChannel(kShaderChannelNormal).offset);
        EXPECT_EQ(28u, data.GetChannelStride(kShaderChannelVertex));
    }

    TEST(VertexDataResizeTests, FormatKeysIgnoreWhereChannelsLie)
    {
        VertexData oneStream, twoStreams, otherFormat;
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        oneStream.Resize(3, mask, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        ChannelOrder split = ChannelOrder::Identity();
        // The high four bits hold the stream and the low four the channel, so this sends colour to
        // stream 1.
        split.entries[kShaderChannelColor] = uint8_t((1 << 4) | kShaderChannelColor);
        twoStreams.Resize(3, mask, split, kDefaultVertexChannelFormats);
        ASSERT_EQ(1, twoStreams.GetChannel(kShaderChannelColor).stream);
        VertexFormatAndDimension formats[kShaderChannelCount];
        std::memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
        // Still four components, but floats instead of bytes: the format alone has to make the
        // keys differ.
        formats[kShaderChannelColor] = MakeVertexFormatAndDimension(kVertexFormatFloat, 4);
        otherFormat.Resize(3, mask, ChannelOrder::Identity(), formats);
        const VertexFormatKey key = VertexData::MakeFormatKey(oneStream.GetChannels());
        EXPECT_TRUE(key == VertexData::MakeFormatKey(twoStreams.GetChannels()));
        EXPECT_FALSE(key == VertexData::MakeFormatKey(otherFormat.GetChannels()));
        // A word holds the component count in its high byte and the format in its low byte, so
        // three floats give 0x0300 plus the float format.
        EXPECT_EQ(0x0300 | kVertexFormatFloat, key.words[kShaderChannelVertex]);
        EXPECT_EQ(0x0400 | kVertexFormatUNorm8, key.words[kShaderChannelColor]);
        // The key has a word beyond the last channel, which stays 0.
        EXPECT_EQ(0, key.words[kShaderChannelCount]);
    }
}
