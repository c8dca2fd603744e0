// The GI debug views' shaders on the OpenGL ES device (the host's driver): "Unlit/Color" fills
// what it covers with "_Color"; "Hidden/GIDebug/TextureUV" shows its texture decoded as RGBM of
// the "_Decode_HDR" range, scaled by 2 to the "_Exposure", through the realtime scale-offset.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace GIDebugShaderGLES
{
    // Even, so that half the target, as the layout test expects it, is a whole 4 columns.
    constexpr int kSize = 8;

    // RGBM texels (200, 100, 50, 64).
    void WriteRGBM(Texture2D*, void* pixel, int, int, int, int)
    {
        // The alpha is the RGBM multiplier: 64/255 is about 0.251, so with a range of 2 the
        // decoded colour is about half the stored one, 200 becoming 100.4.
        const uint8_t texel[4] = {200, 100, 50, 64};
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = texel[c];
    }

    // Adds a quad drawn in immediate mode and a list of objects to clean up to what
    // GLESDrawFixture provides. Each test loads its shader, fills a material, begins a target,
    // draws the quad and compares every pixel.
    class GIDebugShaderGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            // Comes ahead of the base SetUp, which is where the graphics device is created.
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
        }

        // A quad over the whole target (identity matrices) with texture coordinates 0..1.
        void DrawQuad(Material& material)
        {
            // Has to precede ImmediateBegin, which is given the channels recorded by the last pass
            // set. A negative result means that no pass was set, and the assertion then leaves
            // before anything is drawn.
            ASSERT_GE(material.SetPassWithShader(0, GetDefaultPassContext(), 0), 0);
            GfxDevice& device = GetGfxDevice();
            device.ImmediateBegin(kPrimitiveQuads, uint32_t(Material::GetLastSetPassChannels()));
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners)
            {
                // Set ahead of the vertex it belongs to, and for all the coordinate sets at once,
                // so the same quad serves shaders reading the first, second or third set.
                device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
                // Takes the 0..1 corner to clip space: (1, 0) becomes (1, -1). Under identity
                // matrices the four corners are those of the target.
                device.ImmediateVertex(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f, 0.0f);
            }
            device.ImmediateEnd();
        }

        // Tests push each object as soon as they have it, so that an assertion failing later still
        // leaves it to TearDown.
        std::vector<Object*> m_Objects;
        void TearDown() override
        {
            // The objects go before the base TearDown, which deletes the device and detaches the
            // persistent manager.
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
            GLESDrawFixture::TearDown();
        }
    };
}

using GIDebugShaderGLES::GIDebugShaderGLESTests;

TEST_F(GIDebugShaderGLESTests, UnlitColorFillsWithItsColour)
{
    using namespace GIDebugShaderGLES;
    Shader* shader = WriteAndLoadShader(DescribeUnlitColorShader(), m_Scratch, m_Manager, "unlit-color.assets");
    ASSERT_NE(nullptr, shader);
    m_Objects.push_back(shader);
    shader->EnsureBuilt();
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(*shader, 61);
    m_Objects.push_back(material);
    // Alpha 1 makes the blend replace the target's content, so the readback is the colour itself.
    material->SetColor(GetPropertyId("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    BeginTarget(kSize, kSize);
    // A fatal failure inside a helper ends only that helper; this check is what stops the test
    // before it draws.
    ASSERT_FALSE(HasFatalFailure());
    DrawQuad(*material);
    // The colour times 255: 63.75, 127.5, 191.25 and 255. The tolerance of 1 below lets a driver
    // round 127.5 either way.
    const std::vector<uint8_t> expected = [] {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < kSize * kSize; ++i)
            pixels.insert(pixels.end(), {64, 128, 191, 255});
        return pixels;
    }();
    ExpectPixels(ReadBackRGBA(kSize, kSize), expected, kSize, "unlit colour", 1);
}

TEST_F(GIDebugShaderGLESTests, TextureUVDecodesRGBMAndAppliesTheExposure)
{
    using namespace GIDebugShaderGLES;
    Shader* shader = WriteAndLoadShader(DescribeGIDebugTextureUVShader(), m_Scratch, m_Manager, "gi-texture-uv.assets");
    ASSERT_NE(nullptr, shader);
    m_Objects.push_back(shader);
    shader->EnsureBuilt();
    ASSERT_TRUE(shader->IsSupported());
    // With a single texel, filtering and the exact UV can't alter the result, so the comparison
    // tests the decoding alone.
    Texture2D* texture = CreateFilledTexture("rgbm", 1, 1, 8, &WriteRGBM, false);
    m_Objects.push_back(texture);
    Material* material = Material::CreateMaterial(*shader, 61);
    m_Objects.push_back(material);
    material->SetTexture(GetPropertyId("_MainTex"), texture);
    material->SetVector(GetPropertyId("_Decode_HDR"), Vector4f(2.0f, 1.0f, 0.0f, 0.0f));
    material->SetFloat(GetPropertyId("_StaticUV1"), 0.0f);
    // Keeps the 2.2 power out of the result, leaving only products to check.
    material->SetFloat(GetPropertyId("_ConvertToLinearSpace"), 0.0f);
    material->SetFloat(GetPropertyId("_Exposure"), 1.0f);
    // These two are built-in vectors, set on the device and not on the material. A scale of 1 and
    // an offset of 0 pass the quad's UVs through unchanged.
    GetGfxDevice().SetBuiltinVector(BuiltinVectorParamIndex("trelm_DynamicLightmapST"), Vector4f(1, 1, 0, 0));
    GetGfxDevice().SetBuiltinVector(BuiltinVectorParamIndex("trelm_LightmapST"), Vector4f(1, 1, 0, 0));
    BeginTarget(kSize, kSize);
    ASSERT_FALSE(HasFatalFailure());
    DrawQuad(*material);
    // rgb × 2 × 64/255, then × 2^1: (200.8, 100.4, 50.2) of 255, opaque.
    std::vector<uint8_t> expected;
    for (int i = 0; i < kSize * kSize; ++i)
        expected.insert(expected.end(), {201, 100, 50, 255});
    ExpectPixels(ReadBackRGBA(kSize, kSize), expected, kSize, "decoded texel", 2);
}

TEST_F(GIDebugShaderGLESTests, UV1sAsPositionsLaysTheMeshOutAtItsScaledUVs)
{
    using namespace GIDebugShaderGLES;
    Shader* shader = WriteAndLoadShader(DescribeGIDebugUV1sAsPositionsShader(), m_Scratch, m_Manager, "gi-uv-positions.assets");
    ASSERT_NE(nullptr, shader);
    m_Objects.push_back(shader);
    shader->EnsureBuilt();
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(*shader, 61);
    m_Objects.push_back(material);
    material->SetColor(GetPropertyId("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Full weight on the static UVs, so the realtime scale-offset needs no value in this test.
    material->SetFloat(GetPropertyId("_StaticUV1"), 1.0f);
    // The static UVs scaled into the left half of the target.
    GetGfxDevice().SetBuiltinVector(BuiltinVectorParamIndex("trelm_LightmapST"), Vector4f(0.5f, 1, 0, 0));
    BeginTarget(kSize, kSize);
    ASSERT_FALSE(HasFatalFailure());
    DrawQuad(*material);
    std::vector<uint8_t> expected;
    // Columns 0 to 3 are opaque red. Columns 4 to 7 must have zero alpha too, so a quad reaching
    // past the middle is caught whatever its colour.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            expected.insert(expected.end(), {uint8_t(x < kSize / 2 ? 255 : 0), 0, 0, uint8_t(x < kSize / 2 ? 255 : 0)});
    ExpectPixels(ReadBackRGBA(kSize, kSize), expected, kSize, "layout", 1);
}
