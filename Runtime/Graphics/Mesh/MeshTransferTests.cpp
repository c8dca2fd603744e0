// The stored mesh: both readers bring back what was written, compressed meshes store their
// record and copies in memory carry the full data, the first submesh form's strip flag, and
// stored submeshes that leave the index buffer or index past the vertices load empty.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // The first submesh form: a strip flag after the bounds.
    struct OldSubMesh
    {
        uint32_t firstByte = 0, indexCount = 4;
        int32_t topology = 0;
        uint32_t baseVertex = 0, firstVertex = 0, vertexCount = 4;
        AABB localAABB;
        // Nonzero by default, so a stored default object already describes a strip.
        uint32_t isTriStrip = 1;
        static const char* GetTypeString() { return "SubMesh"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(firstByte, "firstByte");
            transfer.Transfer(indexCount, "indexCount");
            transfer.Transfer(topology, "topology");
            transfer.Transfer(baseVertex, "baseVertex");
            transfer.Transfer(firstVertex, "firstVertex");
            transfer.Transfer(vertexCount, "vertexCount");
            transfer.Transfer(localAABB.m_Center, "m_Center");
            transfer.Transfer(isTriStrip, "isTriStrip");
        }
    };

    // A colour of the oldest form: four bytes as one word.
    struct OldColor
    {
        uint32_t rgba = 0;
        static const char* GetTypeString() { return "ColorRGBA"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
    };

    // The oldest mesh form (version 5): vertex arrays in place of the vertex data, skin
    // weights beside the indices.
    struct OldMesh
    {
        // The names match the fields that Mesh::Transfer asks for, which lets the checked read
        // find them. Many current fields are absent here, so the test also covers a record that
        // lacks them.
        core::string m_Name;
        dynamic_array<SubMesh> m_SubMeshes;
        dynamic_array<uint8_t> m_IndexBuffer;
        dynamic_array<BoneWeights4> m_Skin;
        dynamic_array<Vector3f> m_Vertices;
        dynamic_array<Vector2f> m_UV;
        dynamic_array<OldColor> m_Colors;
        static const char* GetTypeString() { return "Mesh"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Version 5 makes the loader take both old paths, the separate skin array and the
            // separate vertex arrays.
            transfer.SetVersion(5);
            transfer.Transfer(m_Name, "m_Name");
            transfer.Align();
            transfer.Transfer(m_SubMeshes, "m_SubMeshes");
            transfer.Transfer(m_IndexBuffer, "m_IndexBuffer");
            transfer.Align();
            transfer.Transfer(m_Skin, "m_Skin");
            transfer.Transfer(m_Vertices, "m_Vertices");
            transfer.Transfer(m_UV, "m_UV");
            transfer.Transfer(m_Colors, "m_Colors");
        }
    };

    // Tracks each mesh a test creates and destroys it afterwards, even when an assertion ends the
    // test early. Make gives an empty mesh to read into, MakeQuads the common source, and
    // ExpectQuads checks that a mesh equals that source.
    class MeshTransferTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Goes through the instance ID, so a mesh that no longer exists is skipped instead of
            // being destroyed twice.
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
        // Two quads of four coloured vertices each in two submeshes.
        Mesh* MakeQuads()
        {
            Mesh* mesh = Make();
            mesh->SetName("quads");
            const Vector3f positions[8] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                            Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(3, 1, 0), Vector3f(2, 1, 0) };
            EXPECT_TRUE(mesh->SetVertices(positions, 8));
            ColorRGBA32 colors[8];
            // The red values run from 0 to 7 * 30 = 210, so they differ for each vertex and still
            // fit a byte.
            for (int i = 0; i < 8; ++i)
                colors[i] = ColorRGBA32(uint8_t(i * 30), 0, 255, 255);
            mesh->SetColors32(colors, 8);
            // Both submeshes must exist before indices are set for submesh 1.
            mesh->SetSubMeshCount(2, true);
            const uint32_t first[6] = { 0, 1, 2, 0, 2, 3 };
            // Local to the second quad: with the base vertex 4 passed below, 0 to 3 mean vertices
            // 4 to 7. Together the two lists hold ten 16-bit indices, the 20 bytes that a damage
            // pattern further down looks for.
            const uint32_t second[4] = { 0, 1, 2, 3 };
            EXPECT_TRUE(mesh->SetIndices(first, 6, 0, kPrimitiveTriangles, 0, 0));
            EXPECT_TRUE(mesh->SetIndices(second, 4, 1, kPrimitiveQuads, 0, 4));
            return mesh;
        }
        // Returns void because the fatal assertions need it. They leave only this helper, so the
        // calling test carries on after a failure.
        static void ExpectQuads(Mesh& mesh)
        {
            ASSERT_EQ(8u, mesh.GetVertexCount());
            ASSERT_EQ(2u, mesh.GetSubMeshCount());
            EXPECT_EQ(Vector3f(3, 1, 0), mesh.GetPositions()[6]);
            ASSERT_FALSE(mesh.GetColors32().IsNull());
            EXPECT_EQ(ColorRGBA32(210, 0, 255, 255), mesh.GetColors32()[7]);
            EXPECT_EQ(kPrimitiveQuads, mesh.GetSubMesh(1).topology);
            EXPECT_EQ(4u, mesh.GetSubMesh(1).baseVertex);
            // The quad 0, 1, 2, 3 splits into 0, 1, 2 and 0, 2, 3, and adding the base vertex 4
            // gives the expected list.
            dynamic_array<int32_t> triangles;
            mesh.GetTriangles(triangles, 1, true);
            EXPECT_EQ((std::vector<int32_t>{ 4, 5, 6, 4, 6, 7 }), std::vector<int32_t>(triangles.begin(), triangles.end()));
            // The quads span 0 to 3 in x and 0 to 1 in y, so the centre is at 1.5 and 0.5.
            EXPECT_EQ(Vector3f(1.5f, 0.5f, 0), mesh.GetBounds().GetCenter());
        }
        // Where the first occurrence of the bytes lies in the stored form.
        static size_t Find(const dynamic_array<uint8_t>& bytes, const std::vector<uint8_t>& pattern)
        {
            // Adding the pattern's size on the left avoids an unsigned subtraction, which would
            // wrap if the pattern were longer than the bytes.
            for (size_t i = 0; i + pattern.size() <= bytes.size(); ++i)
                if (std::memcmp(bytes.data() + i, pattern.data(), pattern.size()) == 0)
                    return i;
            // A fatal assertion cannot be used in a function that returns a value, so this records
            // the failure and goes on with offset 0.
            ADD_FAILURE() << "pattern not found";
            return 0;
        }
        std::vector<int32_t> m_Meshes;
    };

    TEST_F(MeshTransferTests, BothReadersBringBackWhatWasWritten)
    {
        Mesh* source = MakeQuads();
        Stored stored = StoreObject(*source);
        Mesh* streamed = Make();
        DeserializeObjectFromBytes(*streamed, stored.bytes, 0);
        ExpectQuads(*streamed);
        Mesh* checked = Make();
        // The result equals the stored size, so the checked read must account for the whole
        // record.
        EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*checked, stored));
        ExpectQuads(*checked);
        EXPECT_EQ(Mesh::kVertexDataDirty | Mesh::kIndexDataDirty, checked->GetFlags() & 3);
    }

    TEST_F(MeshTransferTests, CompressedMeshesStoreTheirRecordAndCopiesCarryTheFullData)
    {
        Mesh* source = MakeQuads();
        source->SetMeshCompression(1);
        dynamic_array<uint8_t> full(kMemTempAlloc), compressed(kMemTempAlloc);
        SerializeObjectToBytes(*source, compressed, 0);
        // The same mesh with the same level: only the copying flag makes this form carry the plain
        // geometry.
        SerializeObjectToBytes(*source, full, kIsCopyingObject);
        EXPECT_LT(compressed.size(), full.size());
        Mesh* read = Make();
        DeserializeObjectFromBytes(*read, compressed, 0);
        ASSERT_EQ(8u, read->GetVertexCount());
        // Positions are compared with a tolerance as they pass through compression, while the
        // colours must come back exactly.
        EXPECT_NEAR(3.0f, read->GetPositions()[6].x, 1e-5f);
        EXPECT_EQ(ColorRGBA32(210, 0, 255, 255), read->GetColors32()[7]);
        // The record holds one index buffer: the submesh ranges come back as stored.
        EXPECT_EQ(4u, read->GetSubMesh(1).indexCount);

        Mesh* copy = Make();
        // The flag must be given again when reading. The stored level is still 1, so without it
        // the reader would take the compressed branch and drop the full geometry.
        DeserializeObjectFromBytes(*copy, full, kIsCopyingObject);
        ExpectQuads(*copy);
    }

    TEST_F(MeshTransferTests, TheFirstSubMeshFormKnowsStripsByAFlag)
    {
        OldSubMesh old;
        Stored stored = Store(old);
        SubMesh read;
        // Only the checked read looks at the stored version, so it alone can turn the flag into a
        // topology.
        CheckedReadValue(stored, read);
        EXPECT_EQ(kPrimitiveTriangleStrip, read.topology);
        EXPECT_EQ(4u, read.indexCount);
    }

    TEST_F(MeshTransferTests, StoredSubMeshesOutsideTheirDataLoadEmpty)
    {
        // One case: find the pattern in the stored bytes, then overwrite the single byte at the
        // given offset from its start. In the first case offset 8 is the low byte of the index
        // count; 6 becomes 60, and 60 * 2 = 120 bytes exceed the buffer's 20.
        struct Damage
        {
            const char* name;
            std::vector<uint8_t> pattern;
            size_t offset;
            uint8_t value;
        };
        // Bytes of the stored quads: the submesh count and the first submesh's first byte and
        // index count; the index buffer's first 16-bit indices; the second submesh's base
        // vertex, first vertex and vertex count; the index format and the buffer's byte count.
        const Damage damages[] = {
            { "index count past the buffer", { 2, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0 }, 8, 60 },
            { "first byte past the buffer", { 2, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0 }, 4, 200 },
            { "index past the vertices", { 0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0 }, 4, 8 },
            { "base vertex past the vertices", { 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0 }, 0, 5 },
            { "unknown index format", { 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 1, 0 }, 0, 7 },
        };
        for (const Damage& damage : damages)
        {
            SCOPED_TRACE(damage.name);
            Mesh* source = MakeQuads();
            Stored stored = StoreObject(*source);
            stored.bytes[Find(stored.bytes, damage.pattern) + damage.offset] = damage.value;
            // Both readers must refuse the same damaged bytes in the same way.
            for (bool checkedRead : { false, true })
            {
                Mesh* read = Make();
                // Created after the meshes are set up, so it counts only what the read itself
                // reports.
                TestLogCapture log;
                if (checkedRead)
                    CheckedReadInto(*read, stored);
                else
                    DeserializeObjectFromBytes(*read, stored.bytes, 0);
                // Fatal, because the next line takes the first message and needs one to be there.
                ASSERT_EQ(1u, log.Count());
                EXPECT_EQ("Mesh 'quads': the stored submeshes do not fit its indices and vertices; it loads empty", log.Messages()[0]);
                EXPECT_EQ(0u, read->GetVertexCount());
                // ResetGeometry leaves one default submesh, not the two that were stored.
                EXPECT_EQ(1u, read->GetSubMeshCount());
                EXPECT_EQ(0u, read->GetSharedMeshData().indexBuffer.size());
            }
        }
    }

    TEST_F(MeshTransferTests, TheOldestFormBringsItsVertexArraysAndSkin)
    {
        OldMesh old;
        old.m_Name = "old";
        SubMesh range;
        range.indexCount = 3;
        old.m_SubMeshes.push_back(range);
        const uint16_t indices[3] = { 0, 1, 2 };
        // The buffer is a byte array, so the three 16-bit indices go in as their 6 raw bytes.
        old.m_IndexBuffer.insert(old.m_IndexBuffer.end(), reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices) + 6);
        for (int i = 0; i < 3; ++i)
        {
            old.m_Vertices.push_back(Vector3f(float(i), 1, 2));
            old.m_UV.push_back(Vector2f(0.5f, float(i)));
            // Vertex i hangs fully on bone i, so the highest bone index read back is 2.
            old.m_Skin.push_back(BoneWeights4{ { 1, 0, 0, 0 }, { i, 0, 0, 0 } });
        }
        // Colours shorter than the positions fill what they have.
        old.m_Colors.push_back(OldColor{ 0x04030201u });
        Stored stored = Store(old);
        Mesh* read = Make();
        CheckedReadInto(*read, stored);
        ASSERT_EQ(3u, read->GetVertexCount());
        EXPECT_EQ(Vector3f(2, 1, 2), read->GetPositions()[2]);
        float uv[6];
        read->ExtractChannelAsFloats(kShaderChannelTexCoord0, uv, 2);
        // Two floats per vertex: element 5 is the second coordinate of vertex 2, stored as
        // float(2).
        EXPECT_EQ(2.0f, uv[5]);
        // The word 0x04030201 lies in memory as the bytes 1, 2, 3, 4 on a little-endian machine
        // and is copied without conversion.
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), read->GetColors32()[0]);
        // Only one colour was stored for three vertices, so the second vertex keeps zeros.
        EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), read->GetColors32()[1]);
        EXPECT_FALSE(read->HasChannel(kShaderChannelNormal));
        EXPECT_EQ(2, read->GetMaxBoneIndex());

        // Skin weights that do not match the vertices are dropped with one error.
        old.m_Skin.pop_back();
        // Now two weights face three vertices.
        Stored mismatched = Store(old);
        Mesh* dropped = Make();
        TestLogCapture log;
        CheckedReadInto(*dropped, mismatched);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Serialized bone weights have unexpected size", log.Messages()[0]);
        // The weights were never applied, so the mesh has no blend index channel.
        EXPECT_FALSE(dropped->HasChannel(kShaderChannelBlendIndices));
    }
}
