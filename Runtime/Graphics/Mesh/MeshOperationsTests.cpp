// Mesh edits and reads: the vertex setters' checks and growth defaults, the channel setters,
// index storage with its checks (a wide index into a 16-bit mesh is refused), submesh counts,
// triangles of every topology, clearing and normals.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class MeshOperationsTests : public ::testing::Test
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
        // A mesh of count vertices along x.
        Mesh* MakeLine(size_t count)
        {
            Mesh* mesh = Make();
            std::vector<Vector3f> positions;
            for (size_t i = 0; i < count; ++i)
                positions.push_back(Vector3f(float(i), 0, 0));
            EXPECT_TRUE(mesh->SetVertices(positions.data(), count));
            return mesh;
        }
        static std::vector<int32_t> Triangles(const Mesh& mesh, size_t subMesh)
        {
            dynamic_array<int32_t> out;
            mesh.GetTriangles(out, subMesh, true);
            return std::vector<int32_t>(out.begin(), out.end());
        }
        std::vector<int32_t> m_Meshes;
    };

    TEST_F(MeshOperationsTests, TooFewVerticesForTheIndicesAreRefusedUntilTheIndicesGo)
    {
        Mesh* mesh = MakeLine(4);
        const uint32_t indices[3] = { 0, 1, 3 };
        ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
        const Vector3f two[2] = { Vector3f(9, 9, 9), Vector3f(8, 8, 8) };
        {
            TestLogCapture log;
            EXPECT_FALSE(mesh->SetVertices(two, 2));
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.", log.Messages()[0]);
            EXPECT_EQ(mesh->GetInstanceID(), log.InstanceIDs()[0]);
        }
        EXPECT_EQ(4u, mesh->GetVertexCount());
        EXPECT_EQ(Vector3f(3, 0, 0), mesh->GetPositions()[3]);
        mesh->SetSubMeshCount(0, true);
        EXPECT_TRUE(mesh->SetVertices(two, 2));
        EXPECT_EQ(2u, mesh->GetVertexCount());
        EXPECT_EQ(Vector3f(8.5f, 8.5f, 8.5f), mesh->GetBounds().GetCenter());
    }

    TEST_F(MeshOperationsTests, GrowingGivesNewVerticesWhiteColoursAndZeroNormals)
    {
        Mesh* mesh = MakeLine(2);
        const ColorRGBA32 colors[2] = { ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8) };
        const Vector3f normals[2] = { Vector3f(0, 0, 1), Vector3f(0, 1, 0) };
        mesh->SetColors32(colors, 2);
        mesh->SetNormals(normals, 2);
        const Vector3f four[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0) };
        ASSERT_TRUE(mesh->SetVertices(four, 4));
        EXPECT_EQ(ColorRGBA32(5, 6, 7, 8), mesh->GetColors32()[1]);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), mesh->GetColors32()[2]);
        EXPECT_EQ(Vector3f(0, 1, 0), mesh->GetNormals()[1]);
        EXPECT_EQ(Vector3f::zero, mesh->GetNormals()[3]);
        EXPECT_EQ(Vector3f(3, 0, 0), mesh->GetPositions()[3]);
    }

    TEST_F(MeshOperationsTests, ChannelSettersCheckTheCountAndRemoveOnNull)
    {
        Mesh* mesh = MakeLine(3);
        const Vector3f normals[3] = { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1) };
        mesh->SetNormals(normals, 3);
        {
            TestLogCapture log;
            mesh->SetNormals(normals, 2);
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", log.Messages()[0]);
        }
        EXPECT_EQ(Vector3f(0, 0, 1), mesh->GetNormals()[2]);
        mesh->SetNormals(nullptr, 0);
        EXPECT_FALSE(mesh->HasChannel(kShaderChannelNormal));

        // Out-of-range UV sets and dimensions do nothing and say nothing.
        const float uvs[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        TestLogCapture log;
        mesh->SetUVs(8, uvs, 2, 3);
        mesh->SetUVs(0, uvs, 0, 3);
        mesh->SetUVs(0, uvs, 5, 3);
        EXPECT_EQ(0u, log.Count());
        EXPECT_FALSE(mesh->HasChannel(kShaderChannelTexCoord0));
        mesh->SetUVs(1, uvs, 3, 3);
        ASSERT_TRUE(mesh->HasChannel(kShaderChannelTexCoord1));
        EXPECT_EQ(3u, mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).GetDimension());
        float back[9] = {};
        mesh->ExtractChannelAsFloats(kShaderChannelTexCoord1, back, 3);
        EXPECT_EQ(9.0f, back[8]);

        // Float colours re-lay the channel; reading them as bytes converts.
        const ColorRGBAf colors[3] = { ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 0) };
        mesh->SetColors(colors, 3);
        EXPECT_TRUE(mesh->GetColors32().IsNull());
        ColorRGBA32 bytes[3];
        mesh->ExtractColors32(bytes);
        EXPECT_EQ(ColorRGBA32(0, 0, 255, 0), bytes[2]);
    }

    struct IndexCase
    {
        const char* name;
        std::vector<uint32_t> indices;
        int topology;
        uint32_t flags;
        uint32_t baseVertex;
        bool accepted;
        const char* message;
    };

    TEST_F(MeshOperationsTests, SetIndicesChecksInOrder)
    {
        const char* const kOutOfBounds = "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: 10";
        const IndexCase cases[] = {
            { "4 as triangles", { 0, 1, 2, 3 }, kPrimitiveTriangles, 0, 0, false, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3." },
            { "4 as lines", { 0, 1, 2, 3 }, kPrimitiveLines, 0, 0, true, nullptr },
            { "index 10", { 0, 1, 10 }, kPrimitiveTriangles, 0, 0, false, kOutOfBounds },
            { "index 10, unchecked", { 0, 1, 10 }, kPrimitiveTriangles, Mesh::kDontCheckRange, 0, true, nullptr },
            { "base vertex past the end", { 0, 1, 2 }, kPrimitiveTriangles, 0, 8, false, kOutOfBounds },
        };
        for (const IndexCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            Mesh* mesh = MakeLine(10);
            TestLogCapture log;
            EXPECT_EQ(c.accepted, mesh->SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology, c.flags, c.baseVertex));
            if (c.message == nullptr)
            {
                EXPECT_EQ(0u, log.Count());
                EXPECT_EQ(c.indices.size(), mesh->GetSubMesh(0).indexCount);
                continue;
            }
            ASSERT_EQ(1u, log.Count());
            char expected[256];
            std::snprintf(expected, sizeof(expected), c.message, int(c.indices.size()));
            EXPECT_EQ(expected, log.Messages()[0]);
            EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount);
        }
    }

    TEST_F(MeshOperationsTests, NullIndicesAndMissingSubMeshesAreRefused)
    {
        Mesh* mesh = MakeLine(3);
        TestLogCapture log;
        EXPECT_FALSE(mesh->SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0, 0));
        const uint32_t indices[3] = { 0, 1, 2 };
        EXPECT_FALSE(mesh->SetIndices(indices, 3, 1, kPrimitiveTriangles, 0, 0));
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("failed setting triangles. triangles is NULL", log.Messages()[0]);
        EXPECT_EQ("Failed setting triangles. Submesh index is out of bounds.", log.Messages()[1]);
        // Resize-only mode reserves the range without copying.
        EXPECT_TRUE(mesh->SetIndices(nullptr, 6, 0, kPrimitiveTriangles, Mesh::kOnlyResizeIndices, 0));
        EXPECT_EQ(12u, mesh->GetSharedMeshData().indexBuffer.size());
    }

    TEST_F(MeshOperationsTests, AWideIndexIntoASixteenBitMeshIsRefusedAndChangesNothing)
    {
        Mesh* mesh = MakeLine(70001);
        const uint32_t before[3] = { 0, 1, 2 };
        ASSERT_TRUE(mesh->SetIndices(before, 3, 0, kPrimitiveTriangles, 0, 0));
        const uint32_t wide[3] = { 0, 1, 70000 };
        TestLogCapture log;
        EXPECT_FALSE(mesh->SetIndices(wide, 3, 0, kPrimitiveTriangles, 0, 0));
        EXPECT_FALSE(mesh->SetIndices(wide, 3, 0, kPrimitiveTriangles, Mesh::kDontCheckRange, 0));
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 70001", log.Messages()[0]);
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 2 }), Triangles(*mesh, 0));

        mesh->SetIndexFormat(kIndexFormat32);
        EXPECT_TRUE(mesh->SetIndices(wide, 3, 0, kPrimitiveTriangles, 0, 0));
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 70000 }), Triangles(*mesh, 0));
        EXPECT_EQ(70001u, mesh->GetSubMesh(0).vertexCount);
    }

    TEST_F(MeshOperationsTests, SubMeshesKeepTheirRangesBackToBack)
    {
        Mesh* mesh = MakeLine(6);
        mesh->SetSubMeshCount(3, true);
        const uint16_t a[3] = { 0, 1, 2 }, b[6] = { 3, 4, 5, 3, 5, 4 }, c[3] = { 5, 4, 3 };
        ASSERT_TRUE(mesh->SetIndices(a, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        ASSERT_TRUE(mesh->SetIndices(b, 6, 1, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        ASSERT_TRUE(mesh->SetIndices(c, 3, 2, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
        EXPECT_EQ(18u, mesh->GetSubMesh(2).firstByte);
        // Shrinking the middle one moves the last down.
        ASSERT_TRUE(mesh->SetIndices(c, 3, 1, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        EXPECT_EQ(12u, mesh->GetSubMesh(2).firstByte);
        EXPECT_EQ((std::vector<int32_t>{ 5, 4, 3 }), Triangles(*mesh, 2));
        EXPECT_EQ(3u, mesh->GetSubMesh(1).firstVertex);
        EXPECT_EQ(3u, mesh->GetSubMesh(1).vertexCount);
        EXPECT_EQ(Vector3f(4, 0, 0), mesh->GetSubMesh(1).localAABB.GetCenter());
        mesh->SetSubMeshCount(1, true);
        EXPECT_EQ(6u, mesh->GetSharedMeshData().indexBuffer.size());
    }

    TEST_F(MeshOperationsTests, TrianglesOfEveryTopology)
    {
        struct TopologyCase
        {
            const char* name;
            int topology;
            std::vector<uint32_t> indices;
            std::vector<int32_t> triangles;
            bool logs;
        };
        const TopologyCase cases[] = {
            { "strip", kPrimitiveTriangleStrip, { 0, 1, 2, 3 }, { 0, 1, 2, 2, 1, 3 }, false },
            { "degenerate strip", kPrimitiveTriangleStrip, { 0, 1, 1, 2 }, {}, false },
            { "quads", kPrimitiveQuads, { 0, 1, 2, 3 }, { 0, 1, 2, 0, 2, 3 }, false },
            { "points", kPrimitivePoints, { 0, 1 }, {}, true },
        };
        for (const TopologyCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            Mesh* mesh = MakeLine(4);
            ASSERT_TRUE(mesh->SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology, 0, 0));
            TestLogCapture log;
            EXPECT_EQ(c.triangles, Triangles(*mesh, 0));
            EXPECT_EQ(c.logs ? 1u : 0u, log.Count());
            if (c.logs)
            {
                EXPECT_EQ("Failed getting triangles. Submesh topology is lines or points.", log.Messages()[0]);
            }
        }
    }

    TEST_F(MeshOperationsTests, ClearKeepsOrDropsTheLayout)
    {
        for (bool keep : { true, false })
        {
            Mesh* mesh = MakeLine(3);
            const Vector3f normals[3] = {};
            mesh->SetNormals(normals, 3);
            const uint32_t indices[3] = { 0, 1, 2 };
            ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
            mesh->Clear(keep);
            EXPECT_EQ(0u, mesh->GetVertexCount());
            EXPECT_EQ(keep, mesh->HasChannel(kShaderChannelNormal));
            EXPECT_EQ(1u, mesh->GetSubMeshCount());
            EXPECT_EQ(0u, mesh->GetSharedMeshData().indexBuffer.size());
        }
    }

    TEST_F(MeshOperationsTests, RecalculatedNormalsFaceAwayFromCounterClockwiseTriangles)
    {
        Mesh* mesh = Make();
        const Vector3f triangle[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
        ASSERT_TRUE(mesh->SetVertices(triangle, 3));
        const uint32_t indices[3] = { 0, 1, 2 };
        ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
        mesh->RecalculateNormals();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Vector3f(0, 0, 1), mesh->GetNormals()[i]);
    }

    TEST_F(MeshOperationsTests, MeshMetricOutsideTheTwoSetsLogsAndGivesOne)
    {
        Mesh* mesh = Make();
        mesh->SetName("rock");
        TestLogCapture log;
        EXPECT_EQ(1.0f, mesh->GetMeshMetric(2));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Invalid uvSetIndex 2 for GetMeshMetric on rock", log.Messages()[0]);
    }

    // Object-space area over UV area, averaged over the triangles (reference values worked out
    // by hand: a 2 x 2 quad over the unit UV square is 4 per triangle).
    TEST_F(MeshOperationsTests, UVDistributionIsTheMeanAreaRatioAndFollowsEdits)
    {
        Mesh* mesh = Make();
        const Vector3f quad[4] = { Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0) };
        ASSERT_TRUE(mesh->SetVertices(quad, 4));
        const float uvs[8] = { 0, 0, 1, 0, 1, 1, 0, 1 };
        mesh->SetUVs(0, uvs, 2, 4);
        // Channel 1: the second triangle's UVs collapse onto a line, so only the first counts.
        const float lineUVs[8] = { 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f };
        mesh->SetUVs(1, lineUVs, 2, 4);
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        ASSERT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        EXPECT_FLOAT_EQ(4.0f, mesh->GetUVDistributionMetric(0));
        EXPECT_FLOAT_EQ(16.0f, mesh->GetUVDistributionMetric(1));
        EXPECT_FLOAT_EQ(1.0f, mesh->GetUVDistributionMetric(2)); // no such channel
        EXPECT_FLOAT_EQ(1.0f, mesh->GetUVDistributionMetric(8));
        EXPECT_FLOAT_EQ(1.0f, mesh->GetUVDistributionMetric(-1));
        // Kept until the mesh changes: twice the size is four times the area.
        const Vector3f bigger[4] = { Vector3f(-2, -2, 0), Vector3f(2, -2, 0), Vector3f(2, 2, 0), Vector3f(-2, 2, 0) };
        ASSERT_TRUE(mesh->SetVertices(bigger, 4));
        EXPECT_FLOAT_EQ(16.0f, mesh->GetUVDistributionMetric(0));
        // Every UV triangle degenerate: nothing to average, 1.
        const float flat[8] = { 0, 0, 1, 0, 2, 0, 3, 0 };
        mesh->SetUVs(0, flat, 2, 4);
        EXPECT_FLOAT_EQ(1.0f, mesh->GetUVDistributionMetric(0));
    }
}
