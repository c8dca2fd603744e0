// Canvases drawn on the OpenGL ES device (the host's driver, a pbuffer context) with the
// builder's "UI/Default" shader. An overlay canvas through the display's overlay pass: four quads
// built by the test (two textures, one clipped by a rect, one under a group of alpha 0.5) over a
// cleared target. A world canvas and a camera canvas through a perspective camera's own list,
// rendered by the render manager into a back buffer with depth: the world canvas between two
// opaque meshes of the same list, the camera canvas's quad on its computed screen rectangle.
// The probes are computed from the scene: each quad's centre in its texture's colour, the clip
// edge on its pixel, the half-transparent quad blended with the black below, the clipping
// material's keyword as it was, the depth order and the rectangle's edges. The images go to the
// test's temporary folder.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace CanvasDrawGLES
{
    constexpr int kWidth = 64, kHeight = 32;
    const uint8_t kRed[4] = { 230, 20, 10, 255 };
    const uint8_t kBlue[4] = { 10, 40, 220, 255 };
    const uint8_t kGreen[4] = { 20, 210, 40, 255 };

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
    void WriteGreen(Texture2D*, void* pixel, int, int, int, int)
    {
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = kGreen[c];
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
            m_Textures[2] = CreateFilledTexture("green", 4, 4, 8, &WriteGreen, false);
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
            for (Object* object : std::initializer_list<Object*>{ m_Textures[0], m_Textures[1], m_Textures[2], m_UIShader })
                if (object != nullptr)
                    Object::DestroyObject(object);
            GLESDrawFixture::TearDown();
            ShutdownJobSystem();
            CleanupJobSystem();
        }

        // A canvas of the render mode on its own game object.
        UI::Canvas& MakeCanvas(int32_t mode)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
            m_Made.push_back(object.GetInstanceID());
            UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
            canvas.SetStoredRenderMode(mode);
            object.Activate();
            return canvas;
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
        Texture2D* m_Textures[3] = {};
        std::vector<int32_t> m_Made;
    };
}

using namespace CanvasDrawGLES;

TEST_F(CanvasDrawGLESTests, AnOverlayCanvasDrawsItsQuadsClippedAndBlended)
{
    GameObject& canvasObject = MakeCanvas(UI::kScreenSpaceOverlay).GetGameObject();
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

namespace CanvasDrawGLES
{
    constexpr int kViewWidth = 128, kViewHeight = 64;
    constexpr float kCameraZ = -10.0f;

    // Canvases inside a perspective camera at (0, 0, -10) looking along +z (field of view 60,
    // clearing to black) that renders into a back buffer of the test's own with a depth buffer:
    // the emission fills the camera's own list, beside the opaque meshes the test adds to it, and
    // the render manager draws the list.
    class CanvasCameraGLESTests : public CanvasDrawGLESTests
    {
    protected:
        void SetUp() override
        {
            CanvasDrawGLESTests::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Platform.screenWidth = kViewWidth;
            m_Platform.screenHeight = kViewHeight;
            // The builder's own unlit texture shader: opaque meshes test and write depth.
            m_OpaqueShader = WriteAndLoadShader(DescribeUnlitTextureShader(), m_Scratch, m_Manager, "opaque.assets");
            ASSERT_NE(nullptr, m_OpaqueShader);
            MakeBackBuffer();
            GameObject& object = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            m_Made.push_back(object.GetInstanceID());
            object.GetTransformPtr()->SetPosition(Vector3f(0, 0, kCameraZ));
            m_Camera = static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
            m_Camera->SetClearFlags(2);
            m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        }
        void TearDown() override
        {
            IntermediateRendererManager::Get().ClearAll();
            if (m_OpaqueShader != nullptr)
                Object::DestroyObject(m_OpaqueShader);
            glDeleteFramebuffers(1, &m_BackFramebuffer);
            glDeleteRenderbuffers(2, m_BackBuffers);
            CanvasDrawGLESTests::TearDown();
        }

        void MakeBackBuffer()
        {
            glGenRenderbuffers(2, m_BackBuffers);
            glBindRenderbuffer(GL_RENDERBUFFER, m_BackBuffers[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kViewWidth, kViewHeight);
            glBindRenderbuffer(GL_RENDERBUFFER, m_BackBuffers[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kViewWidth, kViewHeight);
            glGenFramebuffers(1, &m_BackFramebuffer);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_BackFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_BackBuffers[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_BackBuffers[1]);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            m_BackColor.width = m_BackDepth.width = kViewWidth;
            m_BackColor.height = m_BackDepth.height = kViewHeight;
            m_BackColor.buffer = m_BackBuffers[0];
            m_BackDepth.buffer = m_BackBuffers[1];
            m_BackDepth.colorSurface = false;
            m_Device->MakeFramebuffer(&m_BackColor, &m_BackDepth, m_BackFramebuffer);
            m_Device->SetBackBufferSurfaces(&m_BackColor, &m_BackDepth);
        }

        // An opaque size x size quad of the depth-writing shader centred at position, in the
        // camera's own list for its next render.
        void AddMeshQuad(const Vector3f& position, float size, Texture2D& texture)
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_Made.push_back(mesh.GetInstanceID());
            const float h = size / 2;
            const Vector3f positions[4] = { { -h, -h, 0 }, { h, -h, 0 }, { -h, h, 0 }, { h, h, 0 } };
            const float uvs[8] = { 0, 0, 1, 0, 0, 1, 1, 1 };
            mesh.SetVertices(positions, 4);
            mesh.SetUVs(0, uvs, 2, 4);
            const uint16_t indices[6] = { 0, 2, 1, 1, 2, 3 };
            EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, 0, Mesh::kIndices16Bit, 0));
            Material& material = *Material::CreateMaterial(*m_OpaqueShader, 0);
            m_Made.push_back(material.GetInstanceID());
            FastPropertyName mainTexture;
            mainTexture.Init("_MainTex");
            material.SetTexture(mainTexture.index, &texture);
            Matrix4x4f matrix;
            matrix.SetTranslate(position);
            MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(matrix, mesh.GetInstanceID(), 0, material.GetInstanceID(), 0);
            ASSERT_NE(nullptr, renderer);
            ASSERT_TRUE(IntermediateRendererManager::Get().GetCameraRenderers(m_Camera->GetInstanceID()).Add(*renderer));
        }

        // The frame as the player runs it for canvases in cameras, read back.
        std::vector<uint8_t> RenderFrame(const char* png)
        {
            UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
            manager.UpdateCanvasRectTransforms();
            UI::AlignCameraCanvases(manager);
            manager.UpdateCanvases();
            UI::EmitCanvasesForCameras(manager, 1, -1);
            RenderTexture::SetActive(nullptr);
            GetRenderManager().RenderCameras(0, nullptr, nullptr);
            m_Device->EndFrame();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFramebuffer);
            std::vector<uint8_t> pixels = ReadBackRGBA(kViewWidth, kViewHeight, png);
            m_Device->InvalidateState();
            return pixels;
        }

        // The pixel showing world point p through the camera (tan 30° the half height at distance 1).
        static void Project(const Vector3f& p, int& x, int& y)
        {
            const float distance = p.z - kCameraZ;
            const float halfHeight = distance * std::tan(30.0f * kPI / 180.0f);
            const float aspect = float(kViewWidth) / float(kViewHeight);
            x = int(std::floor((1 + p.x / (halfHeight * aspect)) * kViewWidth / 2));
            y = int(std::floor((1 + p.y / halfHeight) * kViewHeight / 2));
        }
        static const uint8_t* ViewPixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[size_t(y * kViewWidth + x) * 4]; }

        Camera* m_Camera = nullptr;
        Shader* m_OpaqueShader = nullptr;
        GLuint m_BackFramebuffer = 0, m_BackBuffers[2] = {};
        RenderSurfaceGLES m_BackColor, m_BackDepth;
    };
}

// The canvas draws with depth test "less or equal" among the scene's opaque meshes: behind the
// nearer one, over the farther one.
TEST_F(CanvasCameraGLESTests, AWorldCanvasDrawsBehindANearerMeshAndOverAFartherOne)
{
    UI::Canvas& canvas = MakeCanvas(UI::kWorldSpace);
    Material& material = MakeMaterial();
    // An 8 x 8 red quad centred at the origin.
    MakeQuad(canvas.GetGameObject(), -4, -4, 8, *m_Textures[0], material);
    // Blue 2 units nearer over its left part, green 2 units farther beyond its right part.
    AddMeshQuad(Vector3f(-3.5f, 0, -2), 5, *m_Textures[1]);
    AddMeshQuad(Vector3f(4, 0, 2), 6, *m_Textures[2]);
    const std::vector<uint8_t> pixels = RenderFrame("canvas-world-depth.png");
    ASSERT_EQ(size_t(kViewWidth * kViewHeight * 4), pixels.size());

    const struct
    {
        Vector3f point;
        const uint8_t* color;
        const char* what;
    } probes[] = {
        { { -2.5f, 0, -2 }, kBlue, "the nearer mesh over the canvas" },
        { { -5.5f, 0, -2 }, kBlue, "the nearer mesh beside the canvas" },
        { { 0, 0, 0 }, kRed, "the canvas alone" },
        { { 2.5f, 0, 0 }, kRed, "the canvas over the farther mesh" },
        { { 6.5f, 0, 2 }, kGreen, "the farther mesh beside the canvas" },
    };
    for (const auto& probe : probes)
    {
        int x = 0, y = 0;
        Project(probe.point, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(probe.color[c], ViewPixel(pixels, x, y)[c]) << probe.what << " at " << x << ", " << y << " channel " << c;
    }
}

// A camera canvas at plane distance 10 fills the camera's view with one canvas unit a pixel: a
// quad at canvas (x, y) covers screen pixels from (W / 2 + x, H / 2 + y).
TEST_F(CanvasCameraGLESTests, ACameraCanvasQuadCoversItsComputedScreenRectangle)
{
    UI::Canvas& canvas = MakeCanvas(UI::kScreenSpaceCamera);
    canvas.SetCamera(m_Camera);
    canvas.SetPlaneDistance(10);
    constexpr int kX = -40, kY = -10, kSize = 20;
    MakeQuad(canvas.GetGameObject(), kX, kY, kSize, *m_Textures[0], MakeMaterial());
    const std::vector<uint8_t> pixels = RenderFrame("canvas-camera-rect.png");
    ASSERT_EQ(size_t(kViewWidth * kViewHeight * 4), pixels.size());

    const int left = kViewWidth / 2 + kX, bottom = kViewHeight / 2 + kY, right = left + kSize - 1, top = bottom + kSize - 1;
    const struct
    {
        int x, y;
        bool inside;
    } probes[] = {
        { left, bottom, true }, { right, top, true }, { left, top, true }, { right, bottom, true },
        { left - 1, bottom + 5, false }, { right + 1, bottom + 5, false }, { left + 5, bottom - 1, false }, { left + 5, top + 1, false },
    };
    for (const auto& probe : probes)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(probe.inside ? kRed[c] : 0, ViewPixel(pixels, probe.x, probe.y)[c])
                << (probe.inside ? "inside" : "outside") << " at " << probe.x << ", " << probe.y << " channel " << c;
}
