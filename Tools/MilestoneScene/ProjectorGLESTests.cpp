// A projector over a scene on the OpenGL ES device: a camera over a ground plane and a box in
// front of it, and a projector whose material multiplies what it covers by red inside its
// frustum (its shader reads "trelm_Projector", which the projector's node sets for each covered
// node). Every pixel is computed from the scene: inside the frustum the scene's colour times red
// (within 2 of 255), outside it unchanged; the frame also equals the reference image under
// TestData, which the same expectation checks.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/Projector.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using MilestoneScene::kHeight;
using MilestoneScene::kWidth;
using MilestoneScene::PixelX;
using MilestoneScene::PixelY;

namespace
{
    const ColorRGBA32 kGroundColor(200, 180, 120, 255);
    const ColorRGBA32 kBoxColor(240, 120, 40, 255);
    // Both quads are centred on their objects, away from the world origin, so that a projector
    // matrix missing a node's own transform would mask the wrong pixels. The ground covers the
    // screen; the box lies across the frustum's right edge.
    constexpr float kGroundX = 2.0f, kGroundZ = 9.0f;
    constexpr float kBoxX = 1.5f, kBoxY = -2.0f, kBoxHalfWidth = 1.5f, kBoxHalfHeight = 0.5f;
    // The projector: orthographic, size 1.5 (aspect 1), at (-1, -1.5) looking along +z, so its
    // frustum spans [-2.5, 0.5] x [-3, 0].
    constexpr float kProjectorX = -1.0f, kProjectorY = -1.5f, kProjectorSize = 1.5f;

    bool InsideFrustum(int x, int y)
    {
        return x >= PixelX(kProjectorX - kProjectorSize) && x < PixelX(kProjectorX + kProjectorSize) && y >= PixelY(kProjectorY - kProjectorSize) &&
            y < PixelY(kProjectorY + kProjectorSize);
    }

    ColorRGBA32 SceneColor(int x, int y)
    {
        const bool box = x >= PixelX(kBoxX - kBoxHalfWidth) && x < PixelX(kBoxX + kBoxHalfWidth) && y >= PixelY(kBoxY - kBoxHalfHeight) &&
            y < PixelY(kBoxY + kBoxHalfHeight);
        return box ? kBoxColor : kGroundColor;
    }

    // Multiplies the destination by "_Color" where the fragment's projector coordinates lie in
    // [0, 1], by white elsewhere; drawn over what is already there (depth test LEqual pulled
    // forward, no depth write).
    const char* const kProjectorMultiplyCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_Projector[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "out highp vec4 vs_PROJECTED;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_PROJECTED = hlslcc_mtx4x4trelm_Projector[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_Projector[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_Projector[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_Projector[3] * in_POSITION0.w;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump vec4 _Color;\n"
        "in highp vec4 vs_PROJECTED;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    vec2 uv = vs_PROJECTED.xy / vs_PROJECTED.w;\n"
        "    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));\n"
        "    SV_Target0 = inside ? _Color : vec4(1.0);\n"
        "}\n"
        "#endif\n";

    ShaderDescription DescribeProjectorMultiplyShader()
    {
        using namespace ShaderDescriptionParts;
        ShaderDescription description;
        description.assetName = "ProjectorMultiply.shader";
        description.name = "Test/ProjectorMultiply";
        // Red by default: the material takes it from the loaded shader.
        SerializedProperty color = Property("_Color", "Colour", kPropertyColor);
        color.m_DefValue[0] = color.m_DefValue[3] = 1.0f;
        description.properties.push_back(color);
        ShaderVariantDescription variant = TransformedVariant(kProjectorMultiplyCode);
        variant.matrices.push_back(Matrix("trelm_Projector", 2));
        variant.vectors.push_back(Vector("_Color", 3));
        ShaderPassDescription pass = OnePass(std::move(variant));
        SerializedShaderState& state = pass.state;
        state.zTest.val = 4.0f; // LEqual
        state.zWrite.val = 0.0f;
        state.offsetFactor.val = -1.0f;
        state.offsetUnits.val = -1.0f;
        state.culling.val = ShaderDescriptionParts::kCullOff;
        state.rtBlend[0].srcBlend.val = 2.0f; // DstColor
        state.rtBlend[0].destBlend.val = 0.0f; // Zero
        state.rtBlend[0].srcBlendAlpha.val = 2.0f;
        state.rtBlend[0].destBlendAlpha.val = 0.0f;
        // Over what the scene's opaque queue drew.
        ShaderSubShaderDescription subShader;
        subShader.tags.emplace_back(core::string("Queue", kMemShader), core::string("Transparent", kMemShader));
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }

    template<class T>
    T& ComponentOf(GameObject& object)
    {
        return *static_cast<T*>(object.FindComponentByExactType(T::GetTypeStatic()));
    }

    class ProjectorGLESTests : public SceneGLESTestFixture
    {
    protected:
        void TearDown() override
        {
            if (RenderManager* manager = GetRenderManagerPtr())
                manager->RemoveProjector(m_Projector);
            SceneGLESTestFixture::TearDown();
        }

        // The camera, the ground, the box, and the projector's material in "level0"; every
        // object made here is gone before the load.
        void WriteScene()
        {
            ShaderAssetRecord records[2];
            const ShaderDescription descriptions[2] = { DescribeVertexColorShader(), DescribeProjectorMultiplyShader() };
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(BuildShaderAsset(descriptions[i], records[i])) << descriptions[i].name.c_str();
            DataFolderWriter writer(m_Scratch.Path().c_str());
            std::vector<Object*> assets;
            std::vector<GameObject*> roots;
            Shader* shaders[2];
            for (int i = 0; i < 2; ++i)
            {
                shaders[i] = CreateObjectFromCode<Shader>();
                assets.push_back(shaders[i]);
                writer.AddShaderRecord(*shaders[i], records[i], "level0");
            }
            Material* colored = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            colored->SetShader(shaders[0]);
            Material* projector = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            projector->SetName("projector");
            projector->SetShader(shaders[1]);
            assets.push_back(colored);
            assets.push_back(projector);

            // The scene's shader neither tests nor writes depth: the box's sorting order draws it
            // over the ground.
            auto addQuad = [&](const char* name, Mesh* mesh, const Vector3f& position, int16_t sortingOrder) {
                assets.push_back(mesh);
                GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
                object.GetTransformPtr()->SetPosition(position);
                ComponentOf<MeshFilter>(object).SetSharedMesh(mesh->GetInstanceID());
                MeshRenderer& renderer = ComponentOf<MeshRenderer>(object);
                renderer.SetMaterialCount(1);
                renderer.SetMaterial(PPtr<Material>(colored), 0);
                renderer.SetSortingOrder(sortingOrder);
                roots.push_back(&object);
            };
            addQuad("ground", MakeQuadMesh("ground", -10 - kGroundX, -5, 10 - kGroundX, 5, kGroundColor), Vector3f(kGroundX, 0, kGroundZ), 0);
            addQuad("box", MakeQuadMesh("box", -kBoxHalfWidth, -kBoxHalfHeight, kBoxHalfWidth, kBoxHalfHeight, kBoxColor), Vector3f(kBoxX, kBoxY, 0), 1);
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
            cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, MilestoneScene::kCameraZ));
            Camera& camera = ComponentOf<Camera>(cameraObject);
            camera.SetOrthographic(true);
            camera.SetOrthographicSize(MilestoneScene::kCameraSize);
            camera.SetClearFlags(2);
            roots.push_back(&cameraObject);

            WriteLevel(writer, assets, roots);
        }

        Projector m_Projector;
    };

    // Each pixel against the scene (projected: times red inside the frustum); the failures' count.
    int CheckPixels(const std::vector<uint8_t>& pixels, bool projected, const char* source)
    {
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                ColorRGBA32 want = SceneColor(x, y);
                const bool inside = projected && InsideFrustum(x, y);
                if (inside)
                    want = ColorRGBA32(want.r, 0, 0, want.a);
                const uint8_t* got = &pixels[size_t((y * kWidth + x) * 4)];
                const uint8_t expected[4] = { want.r, want.g, want.b, want.a };
                for (int c = 0; c < 4; ++c)
                    if (std::abs(int(got[c]) - int(expected[c])) > (inside ? 2 : 0) && wrong++ < 5)
                        ADD_FAILURE() << source << ": pixel " << x << ", " << y << " channel " << c << " is " << int(got[c]) << " (want " << int(expected[c])
                                      << (inside ? ", inside the frustum)" : ")");
            }
        return wrong;
    }
}

TEST_F(ProjectorGLESTests, InsideItsFrustumTheCoveredNodesAreMultipliedByRedAndOutsideUnchanged)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    Material* material = Find<Material>("projector");
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(0, CheckPixels(RenderFrame("Projector-without"), false, "without the projector"));

    m_Projector.material = PPtr<Material>(material);
    m_Projector.orthographic = true;
    m_Projector.orthographicSize = kProjectorSize;
    m_Projector.aspectRatio = 1.0f;
    m_Projector.worldToLocal.SetTranslate(Vector3f(-kProjectorX, -kProjectorY, 10.0f));
    GetRenderManager().AddProjector(m_Projector);
    const std::vector<uint8_t> pixels = RenderFrame("Projector-covered");
    EXPECT_EQ(0, CheckPixels(pixels, true, "with the projector"));

    const std::string reference = std::string(TRELM_MILESTONE_SCENE_TEST_DATA) + "/Projector-covered.png";
    int width = 0, height = 0;
    const std::vector<uint8_t> expected = ReadPNGRows(reference.c_str(), width, height);
    ASSERT_FALSE(expected.empty()) << reference;
    ASSERT_EQ(kWidth, width);
    ASSERT_EQ(kHeight, height);
    EXPECT_EQ(0, CheckPixels(expected, true, "reference")) << "a wrong reference cannot pass";
    ExpectPixels(pixels, expected, kWidth, "the reference");

    GetRenderManager().RemoveProjector(m_Projector);
    EXPECT_EQ(0, CheckPixels(RenderFrame("Projector-removed"), false, "after the projector's removal"));
}
