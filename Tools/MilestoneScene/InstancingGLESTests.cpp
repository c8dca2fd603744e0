// Instanced drawing through the forward loop on the OpenGL ES device: 1,000 quads of one mesh and
// one "Unlit/Texture" material, each renderer's colour in its own property block, drawn with the
// material's instancing variants give the image of the same quads drawn one by one, in a few
// draw calls. Every quad's colour is checked at its centre, so both images cannot be wrong alike.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using MilestoneScene::kHeight;
using MilestoneScene::kWidth;

// Its own namespace: a batched build compiles it with the milestone tests, whose names it would meet.
namespace InstancedQuads
{
    // 40 columns of 4 pixels by 25 rows of 3 pixels (half a unit by 0.375 units).
    constexpr int kColumns = 40, kRows = 25, kQuads = kColumns * kRows;
    constexpr float kQuadWidth = 0.5f, kQuadHeight = 0.375f;

    ColorRGBA32 QuadColor(int i)
    {
        return ColorRGBA32(uint8_t(i % 251), uint8_t((i * 7) % 256), uint8_t((i * 13) % 256), 255);
    }

    template<class T>
    T& ComponentOf(GameObject& object)
    {
        return *static_cast<T*>(object.FindComponentByExactType(T::GetTypeStatic()));
    }

    const ColorRGBA32 kClearColor(40, 80, 120, 255);

    class InstancingGLESTests : public SceneGLESTestFixture
    {
    protected:
        // The device's instancing settings, as the player's device set-up computes them.
        void SetUp() override
        {
            SceneGLESTestFixture::SetUp();
            if (m_Device != nullptr)
                SetInstancingSettings(ComputeInstancingSettings(GetGraphicsCaps(), m_Device->GetRenderer()));
        }

        void TearDown() override
        {
            SetInstancingSettings(InstancingSettings());
            SceneGLESTestFixture::TearDown();
        }

        // The camera and the quads under one material with instancing on, in "level0"; every
        // object made here is gone before the load.
        void WriteScene()
        {
            ShaderAssetRecord record;
            ASSERT_TRUE(BuildShaderAsset(DescribeUnlitTextureShader(), record));
            DataFolderWriter writer(m_Scratch.Path().c_str());
            std::vector<Object*> assets;
            std::vector<GameObject*> roots;
            Shader* shader = CreateObjectFromCode<Shader>();
            assets.push_back(shader);
            writer.AddShaderRecord(*shader, record, "level0");

            Texture2DWriter textures("");
            Texture2DDef white;
            white.name = "white";
            white.width = white.height = 1;
            std::string error;
            Texture2D* texture = textures.AddTexture(white, RGBA32Pixels(1, 1, [](int, int) { return ColorRGBA32(255, 255, 255, 255); }), &error);
            ASSERT_NE(nullptr, texture) << error;
            assets.push_back(texture);
            Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            material->SetName("quads");
            material->SetShader(shader);
            // The stand-in shader has no properties for the setters to fill: the stored values
            // are written.
            TrelmPropertySheet& saved = material->GetSavedProperties();
            saved.m_TexEnvs[GetPropertyId("_MainTex")].m_Texture = PPtr<Texture>(texture);
            saved.m_Colors[GetPropertyId("_Color")] = ColorRGBAf(1, 1, 1, 1);
            material->SetEnableInstancing(true);
            assets.push_back(material);

            Mesh* mesh = MakeQuadMesh("quad", 0, 0, kQuadWidth, kQuadHeight, ColorRGBA32(255, 255, 255, 255));
            assets.push_back(mesh);
            for (int i = 0; i < kQuads; ++i)
            {
                GameObject& object = GameObjectUtility::CreateGameObject(std::to_string(i).c_str(), true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
                object.GetTransformPtr()->SetPosition(Vector3f(-10.0f + kQuadWidth * float(i % kColumns), -5.0f + kQuadHeight * float(i / kColumns), 0));
                ComponentOf<MeshFilter>(object).SetSharedMesh(mesh->GetInstanceID());
                MeshRenderer& renderer = ComponentOf<MeshRenderer>(object);
                renderer.SetMaterialCount(1);
                renderer.SetMaterial(PPtr<Material>(material), 0);
                roots.push_back(&object);
            }
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
            cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, MilestoneScene::kCameraZ));
            Camera& camera = ComponentOf<Camera>(cameraObject);
            camera.SetOrthographic(true);
            camera.SetOrthographicSize(MilestoneScene::kCameraSize);
            camera.SetClearFlags(2);
            camera.SetBackgroundColor(ColorRGBAf(kClearColor.r / 255.0f, kClearColor.g / 255.0f, kClearColor.b / 255.0f, 1));
            roots.push_back(&cameraObject);

            WriteLevel(writer, assets, roots);
        }

        // Each loaded quad's renderer gets a block of its own colour.
        void SetQuadColors()
        {
            for (int32_t id : m_Loaded)
            {
                MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(Object::IDToPointer(id));
                if (renderer == nullptr)
                    continue;
                const ColorRGBA32 c = QuadColor(std::atoi(renderer->GetGameObject().GetName()));
                auto block = std::make_unique<ShaderPropertySheet>(kMemTempAlloc);
                block->SetVector(GetPropertyId("_Color"), Vector4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f), 0);
                block->ComputeHash();
                renderer->SetCustomProperties(block.get());
                m_Blocks.push_back(std::move(block));
            }
        }

        // The frame and its draw calls.
        std::vector<uint8_t> Render(const char* name, uint64_t& drawCalls)
        {
            m_Device->ResetFrameStats();
            std::vector<uint8_t> pixels = RenderFrame(name);
            drawCalls = m_Device->GetFrameStats().drawCalls;
            return pixels;
        }

        std::vector<std::unique_ptr<ShaderPropertySheet>> m_Blocks;
    };

    // Each quad's centre pixel against its colour; the failures' count.
    int CheckQuads(const std::vector<uint8_t>& pixels, const char* source)
    {
        int wrong = 0;
        for (int i = 0; i < kQuads; ++i)
        {
            const int x = (i % kColumns) * 4 + 2, y = (i / kColumns) * 3 + 1;
            const uint8_t* got = &pixels[size_t((y * kWidth + x) * 4)];
            const ColorRGBA32 want = QuadColor(i);
            if ((got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != want.a) && wrong++ < 5)
                ADD_FAILURE() << source << ": quad " << i << " at " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " "
                              << int(got[3]);
        }
        return wrong;
    }
}

using InstancedQuads::InstancingGLESTests;

TEST_F(InstancingGLESTests, InstancedQuadsGiveTheImageOfTheirSingleDrawsInFewDrawCalls)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    Material* material = Find<Material>("quads");
    ASSERT_NE(nullptr, material);
    ASSERT_TRUE(material->GetEnableInstancing());
    SetQuadColors();
    ASSERT_EQ(size_t(InstancedQuads::kQuads), m_Blocks.size());

    uint64_t instancedDraws = 0, singleDraws = 0;
    const std::vector<uint8_t> instanced = Render("Instancing-instanced", instancedDraws);
    material->SetEnableInstancing(false);
    const std::vector<uint8_t> single = Render("Instancing-single", singleDraws);

    EXPECT_EQ(0, InstancedQuads::CheckQuads(single, "single draws"));
    ExpectPixels(instanced, single, kWidth, "the instanced draws against the single draws");
    EXPECT_EQ(uint64_t(InstancedQuads::kQuads), singleDraws);
    EXPECT_LE(instancedDraws, 4u);
    EXPECT_GE(instancedDraws, 1u);
    std::printf("1,000 quads: %llu draw calls instanced, %llu one by one\n", (unsigned long long)instancedDraws, (unsigned long long)singleDraws);
}

namespace InstancedQuads
{
    // Every instance of every batch is visible.
    JobFence AllVisible(BatchRendererGroup&, BatchCullingContext& context, const LODParameters&, void*)
    {
        for (int32_t b = 0; b < context.batchCount; ++b)
        {
            BatchVisibility& batch = context.batchVisibility[b];
            batch.visibleCount = batch.instanceCount;
            for (int32_t i = 0; i < batch.instanceCount; ++i)
                context.visibleIndices[batch.offset + i] = i;
        }
        return JobFence();
    }
}

// The quads of a batch renderer group, two batches of 100 in the material's instancing pass:
// one instanced draw per batch, the picture of their instances drawn one by one (the material
// without instancing) pixel for pixel.
TEST_F(InstancingGLESTests, BatchRendererGroupsDrawOneInstancedDrawPerBatchWithThePictureOfTheirInstancesOneByOne)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    Material* material = Find<Material>("quads");
    Mesh* mesh = Find<Mesh>("quad");
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, mesh);
    // The scene's own quads step aside: only the group draws.
    for (int32_t id : m_Loaded)
        if (MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(Object::IDToPointer(id)))
            renderer->GetGameObject().SetActive(false);

    constexpr int kBatches = 2, kPerBatch = 100;
    std::vector<ShaderPropertySheet*> sheets;
    BatchRendererGroup* group = BatchRendererGroup::Create(&InstancedQuads::AllVisible, nullptr);
    ASSERT_NE(nullptr, group);
    for (int b = 0; b < kBatches; ++b)
    {
        ShaderPropertySheet* sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        std::vector<Matrix4x4f> matrices(kPerBatch);
        for (int i = 0; i < kPerBatch; ++i)
        {
            const int q = b * kPerBatch + i;
            matrices[size_t(i)] = Matrix4x4f::identity;
            // Every other column, so no two quads touch.
            matrices[size_t(i)].SetTranslate(Vector3f(-10.0f + 2.0f * InstancedQuads::kQuadWidth * float(q % 20), -5.0f + 2.0f * InstancedQuads::kQuadHeight * float(q / 20), 0));
        }
        sheet->SetArray(GetPropertyId("trelm_ObjectToWorldArray"), kShaderPropMatrix, matrices.data(), kPerBatch);
        sheet->ComputeHash();
        BatchDescription batch;
        batch.meshID = mesh->GetInstanceID();
        batch.materialID = material->GetInstanceID();
        batch.bounds = AABB(Vector3f(0, 0, 0), Vector3f(20, 10, 1));
        batch.instanceCount = kPerBatch;
        batch.properties = sheet;
        ASSERT_EQ(b, group->AddBatch(batch));
        sheets.push_back(sheet);
    }

    material->SetEnableInstancing(true);
    uint64_t instancedDraws = 0, singleDraws = 0;
    const std::vector<uint8_t> instanced = Render("BatchGroup-instanced", instancedDraws);
    material->SetEnableInstancing(false);
    const std::vector<uint8_t> single = Render("BatchGroup-single", singleDraws);
    BatchRendererGroup::Destroy(group);
    for (ShaderPropertySheet* sheet : sheets)
        SharedObject::Release(sheet);

    EXPECT_EQ(uint64_t(kBatches * kPerBatch), singleDraws);
    EXPECT_EQ(uint64_t(kBatches), instancedDraws) << "one instanced draw per batch";
    ExpectPixels(instanced, single, kWidth, "the group's instanced draws against its instances one by one");
    // The quads are there: the texture is white and the colour white.
    int lit = 0;
    for (int q = 0; q < kBatches * kPerBatch; ++q)
    {
        const int x = (q % 20) * 8 + 2, y = (q / 20) * 6 + 1;
        const uint8_t* got = &single[size_t((y * kWidth + x) * 4)];
        lit += got[0] == 255 && got[1] == 255 && got[2] == 255 ? 1 : 0;
    }
    EXPECT_EQ(kBatches * kPerBatch, lit);
    std::printf("batch renderer group of 2 x 100 quads: %llu draw calls instanced, %llu one by one\n", (unsigned long long)instancedDraws,
                (unsigned long long)singleDraws);
}
