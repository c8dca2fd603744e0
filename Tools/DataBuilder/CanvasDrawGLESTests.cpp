// An overlay canvas drawn on the OpenGL ES device (the host's driver, a pbuffer context) with the
// builder's "UI/Default" shader through the display's overlay pass: four quads built by the
// test (two textures, one clipped by a rect, one under a group of alpha 0.5) over a cleared
// target. The probes are computed from the scene: each quad's centre in its texture's colour,
// the clip edge on its pixel, the half-transparent quad blended with the black below, and the
// clipping material's keyword as it was. The image goes to the test's temporary folder.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

namespace CanvasDrawGLES
{
    constexpr int kWidth = 64, kHeight = 32;
    const uint8_t kRed[4] = { 230, 20, 10, 255 };
    const uint8_t kBlue[4] = { 10, 40, 220, 255 };

    void WriteRed(Texture2D*, void* pixel, int, int, int, int)
    {
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = kRed[c];
    }
    void WriteBlue(Texture2D*, void* pixel, int, int, int, int)
    {
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = kBlue[c];
    }

    class CanvasDrawGLESTests : public GLESDrawFixture
    {
    protected:
        // The canvas's batch build runs on the job system, which the other builder tests go
        // without.
        void SetUp() override
        {
            InitializeJobSystem();
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Platform.screenWidth = kWidth;
            m_Platform.screenHeight = kHeight;
            m_UIShader = WriteAndLoadShader(DescribeUIDefaultShader(), m_Scratch, m_Manager, "ui.assets");
            ASSERT_NE(nullptr, m_UIShader);
            m_UIShader->EnsureBuilt();
            ASSERT_TRUE(m_UIShader->IsSupported());
            m_Textures[0] = CreateFilledTexture("red", 4, 4, 8, &WriteRed, false);
            m_Textures[1] = CreateFilledTexture("blue", 4, 4, 8, &WriteBlue, false);
            for (Texture2D* texture : m_Textures)
                texture->SetFilterModeInternal(TextureSettings::kFilterPoint);
        }

        void TearDown() override
        {
            for (size_t i = m_Made.size(); i-- > 0;)
                if (Object* object = Object::IDToPointer(m_Made[i]))
                {
                    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                        GameObjectUtility::DestroyObjectFully(gameObject);
                    else
                        Object::DestroyObject(object);
                }
            for (Object* object : std::initializer_list<Object*>{ m_Textures[0], m_Textures[1], m_UIShader })
                if (object != nullptr)
                    Object::DestroyObject(object);
            GLESDrawFixture::TearDown();
            ShutdownJobSystem();
            CleanupJobSystem();
        }

        Material& MakeMaterial()
        {
            Material& material = *Material::CreateMaterial(*m_UIShader, 0);
            m_Made.push_back(material.GetInstanceID());
            return material;
        }

        // A size x size quad with uvs, its lower left corner at (x, y) of the canvas's space.
        UI::CanvasRenderer& MakeQuad(GameObject& parent, float x, float y, float size, Texture2D& texture, Material& material)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Quad", false, "RectTransform", nullptr);
            m_Made.push_back(object.GetInstanceID());
            object.GetTransformPtr()->SetParent(parent.GetTransformPtr());
            object.GetTransformPtr()->SetLocalPosition(Vector3f(x, y, 0));
            UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(GameObjectUtility::AddComponent(object, UI::CanvasRenderer::GetTypeStatic()));
            object.Activate();
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_Made.push_back(mesh.GetInstanceID());
            const Vector3f positions[4] = { { 0, 0, 0 }, { size, 0, 0 }, { 0, size, 0 }, { size, size, 0 } };
            const float uvs[8] = { 0, 0, 1, 0, 0, 1, 1, 1 };
            mesh.SetVertices(positions, 4);
            mesh.SetUVs(0, uvs, 2, 4);
            const uint16_t indices[6] = { 0, 2, 1, 1, 2, 3 };
            EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, 0, Mesh::kIndices16Bit, 0));
            renderer.SetMesh(&mesh);
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(&material, 0);
            renderer.SetTexture(&texture);
            return renderer;
        }

        static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[size_t(y * kWidth + x) * 4]; }

        TestPlatformCalls m_Platform;
        Shader* m_UIShader = nullptr;
        Texture2D* m_Textures[2] = {};
        std::vector<int32_t> m_Made;
    };
}

using namespace CanvasDrawGLES;

TEST_F(CanvasDrawGLESTests, AnOverlayCanvasDrawsItsQuadsClippedAndBlended)
{
    GameObject& canvasObject = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
    m_Made.push_back(canvasObject.GetInstanceID());
    UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(canvasObject, UI::Canvas::GetTypeStatic()));
    canvas.SetStoredRenderMode(UI::kScreenSpaceOverlay);
    canvasObject.Activate();
    // The canvas's space has its origin at the screen's centre: quads from the lower left.
    const float left = -kWidth / 2.0f, bottom = -kHeight / 2.0f;
    Material& plain = MakeMaterial();
    Material& clipping = MakeMaterial();
    MakeQuad(canvasObject, left + 2, bottom + 2, 12, *m_Textures[0], plain);
    MakeQuad(canvasObject, left + 18, bottom + 2, 12, *m_Textures[1], plain);
    // Clipped at canvas x = left + 40: columns 34..39 drawn, 40..45 not.
    MakeQuad(canvasObject, left + 34, bottom + 2, 12, *m_Textures[0], clipping).EnableRectClipping(Vector4f(left, bottom, 40, kHeight));
    GameObject& faded = GameObjectUtility::CreateGameObject("Faded", false, "RectTransform", nullptr);
    m_Made.push_back(faded.GetInstanceID());
    faded.GetTransformPtr()->SetParent(canvasObject.GetTransformPtr());
    faded.GetTransformPtr()->SetLocalPosition(Vector3f(0, 0, 0));
    faded.Activate();
    static_cast<UI::CanvasGroup*>(GameObjectUtility::AddComponent(faded, UI::CanvasGroup::GetTypeStatic()))->SetAlpha(0.5f);
    MakeQuad(faded, left + 50, bottom + 18, 12, *m_Textures[1], plain);

    BeginTarget(kWidth, kHeight);
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    UI::RenderOverlays(*UI::GetCanvasManagerPtr(), 0);
    const std::vector<uint8_t> pixels = ReadBackRGBA(kWidth, kHeight, "canvas-overlay.png");
    ASSERT_EQ(size_t(kWidth * kHeight * 4), pixels.size());

    const struct
    {
        int x, y;
        const uint8_t* color;
        const char* what;
    } opaque[] = {
        { 8, 8, kRed, "red quad's centre" },
        { 24, 8, kBlue, "blue quad's centre" },
        { 37, 8, kRed, "the clipped quad inside its rect" },
        { 39, 8, kRed, "the last column inside the clip" },
    };
    for (const auto& probe : opaque)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(probe.color[c], Pixel(pixels, probe.x, probe.y)[c]) << probe.what << " channel " << c;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(0, Pixel(pixels, 40, 8)[c]) << "the first column past the clip";
        EXPECT_EQ(0, Pixel(pixels, 16, 8)[c]) << "between the quads";
        EXPECT_NEAR(kBlue[c] / 2.0, Pixel(pixels, 56, 24)[c], 1.0) << "half alpha over black, channel " << c;
    }
    EXPECT_FALSE(clipping.IsKeywordEnabled("TRELM_UI_CLIP_RECT")) << "put back after the clipped batch";
}
