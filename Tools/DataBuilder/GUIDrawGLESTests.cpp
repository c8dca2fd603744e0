// The GUI drawn on the OpenGL ES device (the host's driver, a pbuffer context) through the
// device's GUI renderer with the builder's GUI clip shader, found by name through the script
// mapper: a nine-sliced quad keeps its border texels at their size however far it stretches,
// and the clip rect cuts it to whole pixels. The same quad through the GUI texture drawing the
// script API's texture drawing reaches, with the builder's GUI texture shader. Every pixel is
// checked; the images go to the test's temporary folder.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Modules/IMGUI/GUIClipState.h"
#include "Modules/IMGUI/GUIDeviceRenderer.h"
#include "Modules/IMGUI/GUIMaterials.h"
#include "Modules/IMGUI/GUIRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/GUITexture.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIDrawGLES
{
    constexpr int kWidth = 64, kHeight = 32;
    constexpr int kTextureSize = 8, kTextureBorder = 2;
    const uint8_t kFrame[4] = {200, 40, 30, 255};
    const uint8_t kFace[4] = {20, 90, 220, 255};
    const uint8_t kBackground[4] = {0, 0, 0, 255};
    // The quad in GUI points (y down) and its slice borders, in texels and points alike.
    const Rectf kQuad(5, 3, 40, 20);

    void WriteTexel(Texture2D*, void* pixel, int x, int y, int width, int height)
    {
        const bool frame = x < kTextureBorder || y < kTextureBorder || x >= width - kTextureBorder || y >= height - kTextureBorder;
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = frame ? kFrame[c] : kFace[c];
    }

    class GUIDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_ClipShader = WriteAndLoadShader(DescribeGUITextureClipShader(), m_Scratch, m_Manager, "gui.assets");
            ASSERT_NE(nullptr, m_ClipShader);
            m_ClipShader->EnsureBuilt();
            ASSERT_TRUE(m_ClipShader->IsSupported());
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            m_Mapper->AddShader(m_ClipShader->GetInstanceID(), core::string("Hidden/Internal-GUITextureClip"));
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            m_Texture = CreateFilledTexture("slices", kTextureSize, kTextureSize, 8, &WriteTexel, false);
            m_Texture->SetFilterModeInternal(TextureSettings::kFilterPoint);
            SetGUIRenderer(&GetGUIDeviceRenderer());

            ASSERT_TRUE(m_Target.Create(kWidth, kHeight));
        }

        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                SetGUIRenderer(nullptr);
                SetGUIScreenSize(0.0f, 0.0f);
                for (GUIMaterialKind kind : {kGUIBlendMaterial})
                    if (Material* material = GetGUIMaterial(kind))
                        Object::DestroyObject(material);
                Object::DestroyObject(GetGUIClipTexture());
                ForgetGUIMaterials();
                SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
                if (Material* material = GetDefaultGUITextureMaterial())
                    Object::DestroyObject(material);
                SetGUIMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
                for (Object* object : std::initializer_list<Object*>{m_Mapper, m_Texture, m_ClipShader, m_TextureShader})
                    if (object != nullptr)
                        Object::DestroyObject(object);
                m_Target.Destroy();
            }
            GLESDrawFixture::TearDown();
        }

        // A repaint's set-up: the whole target cleared, GUI points one to a pixel (y down).
        IGUIRenderer& BeginRepaint()
        {
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            IGUIRenderer& renderer = GetGUIDeviceRenderer();
            renderer.SetViewport(RectInt{0, 0, kWidth, kHeight});
            Matrix4x4f projection;
            projection.SetOrtho(0.0f, float(kWidth), float(kHeight), 0.0f, -1.0f, 100.0f);
            renderer.SetProjection(projection);
            return renderer;
        }

        // The quad through the renderer, cut to clip.
        void DrawQuad(const Rectf& clip)
        {
            IGUIRenderer& renderer = BeginRepaint();
            GUIClip::SetClipRect(clip);
            GUITextureDraw draw = {};
            draw.rect = kQuad;
            draw.textureID = m_Texture->GetInstanceID();
            draw.borderLeft = draw.borderRight = draw.borderTop = draw.borderBottom = kTextureBorder;
            for (uint8_t& channel : draw.color)
                channel = 255;
            draw.material = kGUIBlendMaterial;
            draw.pass = -1;
            renderer.DrawTexture(draw);
        }

        // The quad through DrawGUITexture in a repaint, as its scripts' texture drawing reaches
        // it, with the default GUI texture material.
        void DrawThroughGUITexture()
        {
            m_TextureShader = WriteAndLoadShader(DescribeGUITextureShader(), m_Scratch, m_Manager, "gui-texture.assets");
            ASSERT_NE(nullptr, m_TextureShader);
            m_TextureShader->EnsureBuilt();
            ASSERT_TRUE(m_TextureShader->IsSupported());
            m_Mapper->AddShader(m_TextureShader->GetInstanceID(), core::string("Hidden/Internal-GUITexture"));
            BeginRepaint();
            SetGUIScreenSize(float(kWidth), float(kHeight));
            const uint8_t white[4] = {255, 255, 255, 255};
            const GUITextureBorders borders{kTextureBorder, kTextureBorder, kTextureBorder, kTextureBorder};
            DrawGUITexture(kQuad, m_Texture, Rectf(0, 0, 1, 1), borders, white, GUITextureShape{}, nullptr, -1);
        }

        // Every pixel: inside the quad and the clip, the frame colour within the border and the
        // face colour inside it; elsewhere the background. GUI row y is target row height-1-y.
        void CheckEveryPixel(const Rectf& clip, const char* png)
        {
            const std::vector<uint8_t> pixels = ReadBackRGBA(kWidth, kHeight, png);
            int wrong = 0;
            for (int row = 0; row < kHeight; ++row)
                for (int x = 0; x < kWidth; ++x)
                {
                    const int y = kHeight - 1 - row;
                    const auto inside = [x, y](const Rectf& r, float inset) {
                        return x >= r.x + inset && x < r.x + r.width - inset && y >= r.y + inset && y < r.y + r.height - inset;
                    };
                    const uint8_t* want = !inside(kQuad, 0) || !inside(clip, 0) ? kBackground : inside(kQuad, kTextureBorder) ? kFace : kFrame;
                    const uint8_t* got = &pixels[size_t(row * kWidth + x) * 4];
                    if ((got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) && wrong++ < 6)
                        ADD_FAILURE() << png << " GUI pixel " << x << ", " << y << ": " << int(got[0]) << " " << int(got[1]) << " " << int(got[2])
                                      << " (want " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]) << ")";
                }
            EXPECT_EQ(0, wrong) << ::testing::TempDir() + png;
        }

        Shader* m_ClipShader = nullptr;
        Shader* m_TextureShader = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        Texture2D* m_Texture = nullptr;
        GLESColorTarget m_Target;
    };
}

using GUIDrawGLES::GUIDrawGLESTests;

TEST_F(GUIDrawGLESTests, ANineSlicedQuadKeepsItsBorderTexelsAtTheirSize)
{
    const Rectf everything(0, 0, GUIDrawGLES::kWidth, GUIDrawGLES::kHeight);
    DrawQuad(everything);
    CheckEveryPixel(everything, "gui-nine-slice.png");
}

TEST_F(GUIDrawGLESTests, TheClipRectCutsTheQuadToWholePixels)
{
    // Across the quad's left frame and face, and its lower edge.
    const Rectf clip(6, 10, 20, 30);
    DrawQuad(clip);
    CheckEveryPixel(clip, "gui-clipped.png");
}

TEST_F(GUIDrawGLESTests, TheGUITextureDrawingDrawsALiveTextureNineSliced)
{
    DrawThroughGUITexture();
    ASSERT_FALSE(HasFatalFailure());
    const Rectf everything(0, 0, GUIDrawGLES::kWidth, GUIDrawGLES::kHeight);
    CheckEveryPixel(everything, "gui-texture-drawing.png");
}
