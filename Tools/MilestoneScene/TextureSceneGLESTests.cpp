// The texture scene (TextureScene.h), written by its writer into a data folder's "level0",
// loaded through the persistent manager and rendered by the render manager on the OpenGL ES
// device at the player's ES 3.0 level (the host's driver) into a 160 x 80 back buffer of the
// test's own, with the engine's generated textures made at the graphics start as the player
// makes them. The probes are computed from the scene: each quad's centre is its element's colour
// exactly (point sampling), the cube-array quad the default 2-D texture its fallback sub-shader
// reads (this level has no cube-map arrays), the generated quads their texels. Frame 3 equals the
// reference image under TestData pixel for pixel, and the probes run on the reference too, so a
// wrong reference cannot pass; the player's capture of the same scene is compared with it by
// the player's run test.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderTextureProperty.h"
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"
#include "Tools/MilestoneScene/TextureScene.h"
#include "Tools/MilestoneScene/TextureSceneWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TextureSceneTesting
{
    using namespace TextureScene;

    struct Probe
    {
        std::string what;
        int x, y;
        ColorRGBA32 color;
    };

    // A generated texture's texel at (x, y) of level 0, by its built-in name.
    const uint8_t* BuiltinTexel(const char* name, int x, int y)
    {
        const ShaderTextureRecord* record = GetBuiltinTexture(GetPropertyId(name), 2);
        Texture2D* texture = record != nullptr ? dynamic_cast<Texture2D*>(Texture::FindTextureByID(TextureID(record->textureID))) : nullptr;
        if (texture == nullptr || texture->GetSharedTextureData() == nullptr)
            return nullptr;
        const SharedTextureData& store = *texture->GetSharedTextureData();
        const int bytes = int(store.GetImageSize() / uint64_t(texture->GetDataWidth() * texture->GetDataHeight()));
        return store.GetData() + size_t((y * texture->GetDataWidth() + x) * bytes);
    }

    ColorRGBA32 Grey(uint8_t v) { return ColorRGBA32(v, v, v, 255); }

    std::vector<Probe> Probes()
    {
        std::vector<Probe> probes = {{"background", 2, 2, kTextureBackground}};
        for (const TextureQuad& quad : kTextureQuads)
        {
            ColorRGBA32 color = quad.element >= 0 ? TextureElementColor(quad.element) : kTextureBackground;
            if (quad.source == kSourceCubes)
                color = Grey(128); // the default 2-D texture
            else if (quad.source == kSourceWhite)
                color = Grey(255);
            else if (quad.source == kSourceGrey)
            {
                const uint8_t* texel = BuiltinTexel("grey", 0, 0);
                color = texel != nullptr ? ColorRGBA32(texel[0], texel[1], texel[2], 255) : kTextureBackground;
            }
            else if (quad.source == kSourceDither)
            {
                const uint8_t* texel = BuiltinTexel("_DitherMaskLOD2D", int(quad.coord.x * 4.0f), int(quad.coord.y * 64.0f));
                color = texel != nullptr ? Grey(texel[0]) : kTextureBackground;
            }
            probes.push_back({quad.name, QuadPixelX(quad), QuadPixelY(quad), color});
        }
        return probes;
    }

    int CheckProbes(const std::vector<uint8_t>& pixels, const std::vector<Probe>& probes, const char* source)
    {
        int wrong = 0;
        for (const Probe& probe : probes)
        {
            const uint8_t* got = &pixels[size_t((probe.y * kWidth + probe.x) * 4)];
            const uint8_t want[4] = {probe.color.r, probe.color.g, probe.color.b, probe.color.a};
            if (std::memcmp(got, want, 4) != 0)
            {
                ++wrong;
                ADD_FAILURE() << source << ": " << probe.what << " at " << probe.x << ", " << probe.y << ": " << int(got[0]) << " " << int(got[1]) << " "
                              << int(got[2]) << " " << int(got[3]) << " (want " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]) << " "
                              << int(want[3]) << ")";
            }
        }
        return wrong;
    }

    class TextureSceneGLESTests : public SceneGLESTestFixture
    {
    protected:
        void SetUp() override
        {
            InstallGeneratedTextureHooks();
            SceneGLESTestFixture::SetUp();
        }
        void TearDown() override
        {
            SceneGLESTestFixture::TearDown();
            RemoveGeneratedTextureHooks();
        }
    };
}

using TextureSceneTesting::TextureSceneGLESTests;

TEST_F(TextureSceneGLESTests, TheWrittenSceneRendersItsProbesAndTheReferenceImage)
{
    using namespace TextureScene;
    ASSERT_FALSE(GetGraphicsCaps().hasCubeArrayTextures);
    ASSERT_TRUE(AreGeneratedTexturesCreated());
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        TextureSceneWriter scene;
        std::string error;
        ASSERT_TRUE(scene.AddTo(writer, "level0", nullptr, error)) << error;
        ASSERT_TRUE(writer.Write());
    }
    LoadScene();
    for (int32_t id : m_Loaded)
        if (RenderSettings* settings = dynamic_cast<RenderSettings*>(Object::IDToPointer(id)))
        {
            SetManagerBySlot(ManagerContext::kRenderSettings, settings);
            settings->ApplyRenderSettings();
        }
    std::vector<uint8_t> pixels;
    for (int frame = 1; frame <= 3; ++frame)
        pixels = RenderFrame("TextureScene-frame" + std::to_string(frame));
    SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);

    const std::vector<TextureSceneTesting::Probe> probes = TextureSceneTesting::Probes();
    // The two dither probes tell a lit texel from an unlit one.
    ASSERT_NE(probes[probes.size() - 2].color.r, probes.back().color.r);
    EXPECT_EQ(0, TextureSceneTesting::CheckProbes(pixels, probes, "frame 3"));

    const std::string reference = std::string(TRELM_MILESTONE_SCENE_TEST_DATA) + "/TextureScene-frame3.png";
    int width = 0, height = 0;
    const std::vector<uint8_t> expected = ReadPNGRows(reference.c_str(), width, height);
    ASSERT_FALSE(expected.empty()) << reference;
    ASSERT_EQ(kWidth, width);
    ASSERT_EQ(kHeight, height);
    EXPECT_EQ(0, TextureSceneTesting::CheckProbes(expected, probes, "reference")) << "a wrong reference cannot pass";
    EXPECT_EQ(expected, pixels) << "frame 3 differs from the reference";
}
