// "Standard"'s meta pass and the realtime-lightmapped base pass on the OpenGL ES device (the
// host's driver): the meta pass lays a quad out at its realtime or static lightmap UVs through
// the albedo renderer's 0..1 projection and writes the albedo or the emission in linear light as
// the control vectors ask; "DYNAMICLIGHTMAP_ON" lights the surface by the realtime lightmap,
// RGB9E5 or RGBM, through its decode values.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/Rendering/Lights/LightmapBinding.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RGB9E5.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace StandardShaderGLES
{
    // Even, so that a UV scale of 0.5 ends on a pixel edge: half the target is exactly 4 columns
    // or rows.
    constexpr int kSize = 8;
    // The pass index DrawQuad is given for the meta tests; the realtime lightmap test draws pass
    // 0.
    constexpr int kMetaPass = 1;

    // Clamps before scaling, so values above 1 become 255 instead of wrapping, and rounds to
    // nearest: 0.97 gives 247.35, hence 247.
    uint8_t Byte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

    void WriteWhite(Texture2D*, void* pixel, int, int, int, int)
    {
        memset(pixel, 255, 4);
    }

    // The realtime lightmap's texel, linear irradiance (0.3, 0.6, 1.2).
    void WriteRGB9E5(Texture2D*, void* pixel, int, int, int, int)
    {
        // The three channels share one exponent in a single 32-bit word, so 1.2 is held directly
        // and needs no range multiplier.
        const uint32_t packed = PackRGB9E5(0.3f, 0.6f, 1.2f);
        memcpy(pixel, &packed, 4);
    }
    // RGBM of the same at range 5: alpha 1.2 / 5, rgb over alpha × 5.
    void WriteRGBM(Texture2D*, void* pixel, int, int, int, int)
    {
        // 1.2 / 5 is 0.24, or 61 of 255, which stands for 61 / 255 × 5 = 1.196. Red is then 0.3 /
        // 1.196 × 255 = 64, green 128, and blue comes out just above 1 and is held at 255.
        const uint8_t texel[4] = {64, 128, 255, 61};
        memcpy(pixel, texel, 4);
    }

    // Loads "Standard" through its written form once per test and draws one quad into a small
    // target, comparing the pixels read back. What the helpers create goes into m_Objects; the
    // pass context and its keywords are shared beyond a single test, so TearDown has to undo the
    // keyword.
    class StandardShaderGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            // A skip or a fatal assertion inside the base SetUp returns from that function alone,
            // so it has to be checked here before the device is used.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Standard = WriteAndLoadShader(DescribeStandardShader(), m_Scratch, m_Manager, "standard.assets");
            ASSERT_NE(nullptr, m_Standard);
            m_Objects.push_back(m_Standard);
            m_Standard->EnsureBuilt();
            ASSERT_TRUE(m_Standard->IsSupported());
            m_White = CreateFilledTexture("white", 1, 1, kFormatRGBA8_UNorm, &WriteWhite, false);
            ASSERT_NE(nullptr, m_White);
            m_Objects.push_back(m_White);
        }

        void TearDown() override
        {
            // Done here and not at the end of the test that enables it, because a fatal assertion
            // would leave that test early and the keyword would carry over into later tests.
            ShaderPassContext& context = GetDefaultPassContext();
            context.m_Keywords.Disable(GetShaderGlobalKeywordMap()->Find("DYNAMICLIGHTMAP_ON"));
            // Destroyed before the base fixture is torn down. The list is simply empty when SetUp
            // stopped early, since TearDown still runs then.
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
            GLESDrawFixture::TearDown();
        }

        // A null shader means m_Standard. The default emission is black, so a material made
        // without one adds no light of its own to the expected colour.
        Material& MakeMaterial(const ColorRGBAf& color, const ColorRGBAf& emission = ColorRGBAf(0, 0, 0, 1), Shader* shader = nullptr)
        {
            Material* material = Material::CreateMaterial(shader != nullptr ? *shader : *m_Standard, 61);
            m_Objects.push_back(material);
            material->SetTexture(GetPropertyId("_MainTex"), m_White);
            material->SetColor(GetPropertyId("_Color"), color);
            material->SetColor(GetPropertyId("_EmissionColor"), emission);
            return *material;
        }

        // The albedo renderer's set-up: the unit square over the target, the controls and
        // the output values as globals, both lightmap scale-offsets.
        void BeginMeta(const Vector4f& vertexControl, const Vector4f& fragmentControl, const Vector4f& lightmapST, const Vector4f& dynamicST)
        {
            BeginTarget(kSize, kSize);
            // A fatal assertion in BeginTarget does not stop this function by itself; callers
            // check again after BeginMeta for the same reason.
            ASSERT_FALSE(HasFatalFailure());
            GfxDevice& device = GetGfxDevice();
            Matrix4x4f projection;
            projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
            device.SetInvertProjectionMatrix(false);
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(Matrix4x4f::identity);
            device.SetWorldMatrix(Matrix4x4f::identity);
            ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
            globals.SetVector(GetPropertyId("trelm_MetaVertexControl"), vertexControl, 0);
            globals.SetVector(GetPropertyId("trelm_MetaFragmentControl"), fragmentControl, 0);
            globals.SetFloat(GetPropertyId("trelm_OneOverOutputBoost"), 0, 1.0f);
            // The ceiling the albedo test relies on: an albedo channel of 1.0 is expected back as
            // 0.97, byte 247.
            globals.SetFloat(GetPropertyId("trelm_MaxOutputValue"), 0, 0.97f);
            globals.SetFloat(GetPropertyId("trelm_UseLinearSpace"), 0, 0.0f);
            // The scale-offsets are set on the device as built-in vectors, unlike the controls
            // above, which are properties of the pass context. Scale is in x and y, offset in z
            // and w.
            device.SetBuiltinVector(BuiltinVectorParamIndex("trelm_LightmapST"), lightmapST);
            device.SetBuiltinVector(BuiltinVectorParamIndex("trelm_DynamicLightmapST"), dynamicST);
        }

        // A quad whose every UV set runs 0..1 over its corners, at positions spanning the clip
        // square, facing -z (normal towards the viewer of the identity matrices).
        void DrawQuad(Material& material, int pass)
        {
            // Must come before ImmediateBegin, which asks for the channels of the pass set last.
            ASSERT_GE(material.SetPassWithShader(pass, GetDefaultPassContext(), 0), 0);
            GfxDevice& device = GetGfxDevice();
            device.ImmediateBegin(kPrimitiveQuads, uint32_t(Material::GetLastSetPassChannels()));
            // Clockwise on screen: the front face the lit passes keep.
            const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (const auto& c : corners)
            {
                // Normal and texture coordinates are set ahead of the position, since
                // ImmediateVertex is the call that completes a vertex.
                device.ImmediateNormal(0.0f, 0.0f, -1.0f);
                device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
                // Maps 0..1 to -1..1. Under BeginMeta's 0..1 projection these positions would
                // cover the whole target, so a result filling just one half shows that the pass
                // placed the quad by its UVs.
                device.ImmediateVertex(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f, 0.0f);
            }
            device.ImmediateEnd();
        }

        // inside(x, y) pixels of colour, the rest cleared (transparent black).
        template<class Inside>
        static std::vector<uint8_t> Expected(Inside inside, const uint8_t colour[4])
        {
            // Row by row, four bytes a pixel, 8 × 8 × 4 = 256 in all, in the order ReadBackRGBA is
            // compared in; the tests take row 0 as the bottom.
            std::vector<uint8_t> pixels;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    for (int c = 0; c < 4; ++c)
                        pixels.push_back(inside(x, y) ? colour[c] : 0);
            return pixels;
        }

        Shader* m_Standard = nullptr;
        Texture2D* m_White = nullptr;
        // Everything to be destroyed in TearDown, including what m_Standard and m_White point to.
        std::vector<Object*> m_Objects;
    };
}

using StandardShaderGLES::StandardShaderGLESTests;

TEST_F(StandardShaderGLESTests, MetaAlbedoIsLinearHeldBelowTheMaximumAtTheRealtimeUVs)
{
    using namespace StandardShaderGLES;
    // Emission is white, so any of it leaking into the albedo output would brighten the result.
    Material& material = MakeMaterial(ColorRGBAf(0.5f, 1.0f, 0.2f, 1.0f), ColorRGBAf(1, 1, 1, 1));
    // The realtime UVs into the left half; the static ones would fill the bottom half.
    BeginMeta(Vector4f(0, 1, 0, 0), Vector4f(1, 0, 0, 0), Vector4f(1, 0.5f, 0, 0), Vector4f(0.5f, 1, 0, 0));
    ASSERT_FALSE(HasFatalFailure());
    DrawQuad(material, kMetaPass);
    // Gamma 0.5 is about 0.21 in linear light, byte 55, and 0.2 about 0.03, byte 8. Green stays
    // 1.0 after conversion and is cut to the maximum of 0.97.
    const uint8_t albedo[4] = {Byte(GammaToLinearSpace(0.5f)), Byte(0.97f), Byte(GammaToLinearSpace(0.2f)), 255};
    // The realtime scale of (0.5, 1) takes u to 0..0.5, which is columns 0 to 3 of 8 at full
    // height.
    ExpectPixels(ReadBackRGBA(kSize, kSize), Expected([](int x, int) { return x < kSize / 2; }, albedo), kSize, "albedo", 1);
}

TEST_F(StandardShaderGLESTests, MetaEmissionAtTheStaticUVsWhenTheVertexControlAsks)
{
    using namespace StandardShaderGLES;
    Material& material = MakeMaterial(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // Same scale-offsets as in the albedo test with both controls swapped, so the static scale of
    // (1, 0.5) now applies and the quad fills rows 0 to 3.
    BeginMeta(Vector4f(1, 0, 0, 0), Vector4f(0, 1, 0, 0), Vector4f(1, 0.5f, 0, 0), Vector4f(0.5f, 1, 0, 0));
    ASSERT_FALSE(HasFatalFailure());
    DrawQuad(material, kMetaPass);
    // Blue is expected at the full 255: the 0.97 ceiling set by BeginMeta does not hold emission
    // down.
    const uint8_t emission[4] = {Byte(GammaToLinearSpace(0.5f)), Byte(GammaToLinearSpace(0.25f)), 255, 255};
    ExpectPixels(ReadBackRGBA(kSize, kSize), Expected([](int, int y) { return y < kSize / 2; }, emission), kSize, "emission", 1);
}

TEST_F(StandardShaderGLESTests, MetaWithBothControlsOffWritesNothingButZero)
{
    using namespace StandardShaderGLES;
    // Albedo and emission are both white, and both scales are 1, so output from either would show
    // across the whole target.
    Material& material = MakeMaterial(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    BeginMeta(Vector4f(0, 1, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0));
    ASSERT_FALSE(HasFatalFailure());
    DrawQuad(material, kMetaPass);
    // Alpha is expected to be zero too, unlike the 255 of the other meta outputs, and with no
    // tolerance.
    const uint8_t none[4] = {0, 0, 0, 0};
    ExpectPixels(ReadBackRGBA(kSize, kSize), Expected([](int, int) { return true; }, none), kSize, "no output", 0);
}

// Linear irradiance (0.3, 0.6, 1.2) through each encoding and its decode values, to gamma by
// the power 1 / 2.2, on an albedo of 0.5; no main light. "Lit/Diffuse"'s base pass has the same
// variant.
TEST_F(StandardShaderGLESTests, RealtimeLightmapDecodesRGB9E5AndRGBMByItsDecodeValues)
{
    // Written under a file name of its own, apart from the "standard.assets" that SetUp wrote to
    // the same scratch place.
    Shader* litDiffuse = WriteAndLoadShader(DescribeLitDiffuseShader(), m_Scratch, m_Manager, "lit.assets");
    ASSERT_NE(nullptr, litDiffuse);
    m_Objects.push_back(litDiffuse);
    litDiffuse->EnsureBuilt();
    ASSERT_TRUE(litDiffuse->IsSupported());
    using namespace StandardShaderGLES;
    struct Case
    {
        const char* what;
        uint32_t format;
        TexelWriter writer;
        // What a decoded texel is multiplied by: 1 for RGB9E5, which holds the irradiance itself,
        // and 5 for RGBM, matching the range WriteRGBM encoded with.
        float range;
        // RGBM gets one step more, as its multiplier and colours have each been rounded to 8 bits.
        float tolerance;
    };
    const Case cases[] = {
        {"RGB9E5", kFormatRGB9E5_UFloat, &WriteRGB9E5, 1.0f, 1},
        {"RGBM", kFormatRGBA8_UNorm, &WriteRGBM, 5.0f, 2},
    };
    ShaderPassContext& context = GetDefaultPassContext();
    // Enabled before any pass is set, so that DrawQuad's SetPassWithShader picks the realtime
    // lightmap variant.
    context.m_Keywords.Enable(GetShaderGlobalKeywordMap()->Find("DYNAMICLIGHTMAP_ON"));
    for (const Case& c : cases)
        for (Shader* shader : {m_Standard, litDiffuse})
        {
            SCOPED_TRACE(c.what);
            // Names the shader as well as the encoding in a failure, since the same assertions run
            // for all four combinations.
            SCOPED_TRACE(shader->GetShaderName());
            Texture2D* lightmap = CreateFilledTexture(c.what, 1, 1, c.format, c.writer, false);
            ASSERT_NE(nullptr, lightmap);
            m_Objects.push_back(lightmap);
            Material& material = MakeMaterial(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), ColorRGBAf(0, 0, 0, 1), shader);
            // Black light on the material takes the direct light out, leaving the lightmap as the
            // source of the expected colour.
            material.SetColor(GetPropertyId("_LightColor0"), ColorRGBAf(0, 0, 0, 0));
            // The first vector is for static lightmaps, the second for realtime ones: the range,
            // then the exponent that takes linear to gamma.
            SetLightmapDecodeValues(Vector4f(1, 1, 0, 0), Vector4f(c.range, 1.0f / 2.2f, 0, 0), context);
            // Starts at -1 so that a name which is not found fails the assertion below instead of
            // binding to slot 0.
            int slot = -1;
            FindBuiltinTextureParam("trelm_DynamicLightmap", &slot);
            ASSERT_GE(slot, 0);
            BeginTarget(kSize, kSize);
            ASSERT_FALSE(HasFatalFailure());
            GetGfxDevice().SetBuiltinTexture(slot, int32_t(lightmap->GetTextureID()), 2);
            GetGfxDevice().SetBuiltinVector(BuiltinVectorParamIndex("trelm_DynamicLightmapST"), Vector4f(1, 1, 0, 0));
            DrawQuad(material, 0);
            const float irradiance[3] = {0.3f, 0.6f, 1.2f};
            uint8_t lit[4] = {0, 0, 0, 255};
            // Red is 0.3 to the power 1 / 2.2, about 0.58, halved by the albedo to 0.29, byte 74.
            // Blue decodes to about 1.09 and must not be clamped before the albedo is applied: it
            // is expected at about 139, where clamping first would give 128.
            for (int k = 0; k < 3; ++k)
                lit[k] = Byte(0.5f * std::pow(irradiance[k], 1.0f / 2.2f));
            ExpectPixels(ReadBackRGBA(kSize, kSize), Expected([](int, int) { return true; }, lit), kSize, "realtime-lit", int(c.tolerance));
        }
}
