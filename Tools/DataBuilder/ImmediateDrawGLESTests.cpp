// Immediate-mode drawing on the OpenGL ES device (the host's driver, a pbuffer context): a
// triangle of three vertex colours through GLBegin and GLEnd after a material's SetPass with the
// builder's GUI texture shader over a white texture gives, pixel for pixel, the colours
// interpolated at the pixel centres it covers. The image goes to the test's temporary folder.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/GLImmediate.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ImmediateDrawGLES
{
    constexpr int kWidth = 32, kHeight = 16;

    void WriteWhite(Texture2D*, void* pixel, int, int, int, int)
    {
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = 255;
    }

    class ImmediateDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_GUIShader = WriteAndLoadShader(DescribeGUITextureShader(), m_Scratch, m_Manager, "gui-texture.assets");
            ASSERT_NE(nullptr, m_GUIShader);
            m_GUIShader->EnsureBuilt();
            ASSERT_TRUE(m_GUIShader->IsSupported());
            m_White = CreateFilledTexture("white", 1, 1, 8, &WriteWhite, false);
            m_GUIMaterial = Material::CreateMaterial(*m_GUIShader, 61);
            ASSERT_NE(nullptr, m_GUIMaterial);
            const int32_t mainTexture = GetPropertyId("_MainTex");
            m_GUIMaterial->SetTexture(mainTexture, m_White);
            m_GUIMaterial->SetTextureScaleAndOffset(mainTexture, Vector2f(1, 1), Vector2f(0, 0));
        }

        void TearDown() override
        {
            for (Object* object : std::initializer_list<Object*>{m_GUIMaterial, m_White, m_GUIShader})
                if (object != nullptr)
                    Object::DestroyObject(object);
            GLESDrawFixture::TearDown();
        }

        Shader* m_GUIShader = nullptr;
        Material* m_GUIMaterial = nullptr;
        Texture2D* m_White = nullptr;
    };
}

using ImmediateDrawGLES::ImmediateDrawGLESTests;

TEST_F(ImmediateDrawGLESTests, AColouredTriangleGivesItsInterpolatedPixels)
{
    using namespace ImmediateDrawGLES;
    BeginTarget(kWidth, kHeight, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(m_GUIMaterial->SetPassWithShader(0, GetDefaultPassContext(), 0), 0);
    // Red at the lower left, green at the lower right, blue at the upper left corner.
    GLBegin(4);
    GfxDevice& device = GetGfxDevice();
    device.ImmediateColor(1, 0, 0, 1);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateColor(0, 0, 1, 1);
    device.ImmediateVertex(0, float(kHeight), 0);
    device.ImmediateColor(0, 1, 0, 1);
    device.ImmediateVertex(float(kWidth), 0, 0);
    GLEnd();

    // Covered: the pixel centre below the hypotenuse (x + 2y + 1.5 < 32: never on it).
    std::vector<uint8_t> expected(size_t(kWidth * kHeight) * 4, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const float green = (float(x) + 0.5f) / float(kWidth), blue = (float(y) + 0.5f) / float(kHeight);
            const float red = 1.0f - green - blue;
            if (red <= 0.0f)
                continue;
            uint8_t* pixel = &expected[size_t(y * kWidth + x) * 4];
            pixel[0] = uint8_t(std::lround(red * 255.0f));
            pixel[1] = uint8_t(std::lround(green * 255.0f));
            pixel[2] = uint8_t(std::lround(blue * 255.0f));
            pixel[3] = 255;
        }
    ExpectPixels(ReadBackRGBA(kWidth, kHeight, "immediate-triangle.png"), expected, kWidth, "immediate triangle", 2);
}
