// Compressed meshes: decoding of positions, normals (sign and the x² + y² > 1 case), colours
// as bytes or floats, texture-coordinate layouts and the weight walk, a round trip through
// the encoder, and hostile records (each bad count, byte length, bit size, index and walk)
// refused with one message and nothing decoded.

#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
    // Meshes are remembered by instance ID, not by pointer, so one that a test has already
    // destroyed simply fails the lookup in TearDown and is skipped.
    class MeshCompressionTests : public ::testing::Test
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

    // Exact floats at bit size 0 would lose the values; a 16-bit vector over [start, start +
    // range] with the values placed on its steps keeps them exactly.
    void PackExact(PackedFloatVector& vector, const std::vector<float>& values)
    {
        // The lowest and highest values are the ends of the range and the rest fall on steps of
        // range / 65535. For { 0, 1, 0 } the range is 1, so 0 is step 0 and 1 is step 65535. That
        // is why a test can compare a decoded position with ==.
        vector.PackFloats(values.data(), 1, sizeof(float), int(values.size()), 16, false);
    }
    // The index buffer as 16-bit indices (the submesh ranges come with the stored mesh).
    std::vector<uint16_t> Indices16(const Mesh& mesh)
    {
        // The buffer is raw bytes, so the element count is half its size: 3 indices take 6 bytes.
        // This reads correctly only while the mesh holds 16-bit indices.
        const dynamic_array<uint8_t>& bytes = mesh.GetSharedMeshData().indexBuffer;
        std::vector<uint16_t> indices(bytes.size() / 2);
        std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
        return indices;
    }
    void PackInts(PackedIntVector& vector, const std::vector<uint32_t>& values) { vector.PackInts(values.data(), int(values.size())); }

    // Three vertices with normals: 9 position items, 6 normal items, 3 signs.
    CompressedMesh ThreeVerticesWithNormals(std::vector<float> normalXY, std::vector<uint32_t> signs)
    {
        // Only x and y of a normal are stored, hence two items per vertex; z is rebuilt from them,
        // and the one sign per vertex picks its side. The counts must agree with the three
        // positions or the whole record is refused.
        CompressedMesh compressed;
        PackExact(compressed.m_Vertices, { 0, 0, 0, 1, 0, 0, 0, 1, 0 });
        PackExact(compressed.m_Normals, normalXY);
        PackInts(compressed.m_NormalSigns, signs);
        PackInts(compressed.m_Triangles, { 0, 1, 2 });
        return compressed;
    }

    TEST_F(MeshCompressionTests, NormalsTakeZFromTheirSignOrAreMadeUnit)
    {
        // The first two normals have 0.36 + 0.64 = 1, which leaves nothing for z, and differ only
        // in the sign: 1 is positive, 0 negative. The third has 0.64 + 0.64 = 1.28, more than a
        // unit vector can hold, so z becomes 0 and x and y are divided by sqrt(1.28): 0.8 / 1.1314
        // = 0.7071.
        CompressedMesh compressed = ThreeVerticesWithNormals({ 0.6f, 0.8f, 0.6f, 0.8f, 0.8f, 0.8f }, { 1, 0, 1 });
        Mesh* mesh = Make();
        ASSERT_TRUE(DecompressMesh(compressed, *mesh));
        ASSERT_EQ(3u, mesh->GetVertexCount());
        StridedChannel<Vector3f> normals = mesh->GetNormals();
        EXPECT_NEAR(0.6f, normals[0].x, 1e-4f);
        EXPECT_NEAR(0.8f, normals[0].y, 1e-4f);
        // The tolerance is wider than for x and y because z is the square root of what they leave:
        // an error of 1e-5 in x² + y² already shows up as about 0.003 in z.
        EXPECT_NEAR(0.0f, normals[0].z, 1e-2f);
        // z is at or next to zero here, and a negative zero compares equal to zero, so only the
        // sign bit shows that the stored sign was applied.
        EXPECT_TRUE(std::signbit(normals[1].z));
        EXPECT_NEAR(0.70710678f, normals[2].x, 1e-4f);
        EXPECT_NEAR(0.70710678f, normals[2].y, 1e-4f);
        EXPECT_EQ(0.0f, normals[2].z);
        EXPECT_EQ(Vector3f(1, 0, 0), mesh->GetPositions()[1]);
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2 }), Indices16(*mesh));
    }

    TEST_F(MeshCompressionTests, WeightsWalkIn31thsWithTheFourthSlotTakingTheRest)
    {
        // The stored weights have no vertex boundaries. The walk adds them up and closes a vertex
        // when the sum reaches 31 or after three weights, whichever comes first; each slot used
        // takes one bone index.
        struct WeightCase
        {
            std::vector<uint32_t> weights;
            std::vector<uint32_t> bones;
            BoneWeights4 expected;
        };
        // With { 31 } the sum is full at once, so one weight and one bone make the vertex. With {
        // 10, 10, 5 } the sum is 25 after three weights, so the fourth slot gets 31 - 25 = 6
        // without a stored weight but with its own bone index, 4. With { 16, 20 } the sum passes
        // 31 and closes the vertex; 20 is not cut down to 15, so these weights add up to 36/31.
        const WeightCase cases[] = {
            { { 31 }, { 7 }, { { 1, 0, 0, 0 }, { 7, 0, 0, 0 } } },
            { { 10, 10, 5 }, { 1, 2, 3, 4 }, { { 10 / 31.0f, 10 / 31.0f, 5 / 31.0f, 6 / 31.0f }, { 1, 2, 3, 4 } } },
            { { 16, 20 }, { 5, 6 }, { { 16 / 31.0f, 20 / 31.0f, 0, 0 }, { 5, 6, 0, 0 } } },
        };
        for (const WeightCase& c : cases)
        {
            CompressedMesh compressed;
            // The vertex count comes from the positions, so even a record that is about skin
            // weights needs one vertex for the walk to fill.
            PackExact(compressed.m_Vertices, { 0, 0, 0 });
            PackInts(compressed.m_Weights, c.weights);
            PackInts(compressed.m_BoneIndices, c.bones);
            Mesh* mesh = Make();
            ASSERT_TRUE(DecompressMesh(compressed, *mesh));
            // Four slots are kept however few weights were stored. The four-element buffer below
            // relies on this, so it is an ASSERT.
            ASSERT_EQ(4, mesh->GetBonesPerVertex());
            float weights[4];
            mesh->ExtractChannelAsFloats(kShaderChannelBlendWeights, weights, 4);
            // Blend indices are 32-bit integers. With a single vertex its four are adjacent, and
            // the channel's stride can be left out.
            const int32_t* bones = reinterpret_cast<const int32_t*>(mesh->GetChannelBegin(kShaderChannelBlendIndices).data);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_FLOAT_EQ(c.expected.weight[k], weights[k]) << k;
                EXPECT_EQ(c.expected.boneIndex[k], bones[k]) << k;
            }
        }
    }

    TEST_F(MeshCompressionTests, ColoursAndTextureCoordinateLayouts)
    {
        // Two vertices take 8 colour items, four each. The 8 texture-coordinate items make two
        // sets of two components, stored one set after the other: items 0-3 are the first set for
        // both vertices, items 4-7 the second. So the second set starts at 0.25.
        CompressedMesh compressed;
        PackExact(compressed.m_Vertices, { 0, 0, 0, 1, 1, 1 });
        PackExact(compressed.m_FloatColors, { 0, 1, 0.2f, 1, 1, 0, 0, 0 });
        PackExact(compressed.m_UV, { 0, 1, 0.5f, 1, 0.25f, 0.75f, 1, 0 });
        Mesh* mesh = Make();
        ASSERT_TRUE(DecompressMesh(compressed, *mesh));
        // Colours within [0, 1] become bytes; 4n items with no layout word are two sets.
        ASSERT_FALSE(mesh->GetColors32().IsNull());
        // The byte is the value times 255: 0.2 * 255 = 51.
        EXPECT_EQ(ColorRGBA32(0, 255, 51, 255), mesh->GetColors32()[0]);
        EXPECT_TRUE(mesh->HasChannel(kShaderChannelTexCoord1));
        // Two components for each of two vertices.
        float uv1[4];
        mesh->ExtractChannelAsFloats(kShaderChannelTexCoord1, uv1, 2);
        EXPECT_NEAR(0.25f, uv1[0], 1e-4f);

        // One component below 0 is enough to keep the whole channel as floats, because a byte
        // could not hold -0.1. The byte accessor then returns a null channel.
        PackExact(compressed.m_FloatColors, { -0.1f, 1, 0.5f, 1, 1, 0, 0, 0 });
        // The positions stay from the first half; only colours and texture coordinates are packed
        // again. Six items for two vertices are three per vertex, which the layout word 0x6
        // describes as a single set of three components, so no second set may appear.
        PackExact(compressed.m_UV, { 0, 1, 2, 3, 4, 5 });
        compressed.m_UVInfo = 0x6;
        Mesh* floats = Make();
        ASSERT_TRUE(DecompressMesh(compressed, *floats));
        EXPECT_TRUE(floats->GetColors32().IsNull());
        EXPECT_EQ(uint32_t(kVertexFormatFloat), floats->GetVertexData().GetChannel(kShaderChannelColor).format);
        EXPECT_EQ(3u, floats->GetVertexData().GetChannel(kShaderChannelTexCoord0).GetDimension());
        EXPECT_FALSE(floats->HasChannel(kShaderChannelTexCoord1));
    }

    TEST_F(MeshCompressionTests, EncodedMeshesDecodeToTheirData)
    {
        Mesh* source = Make();
        // The last z is -1, so the values span 2 rather than 1. At 20 bits a step is then about 2
        // / 1048575 = 1.9e-6, inside the 1e-5 allowed below.
        const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, -1) };
        ASSERT_TRUE(source->SetVertices(positions, 4));
        // These cover both signs of z and, with (0.6, 0.8, 0), the edge where x and y use up the
        // whole length and z suffers most from their rounding.
        const Vector3f normals[4] = { Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0.6f, 0.8f, 0), Vector3f(0, 0.6f, 0.8f) };
        source->SetNormals(normals, 4);
        const ColorRGBA32 colors[4] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 0) };
        source->SetColors32(colors, 4);
        // One, two and four bones, with even and uneven shares. 0.25 and 0.7 are not whole 31ths
        // (7.75 and 21.7), so the encoder has to round them.
        const BoneWeights4 skin[4] = { { { 1, 0, 0, 0 }, { 2, 0, 0, 0 } },
                                       { { 0.5f, 0.5f, 0, 0 }, { 0, 1, 0, 0 } },
                                       { { 0.25f, 0.25f, 0.25f, 0.25f }, { 0, 1, 2, 3 } },
                                       { { 0.7f, 0.3f, 0, 0 }, { 3, 1, 0, 0 } } };
        ASSERT_TRUE(source->SetBoneWeights(skin, 4));
        const uint16_t quad[6] = { 0, 1, 2, 0, 2, 3 };
        ASSERT_TRUE(source->SetIndices(quad, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        CompressedMesh compressed;
        CompressMesh(compressed, *source, 1);
        // The bit sizes are part of what is tested: level 1 stores positions in 20 bits, the
        // coarsest level in 10.
        EXPECT_EQ(20u, compressed.m_Vertices.m_BitSize);
        // A level past the table keeps the values at the coarsest sizes.
        CompressedMesh coarse;
        CompressMesh(coarse, *source, 7);
        EXPECT_EQ(10u, coarse.m_Vertices.m_BitSize);
        EXPECT_EQ(4u, coarse.m_FloatColors.m_BitSize);

        Mesh* decoded = Make();
        ASSERT_TRUE(DecompressMesh(compressed, *decoded));
        ASSERT_EQ(4u, decoded->GetVertexCount());
        for (int v = 0; v < 4; ++v)
        {
            // The components are read by index starting from x, so one loop covers x, y and z.
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR((&positions[v].x)[k], (&decoded->GetPositions()[v].x)[k], 1e-5f);
                // z comes back from x and y: near 0 it takes the quantisation error of both.
                EXPECT_NEAR((&normals[v].x)[k], (&decoded->GetNormals()[v].x)[k], k == 2 ? 0.05f : 3e-3f);
            }
            EXPECT_EQ(colors[v], decoded->GetColors32()[v]);
        }
        float weights[16];
        decoded->ExtractChannelAsFloats(kShaderChannelBlendWeights, weights, 4);
        // The indices of one vertex are stride bytes from those of the next, which need not be 16,
        // so the vertex is found on the byte pointer and only then read as integers.
        const uint8_t* bones = decoded->GetChannelBegin(kShaderChannelBlendIndices).data;
        const uint32_t stride = decoded->GetChannelBegin(kShaderChannelBlendIndices).stride;
        for (int v = 0; v < 4; ++v)
        {
            // Weights keep whole 31ths, the last slot taking what the others leave: each
            // vertex still sums to 1.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += weights[v * 4 + k];
                // The last slot collects the rounding of the other three, up to one step from
                // each, hence three steps. For 0.25, or 7.75 steps, three slots stored as 8 leave
                // 7 for the last and three stored as 7 leave 10; 10/31 is 0.073 off, below the
                // limit of 0.097.
                EXPECT_NEAR(skin[v].weight[k], weights[v * 4 + k], 3.0f / 31.0f) << v << " " << k;
                // An unused slot moves nothing, so its bone index is not compared.
                if (skin[v].weight[k] != 0.0f)
                {
                    EXPECT_EQ(skin[v].boneIndex[k], reinterpret_cast<const int32_t*>(bones + v * stride)[k]) << v << " " << k;
                }
            }
            EXPECT_FLOAT_EQ(1.0f, sum) << v;
        }
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3 }), Indices16(*decoded));
    }

    TEST_F(MeshCompressionTests, HostileRecordsAreRefusedWithOneMessageAndDecodeNothing)
    {
        // Each case spoils one aspect of a record that would otherwise decode; the name appears in
        // the trace of a failure.
        struct HostileCase
        {
            const char* name;
            std::function<void(CompressedMesh&)> damage;
        };
        // Where possible the other checks still hold, so the intended one must catch the record.
        // 33 bits for 3 items get the matching (99 + 7) / 8 = 13 bytes. Three billion items are a
        // multiple of 3 and at zero bits need no data. Index 3 is one past the last of three
        // vertices. Four weights of 31 fill four vertices where three exist. { 31, 31, 10, 10, 5 }
        // uses 1 + 1 + 4 = 6 bone indices, the last for the remainder slot, but 5 are stored.
        const HostileCase cases[] = {
            { "positions not a multiple of 3", [](CompressedMesh& c) { PackExact(c.m_Vertices, { 0, 0, 0, 1 }); } },
            { "5 normal items", [](CompressedMesh& c) { PackExact(c.m_Normals, { 0, 0, 0, 0, 0 }); } },
            { "2 normal signs", [](CompressedMesh& c) { PackInts(c.m_NormalSigns, { 1, 1 }); } },
            { "tangent signs short", [](CompressedMesh& c) { PackExact(c.m_Tangents, { 0, 0, 0, 0, 0, 0 }); PackInts(c.m_TangentSigns, { 1, 1, 1 }); } },
            { "colours short", [](CompressedMesh& c) { PackExact(c.m_FloatColors, { 0, 0, 0, 0 }); } },
            { "texture coordinates short", [](CompressedMesh& c) { c.m_UVInfo = 0x7; PackExact(c.m_UV, { 0, 0, 0, 0 }); } },
            { "data shorter than the items", [](CompressedMesh& c) { c.m_Vertices.m_Data.resize_uninitialized(c.m_Vertices.m_Data.size() - 1); } },
            { "data longer than the items", [](CompressedMesh& c) { c.m_Triangles.m_Data.push_back(0); } },
            { "bit size 33", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 33; c.m_Triangles.m_Data.resize_initialized((3 * 33 + 7) / 8, 0); } },
            { "zero bits for a billion items", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 3000000000u; c.m_Vertices.m_BitSize = 0; c.m_Vertices.m_Data.clear(); } },
            { "triangle past the vertices", [](CompressedMesh& c) { PackInts(c.m_Triangles, { 0, 1, 3 }); } },
            { "weights past the last vertex", [](CompressedMesh& c) { PackInts(c.m_Weights, { 31, 31, 31, 31 }); PackInts(c.m_BoneIndices, { 0, 0, 0, 0 }); } },
            { "bone indices run out", [](CompressedMesh& c) { PackInts(c.m_Weights, { 31, 31, 10, 10, 5 }); PackInts(c.m_BoneIndices, { 0, 0, 1, 1, 1 }); } },
        };
        for (const HostileCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Built anew for every case, so damage never adds up.
            CompressedMesh compressed = ThreeVerticesWithNormals({ 0, 0, 0, 0, 0, 0 }, { 1, 1, 1 });
            c.damage(compressed);
            Mesh* mesh = Make();
            // Capturing starts after the mesh is made, so the count covers what the decoder logs.
            TestLogCapture log;
            EXPECT_FALSE(DecompressMesh(compressed, *mesh));
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Corrupt compressed mesh", log.Messages()[0]);
            // The mesh must stay empty even if the bad part is the triangles or the weights, which
            // means everything is checked before the first vertex is written.
            EXPECT_EQ(0u, mesh->GetVertexCount());
            EXPECT_EQ(0u, mesh->GetSharedMeshData().indexBuffer.size());
        }
    }
}
