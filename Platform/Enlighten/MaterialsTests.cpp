/*
 * Builds a small input workspace and material table by hand and checks the surface buffers and
 * point queries against values worked out on paper. The fixture owns the raw blocks and the memory
 * the dynamic material workspace is built in. The first test makes its calls in the order they
 * depend on each other: size, create, initialise from an image, mark a material dynamic, set its
 * colour, update the buffer. The second covers the texture size and the debug points, including
 * the inputs that must give false or 0.
 */
#include "Platform/Enlighten/Materials.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    const Geo::GeoGuid kAllOnes = Geo::GeoGuid::Make(~0ull, ~0ull);

    // Three points on texels 0, 3 and 9 (the last outside a 2 × 2 image); points 0 and 2 of
    // material A, point 1 of material B.
    struct Fixture
    {
        Fixture()
        {
            const Enlighten::InputPoint points[3] = {{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{1, 0, 0}, {0, 1, 0}, 1, 3}, {{2, 0, 0}, {0, 1, 0}, 1, 9}};
            Enlighten::SetBlockData(workspace.m_Points, points, sizeof(points));
            // Indices into keys below, one a point: point 1 uses key 1, which is material B.
            const uint32_t ids[3] = {0, 1, 0};
            Enlighten::SetBlockData(materials.m_PointMaterials, ids, sizeof(ids));
            const Enlighten::MaterialKey keys[2] = {{materialA, Geo::GeoGuid::Make(1, 0), Geo::GeoGuid::Make(2, 0)},
                                                    {materialB, Geo::GeoGuid::Make(1, 0), Geo::GeoGuid::Make(3, 0)}};
            Enlighten::SetBlockData(materials.m_MaterialKeys, keys, sizeof(keys));
            // Both sizes are worked out from materials, so its blocks have to be filled before
            // these calls.
            workspaceMemory.resize(Enlighten::CalcDynamicMaterialWorkspaceSize(&materials));
            dynamic = Enlighten::CreateDynamicMaterialWorkspace(&materials, workspaceMemory.data());
            lookup.resize(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(&materials));
        }
        // Frees the blocks set in the constructor. The dynamic workspace needs no release here,
        // since it lives inside workspaceMemory.
        ~Fixture()
        {
            Enlighten::FreeBlock(workspace.m_Points);
            Enlighten::FreeBlock(materials.m_PointMaterials);
            Enlighten::FreeBlock(materials.m_MaterialKeys);
        }
        Enlighten::InputWorkspace workspace = {};
        Enlighten::ClusterAlbedoWorkspaceMaterialData materials = {};
        const Geo::GeoGuid materialA = Geo::GeoGuid::Make(0xA, 0), materialB = Geo::GeoGuid::Make(0xB, 0);
        std::vector<uint8_t> workspaceMemory, lookup;
        // Points into workspaceMemory, which must not be resized after the constructor.
        Enlighten::DynamicMaterialWorkspace* dynamic;
    };
}

TEST(MaterialsTests, BuffersSampleEachPointsTexelAndDynamicMaterialsOverrideEmission)
{
    Fixture f;
    std::vector<uint8_t> albedoMemory(Enlighten::CalcAlbedoBufferSize(&f.workspace)), emissiveMemory(Enlighten::CalcEmissiveBufferSize(&f.workspace));
    Enlighten::AlbedoBuffer* albedo = Enlighten::CreateAlbedoBuffer(&f.workspace, albedoMemory.data());
    Enlighten::EmissiveBuffer* emissive = Enlighten::CreateEmissiveBuffer(&f.workspace, emissiveMemory.data());
    ASSERT_TRUE(albedo && emissive);

    // Texel 0 is pure red. Texel 3 is the last four bytes, 51, 102 and 204, which over 255 give
    // 0.2, 0.4 and 0.8.
    const uint8_t albedoImage[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 51, 102, 204, 255};
    // A row is two texels of 4 bytes, hence 8.
    ASSERT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(f.dynamic, &f.materials, {albedoImage, 2, 2, 8}, 1.0f, albedo));
    const Enlighten::PointColour* colours = Enlighten::GetPointColours(albedo->header);
    EXPECT_FLOAT_EQ(1.0f, colours[0].rgb[0]);
    EXPECT_FLOAT_EQ(0.2f, colours[1].rgb[0]);
    EXPECT_FLOAT_EQ(0.8f, colours[1].rgb[2]);
    EXPECT_EQ(0.0f, colours[2].rgb[0]);   // its texel lies outside the image: black

    // Half floats: 0.3 (0x34CD), 1.0 (0x3C00), 2.0 (0x4000).
    uint16_t emissionImage[16] = {};
    // A texel takes four halves, so element 0 is the red of texel 0, and elements 12 and 14 are
    // the red and blue of texel 3.
    emissionImage[0] = 0x34CD;
    emissionImage[12] = 0x3C00;
    emissionImage[14] = 0x4000;
    ASSERT_TRUE(Enlighten::InitialiseEmissiveBufferFromTexture(f.dynamic, &f.materials, {emissionImage, 2, 2, 16}, 1.0f, emissive));
    colours = Enlighten::GetPointColours(emissive->header);
    // 0x34CD is (1 + 205 / 1024) / 4 = 0.30005, hence the tolerance; 1.0 and 2.0 are exact as
    // halves and are compared exactly.
    EXPECT_NEAR(0.3f, colours[0].rgb[0], 1e-4f);
    EXPECT_EQ(1.0f, colours[1].rgb[0]);
    EXPECT_EQ(2.0f, colours[1].rgb[2]);

    // Material A made dynamic (any instance and mesh) takes its colour at points 0 and 2 only.
    const Enlighten::Rgba red = {0.214f, 0.0f, 0.0f, 1.0f};
    // The key matches, but a colour is refused as long as the material has not been made dynamic.
    EXPECT_FALSE(Enlighten::SetMaterialEmissiveColour(f.dynamic, &f.materials, f.materialA, &kAllOnes, &kAllOnes, red, f.lookup.data()));
    ASSERT_TRUE(Enlighten::InitialiseMaterialEmissiveAsDynamic(f.dynamic, &f.materials, f.materialA, &kAllOnes, &kAllOnes, f.lookup.data()));
    ASSERT_TRUE(Enlighten::SetMaterialEmissiveColour(f.dynamic, &f.materials, f.materialA, &kAllOnes, &kAllOnes, red, f.lookup.data()));
    const uint32_t version = emissive->header.version;
    // The update writes in place, so colours, fetched before it, shows the new values below.
    ASSERT_TRUE(Enlighten::UpdateEmissiveBuffer(f.dynamic, &f.materials, emissive));
    EXPECT_GT(emissive->header.version, version);
    EXPECT_EQ(0.214f, colours[0].rgb[0]);
    EXPECT_EQ(1.0f, colours[1].rgb[0]);
    // Point 2 was black from the image because its texel lies outside; the material's colour does
    // not depend on the texel.
    EXPECT_EQ(0.214f, colours[2].rgb[0]);

    // A mesh filter that matches no key, and an unknown material, find nothing.
    const Geo::GeoGuid otherMesh = Geo::GeoGuid::Make(7, 7);
    // Material B is in the table, but with mesh (3, 0): a matching material is not enough when the
    // mesh filter fails.
    EXPECT_FALSE(Enlighten::InitialiseMaterialEmissiveAsDynamic(f.dynamic, &f.materials, f.materialB, &kAllOnes, &otherMesh, f.lookup.data()));
    EXPECT_FALSE(Enlighten::InitialiseMaterialEmissiveAsDynamic(f.dynamic, &f.materials, Geo::GeoGuid::Make(0xC, 0), &kAllOnes, &kAllOnes, f.lookup.data()));
}

TEST(MaterialsTests, SizesAndPointQueries)
{
    Fixture f;
    Enlighten::RadSystemCore core = {};
    core.m_OutputWidth = 17;
    core.m_OutputHeight = 8;
    int32_t width = 0, height = 0;
    // An output size its texel weights do not cover is not believed.
    EXPECT_FALSE(Enlighten::GetTextureSize(&core, 1, width, height));
    // One entry an output texel, 17 × 8 = 136, makes the size acceptable.
    std::vector<Enlighten::TexelWeights> weights(17 * 8);
    Enlighten::SetBlockData(core.m_TexelWeights, weights.data(), int32_t(weights.size() * sizeof(weights[0])));
    ASSERT_TRUE(Enlighten::GetTextureSize(&core, 1, width, height));
    // Halving rounds down: 17 >> 1 is 8.
    EXPECT_EQ(8, width);
    EXPECT_EQ(4, height);
    EXPECT_FALSE(Enlighten::GetTextureSize(nullptr, 1, width, height));
    // The same 136 weights now fall far short of the claimed width, and width times height no
    // longer fits 32 bits.
    core.m_OutputWidth = 0x7FFFFFFF;
    EXPECT_FALSE(Enlighten::GetTextureSize(&core, 1, width, height));
    Enlighten::FreeBlock(core.m_TexelWeights);

    EXPECT_EQ(3, Enlighten::GetNumberOfPointsInInputWorkspace(&f.workspace));
    EXPECT_EQ(0u, Enlighten::CalcAlbedoBufferSize(nullptr));
    const Enlighten::DebugPoint debug[2] = {{{1, 2, 3}, {0, 0, 1}}, {{4, 5, 6}, {1, 0, 0}}};
    Enlighten::SetBlockData(f.workspace.m_LitDebugPoints, debug, sizeof(debug));
    const float lighting[8] = {0.1f, 0.2f, 0.3f, 1, 0.4f, 0.5f, 0.6f, 1};
    Enlighten::DebugPoint point;
    Enlighten::Rgba lit;
    ASSERT_TRUE(Enlighten::GetInputWorkspaceLitDebugPoint(&f.workspace, 1, lighting, point, lit));
    EXPECT_EQ(4.0f, point.position[0]);
    // The lighting has four floats a point, so point 1 starts at element 4 and its green is
    // element 5.
    EXPECT_EQ(0.5f, lit.g);
    // Two debug points are stored, so index 2 is the first one outside.
    EXPECT_FALSE(Enlighten::GetInputWorkspaceLitDebugPoint(&f.workspace, 2, lighting, point, lit));
    EXPECT_FALSE(Enlighten::GetInputWorkspaceDebugPoint(&f.workspace, 0, point));   // no mask-2 block
    Enlighten::FreeBlock(f.workspace.m_LitDebugPoints);
}
