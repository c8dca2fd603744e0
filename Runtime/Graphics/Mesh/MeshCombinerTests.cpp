// The mesh combiner: skipped inputs and their messages, the refused target, the channel union
// with its defaults (normals up, white colours, zero-filled coordinates), lightmap
// scale-offsets, transformed normals, winding kept under mirroring, rebased indices in one or
// several submeshes, and skin with its bone indices offset.
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MeshCombinerTestsDetail
{
    // Owns the meshes a test makes. Helpers build meshes through Make, which records each one, and
    // TearDown destroys them, so a test body never frees a mesh itself.
    class MeshCombinerTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Instance IDs are kept instead of pointers, so a mesh that is already gone resolves
            // to null here and is passed over.
            for (int32_t id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
        }

        Mesh* Make(const char* name)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            mesh->SetName(name);
            m_Meshes.push_back(mesh->GetInstanceID());
            return mesh;
        }

        // A quad in the xy plane facing +z (counter-clockwise seen from +z), two triangles.
        Mesh* MakeQuad(const char* name, uint32_t uvDimension = 2, bool colors = false)
        {
            // Every mesh has to come from Make, otherwise TearDown does not know about it.
            Mesh* mesh = Make(name);
            const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
            EXPECT_TRUE(mesh->SetVertices(positions, 4));
            const Vector3f normals[4] = { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1) };
            mesh->SetNormals(normals, 4);
            std::vector<float> uvs;
            // Component k of vertex v is v * 0.25 + k, so each value tells which vertex and
            // component it came from: vertex 1 holds (0.25, 1.25) with two components and (0.25,
            // 1.25, 2.25, 3.25) with four. A dimension of 0 leaves the quad without coordinates.
            for (int v = 0; v < 4; ++v)
                for (uint32_t k = 0; k < uvDimension; ++k)
                    uvs.push_back(float(v) * 0.25f + float(k));
            if (uvDimension != 0)
                mesh->SetUVs(0, uvs.data(), uvDimension, 4);
            if (colors)
            {
                const ColorRGBA32 red[4] = { { 255, 0, 0, 255 }, { 255, 0, 0, 255 }, { 255, 0, 0, 255 }, { 255, 0, 0, 255 } };
                mesh->SetColors32(red, 4);
            }
            // Both triangles run counter-clockwise seen from +z, which gives a facing of 1 in
            // Facings; the winding test depends on it.
            const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
            EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0, 0));
            return mesh;
        }

        static std::vector<int32_t> Triangles(const Mesh& mesh, size_t subMesh)
        {
            dynamic_array<int32_t> out;
            mesh.GetTriangles(out, subMesh, true);
            return std::vector<int32_t>(out.begin(), out.end());
        }

        static std::vector<Vector3f> Positions(const Mesh& mesh)
        {
            std::vector<Vector3f> out(mesh.GetVertexCount());
            mesh.ExtractVertices(out.data());
            return out;
        }

        std::vector<int32_t> m_Meshes;
    };

    // Places a mesh by translation and scale without rotation. A scale with one negative component
    // mirrors the mesh. Submesh 0 and the identity lightmap scale-offsets stay at their defaults.
    CombineInstance At(Mesh* mesh, const Vector3f& offset, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        CombineInstance instance;
        instance.mesh = mesh;
        instance.transform.SetTRS(offset, Quaternionf::identity, scale);
        return instance;
    }

    // The facing of every triangle: the sign of its normal's z.
    std::vector<int> Facings(const std::vector<Vector3f>& positions, const std::vector<int32_t>& triangles)
    {
        std::vector<int> out;
        // A trailing group of fewer than three indices is ignored.
        for (size_t t = 0; t + 3 <= triangles.size(); t += 3)
        {
            const Vector3f& a = positions[size_t(triangles[t])];
            // The cross product of two edges leaving the first corner. For the quad's triangle 0,
            // 1, 2 the edges are (1, 0, 0) and (1, 1, 0), so z is 1 and the facing is 1; swapping
            // two corners would make it -1. A degenerate triangle gives 0.
            const Vector3f n = Cross(positions[size_t(triangles[t + 1])] - a, positions[size_t(triangles[t + 2])] - a);
            out.push_back(n.z > 0.0f ? 1 : (n.z < 0.0f ? -1 : 0));
        }
        return out;
    }
}

using namespace MeshCombinerTestsDetail;

// With no input usable, the target still ends in a defined state: no vertices, one submesh without
// indices, and its own name kept.
TEST_F(MeshCombinerTests, SkippedInputsAreNamedAndLeaveAnEmptyMergedSubmesh)
{
    Mesh* target = Make("target");
    Mesh* hidden = MakeQuad("hidden");
    hidden->SetIsReadable(false);
    Mesh* empty = Make("empty");
    // Element 0 keeps its default null mesh and is the first rejected input.
    CombineInstance inputs[4];
    inputs[1] = At(MakeQuad("quad"), Vector3f::zero);
    // The quad has only submesh 0, so 3 is out of range.
    inputs[1].subMeshIndex = 3;
    inputs[2] = At(hidden, Vector3f::zero);
    inputs[3] = At(empty, Vector3f::zero);
    TestLogCapture log;
    MeshCombiner::CombineMeshes(inputs, 4, *target, true, true);
    // Three messages for four inputs, in input order: the mesh without vertices is dropped
    // silently.
    const std::vector<std::string> expected = { "Combine mesh instance 0 is null.", "Submesh index 3 is invalid for mesh quad.",
                                                "Cannot combine mesh that does not allow access: hidden" };
    EXPECT_EQ(expected, log.Messages());
    EXPECT_EQ(0u, target->GetVertexCount());
    ASSERT_EQ(1u, target->GetSubMeshCount());
    EXPECT_TRUE(Triangles(*target, 0).empty());
    EXPECT_STREQ("target", target->GetName());
}

// Both refusals are errors, and both must come before anything is written to the target.
TEST_F(MeshCombinerTests, TheTargetAmongTheInputsOrUnreadableChangesNothing)
{
    Mesh* target = MakeQuad("target");
    // The target comes second, so a check of the first input alone would miss it.
    CombineInstance inputs[2] = { At(MakeQuad("other"), Vector3f::zero), At(target, Vector3f::zero) };
    {
        // The inner scope ends this capture before the next one starts, which keeps the two errors
        // apart.
        TestLogCapture log;
        MeshCombiner::CombineMeshes(inputs, 2, *target, true, true);
        EXPECT_EQ(std::vector<std::string>{ "Cannot combine into a mesh that is also in the CombineInstances input: target" }, log.Errors());
    }
    EXPECT_EQ(4u, target->GetVertexCount());
    EXPECT_EQ(6u, Triangles(*target, 0).size());
    target->SetIsReadable(false);
    TestLogCapture log;
    // A count of 1 leaves the target out of the inputs, so the refusal can only come from its
    // missing read access.
    MeshCombiner::CombineMeshes(inputs, 1, *target, true, true);
    EXPECT_EQ(std::vector<std::string>{ "Cannot combine into mesh that does not allow access: target" }, log.Errors());
    EXPECT_EQ(4u, target->GetVertexCount());
}

// Three copies of one quad: in place, mirrored in x and moved to x = 5, and doubled in size and
// moved to y = 5. Target vertices 0 to 3, 4 to 7 and 8 to 11 belong to them in that order.
TEST_F(MeshCombinerTests, IndicesAreRebasedAndMirroredInstancesKeepTheirFacing)
{
    Mesh* quad = MakeQuad("quad");
    Mesh* target = Make("target");
    const CombineInstance inputs[3] = { At(quad, Vector3f(0, 0, 0)), At(quad, Vector3f(5, 0, 0), Vector3f(-1, 1, 1)), At(quad, Vector3f(0, 5, 0), Vector3f(2, 2, 2)) };
    // The second round combines into a target that already holds the first result, so the count of
    // 12 also shows that old contents are replaced, not appended to.
    for (bool merge : { true, false })
    {
        MeshCombiner::CombineMeshes(inputs, 3, *target, merge, true);
        ASSERT_EQ(12u, target->GetVertexCount());
        const std::vector<Vector3f> positions = Positions(*target);
        // Vertex 5 is corner (1, 0, 0) of the mirrored quad: x = 1 * -1 + 5 = 4.
        EXPECT_EQ(Vector3f(4, 0, 0), positions[5]);
        // Vertex 10 is corner (1, 1, 0) of the doubled quad: (1 * 2, 1 * 2 + 5) = (2, 7).
        EXPECT_EQ(Vector3f(2, 7, 0), positions[10]);
        // Submeshes are joined in order, so the same checks serve the merged and the separate
        // layout.
        std::vector<int32_t> all;
        for (size_t s = 0; s < target->GetSubMeshCount(); ++s)
            for (int32_t index : Triangles(*target, s))
                all.push_back(index);
        ASSERT_EQ(merge ? 1u : 3u, target->GetSubMeshCount());
        ASSERT_EQ(18u, all.size());
        // Each instance's indices lie in its own vertices.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(int32_t(i / 6), all[i] / 4) << i;
        // Mirroring in x alone would turn the middle quad's two triangles to -1. All six stay at 1
        // only if the combiner reverses the winding of mirrored instances.
        EXPECT_EQ(std::vector<int>(6, 1), Facings(positions, all)) << merge;
    }
    // The mirrored instance's normals point the same way, the scaled one's stay unit length.
    std::vector<Vector3f> normals(12);
    // The target holds the result of the last round here. Vertex 4 starts the mirrored instance
    // and vertex 8 the doubled one, whose normal would not keep length 1 if it were scaled without
    // being normalized.
    target->ExtractNormals(normals.data());
    EXPECT_EQ(Vector3f(0, 0, 1), normals[4]);
    EXPECT_FLOAT_EQ(1.0f, normals[8].z);
}

// Vertices 0 to 3 come from the narrow mesh, 4 to 7 from the wide one and 8 to 10 from the bare
// one, which has positions and indices only.
TEST_F(MeshCombinerTests, ChannelUnionTakesTheLargestDimensionsAndDefaults)
{
    Mesh* narrow = MakeQuad("narrow", 2, false);
    Mesh* wide = MakeQuad("wide", 4, true);
    Mesh* bare = Make("bare");
    const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
    bare->SetVertices(positions, 3);
    const uint32_t indices[3] = { 0, 1, 2 };
    bare->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0);
    Mesh* target = Make("target");
    const CombineInstance inputs[3] = { At(narrow, Vector3f::zero), At(wide, Vector3f::zero), At(bare, Vector3f::zero) };
    MeshCombiner::CombineMeshes(inputs, 3, *target, true, false);
    ASSERT_EQ(11u, target->GetVertexCount());
    EXPECT_EQ(4u, target->GetVertexData().GetChannel(kShaderChannelTexCoord0).GetDimension());
    // Four floats per vertex, so vertex v starts at v * 4: offset 4 is the narrow mesh's vertex 1,
    // offset 20 the wide mesh's vertex 1 and offset 40 the bare mesh's last vertex.
    std::vector<float> uvs(11 * 4);
    target->ExtractChannelAsFloats(kShaderChannelTexCoord0, uvs.data(), 4);
    // The narrow mesh's vertex 1: (0.25, 1.25) and zeros; the wide one's vertex 1 all four.
    EXPECT_EQ((std::vector<float>{ 0.25f, 1.25f, 0.0f, 0.0f }), std::vector<float>(uvs.begin() + 4, uvs.begin() + 8));
    EXPECT_EQ((std::vector<float>{ 0.25f, 1.25f, 2.25f, 3.25f }), std::vector<float>(uvs.begin() + 20, uvs.begin() + 24));
    // Without coordinates at all: zeros.
    EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0 }), std::vector<float>(uvs.begin() + 40, uvs.begin() + 44));
    std::vector<ColorRGBA32> colors(11);
    target->ExtractColors32(colors.data());
    // Green tells the white default (255) from the wide mesh's red (0).
    EXPECT_EQ(255, colors[0].g);
    EXPECT_EQ(0, colors[4].g);
    EXPECT_EQ(255, colors[4].r);
    EXPECT_EQ(255, colors[10].b);
    std::vector<Vector3f> normals(11);
    target->ExtractNormals(normals.data());
    // Vertex 9 is in the bare mesh, so this is the default normal and not the quads' (0, 0, 1).
    EXPECT_EQ(Vector3f(0, 1, 0), normals[9]);
}

// The quad has no second coordinates, so the combiner has to derive them from the first ones. Only
// one instance sets a scale-offset, yet the channel covers the vertices of both.
TEST_F(MeshCombinerTests, LightmapScaleOffsetsReachTheSecondCoordinates)
{
    Mesh* quad = MakeQuad("quad");
    Mesh* target = Make("target");
    CombineInstance inputs[2] = { At(quad, Vector3f::zero), At(quad, Vector3f::zero) };
    inputs[1].lightmapScaleOffset = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    MeshCombiner::CombineMeshes(inputs, 2, *target, true, true);
    ASSERT_TRUE(target->HasChannel(kShaderChannelTexCoord1));
    std::vector<float> second(8 * 2);
    target->ExtractChannelAsFloats(kShaderChannelTexCoord1, second.data(), 2);
    // The first instance takes its first coordinates unchanged; the second scaled and offset.
    EXPECT_FLOAT_EQ(0.25f, second[2]);
    EXPECT_FLOAT_EQ(1.25f, second[3]);
    // Vertex 5, the second instance's vertex 1, starts at float 10: 0.25 * 0.5 + 0.1 = 0.225 and
    // 1.25 * 0.25 + 0.2 = 0.5125.
    EXPECT_FLOAT_EQ(0.25f * 0.5f + 0.1f, second[10]);
    EXPECT_FLOAT_EQ(1.25f * 0.25f + 0.2f, second[11]);
}

// Bind poses are concatenated in input order, so each instance's bone indices move up by the
// number of poses before it.
TEST_F(MeshCombinerTests, SkinnedInputsOffsetTheirBoneIndicesByTheBindPosesBefore)
{
    Mesh* a = MakeQuad("a");
    Mesh* b = MakeQuad("b");
    std::vector<BoneWeights4> weights(4);
    // Every vertex hangs with full weight on bone 1, not 0, so the offset shows as a change from 1
    // to 3.
    for (BoneWeights4& w : weights)
        w = BoneWeights4{ { 1, 0, 0, 0 }, { 1, 0, 0, 0 } };
    a->SetBoneWeightsRaw(weights.data(), 4);
    b->SetBoneWeightsRaw(weights.data(), 4);
    const Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
    a->SetBindPoses(poses, 2);
    b->SetBindPoses(poses, 2);
    Mesh* target = Make("target");
    const CombineInstance inputs[2] = { At(a, Vector3f::zero), At(b, Vector3f::zero) };
    MeshCombiner::CombineMeshes(inputs, 2, *target, true, true);
    EXPECT_EQ(4u, target->GetBindPoses().size());
    // Neither input sets bone name hashes; the target's list still has one entry for each bind
    // pose.
    EXPECT_EQ(4u, target->GetBoneNameHashes().size());
    SharedMeshData* shared = target->AcquireSharedMeshData();
    const auto* combined = static_cast<const BoneWeights4*>(shared->GetBoneWeights(4));
    ASSERT_NE(nullptr, combined);
    EXPECT_EQ(1, combined[0].boneIndex[0]);
    // Vertex 4 is the first of mesh b: its bone 1 plus the two poses of mesh a gives 3.
    EXPECT_EQ(3, combined[4].boneIndex[0]);
    // The acquired reference is given back last because combined points into this data.
    SharedObject::Release(shared);
}
