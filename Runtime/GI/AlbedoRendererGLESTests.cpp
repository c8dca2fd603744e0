// The meta pass on the OpenGL ES device (the host's driver): a mesh of eight sub-meshes, the
// k-th a quad over column k of an 8 × 8 target in the realtime lightmap UVs, drawn by a mesh
// renderer whose slots hold materials of one-colour "META" shaders; which columns come back
// coloured shows which sub-mesh each slot drew.
#include "Runtime/GI/AlbedoRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GLDraw/GLESRenderTextureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // As many columns as there are sub-meshes, so each quad covers exactly one column of texels.
    constexpr int kSize = 8;
    constexpr int kSubMeshes = 8;

    // Placed at its realtime UVs (the third set) or, with the vertex control's x, its static
    // ones (the second); the colour times the fragment control's albedo plus emission switches.
    std::string MetaShader(const char* rgb)
    {
        // The sum of the two switches is the brightness: an albedo render with flags 0 gives 1 +
        // 0, an emission render with the realtime flag 0 + 1, and both show the plain colour. The
        // vertex stage never uses in_POSITION0, so only the UVs place a quad. The matrix's third
        // column is left out because z is 0.
        return std::string(
                   "#ifdef VERTEX\n#version 300 es\n"
                   "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
                   "uniform vec4 trelm_LightmapST;\nuniform vec4 trelm_DynamicLightmapST;\nuniform vec4 trelm_MetaVertexControl;\n"
                   "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD1;\nin highp vec2 in_TEXCOORD2;\n"
                   "void main() {\n"
                   "    vec2 uv = trelm_MetaVertexControl.x > 0.5 ? in_TEXCOORD1 * trelm_LightmapST.xy + trelm_LightmapST.zw\n"
                   "                                              : in_TEXCOORD2 * trelm_DynamicLightmapST.xy + trelm_DynamicLightmapST.zw;\n"
                   "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * uv.x + hlslcc_mtx4x4trelm_MatrixVP[1] * uv.y + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
                   "}\n#endif\n"
                   "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n"
                   "uniform vec4 trelm_MetaFragmentControl;\n"
                   "layout(location = 0) out highp vec4 SV_Target0;\n"
                   "void main() { SV_Target0 = vec4(vec3(")
            + rgb + ") * (trelm_MetaFragmentControl.x + trelm_MetaFragmentControl.y), 1.0); }\n#endif\n";
    }

    // Builds the scene the tests share: three one-colour materials, a script mapper whose
    // "Standard" is grey, and the mesh with one quad per column. Each test adds its own renderers
    // with AddRenderer, which TearDown destroys again.
    class AlbedoRendererGLESTests : public GLESRenderTextureFixture
    {
    protected:
        AlbedoRendererGLESTests() : GLESRenderTextureFixture(kSize) {}

        void SetUp() override
        {
            GLESRenderTextureFixture::SetUp();
            // The skip leaves out the test body, but TearDown still runs, so it has to work with
            // empty lists too.
            if (m_Device == nullptr)
                GTEST_SKIP() << "no OpenGL ES device";
            const char* const colors[3] = {"1.0, 0.0, 0.0", "0.0, 1.0, 0.0", "0.0, 0.0, 1.0"};
            for (int i = 0; i < 3; ++i)
            {
                Shader* shader = MakeOnePassShaderObject(("Test/Meta" + std::to_string(i)).c_str(), MetaShader(colors[i]).c_str(), "META");
                ASSERT_NE(nullptr, shader);
                m_Materials[i] = Material::CreateMaterial(*shader, 61);
                m_Objects.push_back(m_Materials[i]);
            }
            // The default material's shader, found by name: grey where it draws.
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            m_Objects.push_back(m_Mapper);
            // GetDefaultMaterial asks the registered mapper for "Standard", so the grey shader
            // added below is what it finds.
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            m_Standard = MakeOnePassShaderObject("Standard", MetaShader("0.5, 0.5, 0.5").c_str(), "META");
            ASSERT_NE(nullptr, m_Standard);
            m_Mapper->AddShader(m_Standard->GetInstanceID(), "Standard");
            m_Mesh = CreateObjectFromCode<Mesh>();
            m_Objects.push_back(m_Mesh);
            // All 32 vertices lie at the origin. A shader that used the positions would draw only
            // empty triangles.
            std::vector<Vector3f> positions(4 * kSubMeshes, Vector3f(0, 0, 0));
            std::vector<float> uvs;
            for (int k = 0; k < kSubMeshes; ++k)
            {
                // Column k runs from k/8 to (k + 1)/8 over the full height: for k = 5, from 0.625
                // to 0.75.
                const float x0 = float(k) / kSize, x1 = float(k + 1) / kSize;
                uvs.insert(uvs.end(), {x0, 0.0f, x1, 0.0f, x1, 1.0f, x0, 1.0f});
            }
            ASSERT_TRUE(m_Mesh->SetVertices(positions.data(), positions.size()));
            // Sets 1 and 2 get the same UVs, so a render with the static lightmap UVs fills the
            // same columns as one with the realtime UVs.
            m_Mesh->SetUVs(1, uvs.data(), 2, positions.size());
            m_Mesh->SetUVs(2, uvs.data(), 2, positions.size());
            m_Mesh->SetSubMeshCount(kSubMeshes, false);
            for (uint32_t k = 0; k < kSubMeshes; ++k)
            {
                // Each quad has four vertices of its own: for k = 2 the triangles are 8, 9, 10 and
                // 8, 10, 11.
                const uint16_t b = uint16_t(4 * k);
                const uint16_t indices[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
                ASSERT_TRUE(m_Mesh->SetIndices(indices, 6, k, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
            }
        }
        void TearDown() override
        {
            for (GameObject* object : m_GameObjects)
                GameObjectUtility::DestroyObjectFully(object);
            // The manager slot is global and outlives the test, so it is emptied here; a later
            // test must not find this mapper.
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            GLESRenderTextureFixture::TearDown();
        }

        // Slot i gets m_Materials[i], so slots may be at most 3. Tests that need other materials
        // replace them afterwards.
        MeshRenderer& AddRenderer(int slots)
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            m_GameObjects.push_back(&gameObject);
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            gameObject.SetActive(true);
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(GameObjectUtility::AddComponent(gameObject, MeshRenderer::GetTypeStatic()));
            renderer.SetSharedMesh(PPtr<Mesh>(m_Mesh));
            renderer.SetMaterialCount(slots);
            for (int i = 0; i < slots; ++i)
                renderer.SetMaterial(PPtr<Material>(m_Materials[i]), i);
            return renderer;
        }

        // The object keeps the default lightmapST, scale 1 and offset 0, so the mesh's UVs fall on
        // the target unchanged.
        static dynamic_array<MetaPassObject> Objects(const MeshRenderer& renderer)
        {
            dynamic_array<MetaPassObject> objects(kMemTempAlloc);
            MetaPassObject object;
            object.instanceID = renderer.GetInstanceID();
            objects.push_back(object);
            return objects;
        }

        // The albedo of every column (its bottom texel).
        std::vector<uint8_t> Columns(const std::vector<uint8_t>& texels)
        {
            // One row is enough, because each quad fills its column from bottom to top.
            return std::vector<uint8_t>(texels.begin(), texels.begin() + kSize * 4);
        }

        Material* m_Materials[3] = {};
        Mesh* m_Mesh = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        Shader* m_Standard = nullptr;
        std::vector<GameObject*> m_GameObjects;
    };

    std::vector<uint8_t> ColumnsOf(std::initializer_list<int> colorOfColumn)
    {
        // Index 0 is an undrawn texel with the alpha 0 of the albedo clear, 1 to 3 are the colours
        // of slots 0 to 2, and 4 is the grey of "Standard": 0.5 × 255 = 127.5, written here as
        // 128.
        const uint8_t colors[5][4] = {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 255}};
        std::vector<uint8_t> out;
        for (int color : colorOfColumn)
            out.insert(out.end(), colors[color], colors[color] + 4);
        return out;
    }
}

TEST_F(AlbedoRendererGLESTests, EachSlotDrawsItsSubMeshOrTheStaticBatchRangesLast)
{
    struct Case { const char* what; uint16_t first, count; std::vector<uint8_t> columns; };
    // 0 nothing, 1 red (slot 0), 2 green (slot 1), 3 blue (slot 2).
    const Case cases[] = {
        {"no static batch: sub-meshes 0, 1, 2", 0, 0, ColumnsOf({1, 2, 3, 0, 0, 0, 0, 0})},
        {"a batch range of two from 5: sub-meshes 5, 6, 6", 5, 2, ColumnsOf({0, 0, 0, 0, 0, 1, 3, 0})},
    };
    for (const Case& c : cases)
    {
        MeshRenderer& renderer = AddRenderer(3);
        // In the second case slot 2 lies past the range of two and repeats sub-mesh 6. It is drawn
        // after slot 1, so column 6 ends up blue, not green.
        renderer.SetStaticBatchInfo(c.first, c.count);
        // The fill value 0x55 occurs in none of the expected colours, so a texel that was not
        // written back shows up.
        std::vector<uint8_t> texels(kSize * kSize * 4, 0x55);
        TestLogCapture log;
        ASSERT_TRUE(RenderAlbedo(kSize, kSize, Objects(renderer), texels.data(), 0, 0, 0, false, nullptr)) << c.what;
        // RenderAlbedo returns true even when the pass of a slot could not be set up, so the log
        // is checked as well.
        EXPECT_TRUE(log.Errors().empty()) << c.what;
        ExpectPixels(Columns(texels), c.columns, kSize, c.what);
    }
}

TEST_F(AlbedoRendererGLESTests, AnEmptyListReadsBackZerosAndEveryRenderLeavesTheControlsZero)
{
    ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
    const int32_t controls[2] = {GetPropertyId("trelm_MetaVertexControl"), GetPropertyId("trelm_MetaFragmentControl")};
    std::vector<uint8_t> texels(kSize * kSize * 4, 0x55);
    // An empty list is no failure: the target is still cleared and read back, which gives zeros in
    // all four channels over the 0x55 fill.
    ASSERT_TRUE(RenderAlbedo(kSize, kSize, dynamic_array<MetaPassObject>(kMemTempAlloc), texels.data(), 0, 0, 0, false, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(kSize * kSize * 4, 0), texels);
    MeshRenderer& renderer = AddRenderer(1);
    std::vector<uint16_t> halves(kSize * kSize * 4);
    // These flags make the vertex control (1, 0, 0, 0) and the fragment control (0, 1, 0, 0)
    // during the render, so the zeros found below can come only from the reset.
    ASSERT_TRUE(RenderEmission(kSize, kSize, Objects(renderer), halves.data(), 0, 0, kMetaPassRealtimeEmission | kMetaPassStaticLightmapUVs, false, nullptr));
    for (int32_t id : controls)
    {
        const int32_t entry = globals.FindEntry(id, kShaderPropVector);
        // The entry has to exist: the reset stores zero vectors and does not remove the
        // properties.
        ASSERT_GE(entry, 0);
        EXPECT_EQ(Vector4f(0, 0, 0, 0), globals.GetVector(entry));
    }
}

// In the emission render with the realtime-emissive flag, a material marked realtime emissive
// but black (lightmap flags 5) is skipped, one marked realtime emissive (1) is drawn; the clear
// is opaque black.
TEST_F(AlbedoRendererGLESTests, TheEmissionRenderDrawsOnlyMaterialsOfTheAskedEmission)
{
    m_Materials[0]->SetLightmapFlags(5);
    m_Materials[1]->SetLightmapFlags(1);
    MeshRenderer& renderer = AddRenderer(2);
    std::vector<uint16_t> halves(kSize * kSize * 4);
    TestLogCapture log;
    ASSERT_TRUE(RenderEmission(kSize, kSize, Objects(renderer), halves.data(), 0, 0, kMetaPassRealtimeEmission, false, nullptr));
    EXPECT_TRUE(log.Errors().empty());
    // Column 0 belongs to the skipped black material, column 1 to the green one, and column 2 to
    // no slot at all. The two undrawn columns show the clear colour with its alpha of 1.
    const float expected[3][4] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    for (int column = 0; column < 3; ++column)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(expected[column][c], HalfToFloat(halves[column * 4 + c])) << "column " << column << " channel " << c;

    // The baked flag draws neither.
    ASSERT_TRUE(RenderEmission(kSize, kSize, Objects(renderer), halves.data(), 0, 0, kMetaPassBakedEmission, false, nullptr));
    // Index 5 is the green channel of column 1, which was 1 in the render before.
    EXPECT_EQ(0.0f, HalfToFloat(halves[4 + 1]));
}

// A slot without a material (or whose shader has no meta pass) draws with the default "Standard"
// material; when that has no meta pass either, the console says so and only the slot is left out.
TEST_F(AlbedoRendererGLESTests, ASlotWithoutAMetaPassDrawsWithTheDefaultMaterialOrNothing)
{
    // No light mode is given here, so FindMetaPass does not find a meta pass. The shader is white,
    // a colour that no expected column has, so drawing with it by mistake would be seen.
    Shader* plain = MakeOnePassShaderObject("Test/NoMeta", MetaShader("1.0, 1.0, 1.0").c_str());
    ASSERT_NE(nullptr, plain);
    Material* noMeta = Material::CreateMaterial(*plain, 61);
    m_Objects.push_back(noMeta);
    MeshRenderer& renderer = AddRenderer(3);
    // Slot 0 keeps its red meta material and shows that the other slots' troubles do not affect
    // it.
    renderer.SetMaterial(PPtr<Material>(), 1);
    renderer.SetMaterial(PPtr<Material>(noMeta), 2);
    std::vector<uint8_t> texels(kSize * kSize * 4, 0x55);
    TestLogCapture log;
    ASSERT_TRUE(RenderAlbedo(kSize, kSize, Objects(renderer), texels.data(), 0, 0, 0, false, nullptr));
    EXPECT_TRUE(log.Errors().empty());
    // The grey is 127.5 before rounding, so a driver may store 127 or 128.
    ExpectPixels(Columns(texels), ColumnsOf({1, 4, 4, 0, 0, 0, 0, 0}), kSize, "the default material's grey", 1);

    // "Standard" now without a meta pass.
    m_Mapper->ClearShaders();
    // The next default material is made from this shader and so has no meta pass. Changing the
    // mapper alone would not be enough: GetDefaultMaterial keeps its material for as long as that
    // still has a shader.
    m_Mapper->AddShader(plain->GetInstanceID(), "Standard");
    // The first "Standard" unloaded: the kept default material goes with it.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), m_Standard));
    // Taken off the list first, so that the list does not keep a pointer to a destroyed object.
    Object::DestroyObject(m_Standard);
    // The missing-pass message is printed to the console and not logged as an error, hence a
    // capture of its own.
    ConsoleCapture console;
    // Slots that are left out do not make the render fail.
    ASSERT_TRUE(RenderAlbedo(kSize, kSize, Objects(renderer), texels.data(), 0, 0, 0, false, nullptr));
    ExpectPixels(Columns(texels), ColumnsOf({1, 0, 0, 0, 0, 0, 0, 0}), kSize, "only the red slot");
    // This is the message for slot 1: it has no material, so the name is given as 'N/A'.
    EXPECT_NE(std::string::npos, console.Text().find("GI: material 'N/A' does not have Meta pass, and could not find default material."));
}
