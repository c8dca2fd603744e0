// The milestone scene (MilestoneScene.h), written by its writer into a data folder's "level0",
// loaded through the persistent manager and rendered by the render manager on the OpenGL ES
// device (the host's driver) into a 160 x 80 back buffer of the test's own, as the player's
// render step does, for three frames; before each frame the behaviour manager runs the mesh
// rewriter's Update.
//
// The probes are computed from the scene: opaque pixels are their colour exactly, blended pixels
// within 1 of (src * a + dst * (255 - a)) / 255 (the driver's rounding of the blend). Frame 3
// also equals the reference image under TestData pixel for pixel (llvmpipe renders
// deterministically; another driver may round blends differently by 1), and the probes run on
// the reference too, so a wrong reference cannot pass. The images go to the test's temporary
// folder; a new reference is made from there, checked by eye and by the probes.
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/MilestoneScene/MilestoneMeshRewriter.h"
#include "Tools/MilestoneScene/MilestoneScene.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace MilestoneScene;

namespace
{
    ColorRGBA32 Blend(const ColorRGBA32& src, const ColorRGBA32& dst)
    {
        auto channel = [&](uint8_t s, uint8_t d) { return uint8_t((s * src.a + d * (255 - src.a) + 127) / 255); };
        return ColorRGBA32(channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), channel(src.a, dst.a));
    }

    ColorRGBA32 Tinted(const ColorRGBA32& color)
    {
        auto channel = [](uint8_t c, uint8_t t) { return uint8_t((c * t + 127) / 255); };
        return ColorRGBA32(channel(color.r, kTint.r), channel(color.g, kTint.g), channel(color.b, kTint.b), channel(color.a, kTint.a));
    }

    struct Probe
    {
        const char* what;
        int x, y;
        ColorRGBA32 color;
        int tolerance; // per channel: 1 for blends, 2 for fog
    };

    // The probes of frame (1..3), each in the middle of a region of one expected colour.
    std::vector<Probe> Probes(int frame)
    {
        const ColorRGBA32& green = kQuads[0].color;
        const ColorRGBA32& red = kQuads[1].color;
        const ColorRGBA32& blue = kQuads[2].color;
        const ColorRGBA32& yellow = kQuads[3].color;
        const ColorRGBA32& teal = kQuads[4].color;
        const ColorRGBA32& cyan = kQuads[5].color;
        const ColorRGBA32& magenta = kQuads[6].color;
        const int frameX0 = PixelX(kFrameX - 1.0f);
        std::vector<Probe> probes = {
            { "background", 4, 4, kBackground, false },
            { "green alone", PixelX(-8), PixelY(1.5f), green, false },
            { "red over green (sort key before distance)", PixelX(-6), PixelY(3), red, false },
            { "blue over the background", PixelX(-8), PixelY(-3.5f), Blend(blue, kBackground), true },
            { "yellow over blue (farther first)", PixelX(-6), PixelY(-2), Blend(yellow, Blend(blue, kBackground)), true },
            { "yellow alone", PixelX(-4), PixelY(-0.5f), Blend(yellow, kBackground), true },
            { "opaque sprite cell over teal", PixelX(4), PixelY(-2), kSpriteOpaque, false },
            { "half-transparent cell over teal", PixelX(5.5f), PixelY(-2), Blend(kSpriteHalf, teal), true },
            { "half-transparent cell over the background", PixelX(6.5f), PixelY(-2), Blend(kSpriteHalf, kBackground), true },
            { "teal alone", PixelX(2.5f), PixelY(-2), teal, false },
            // Flipped: the right border's colour on the left, each border 2 pixels wide, the
            // middle stretched over the 12 between.
            { "sliced: flipped right border at the left edge", frameX0, 1, Tinted(kFrameRight), true },
            { "sliced: its second pixel", frameX0 + 1, 6, Tinted(kFrameRight), true },
            { "sliced: the stretched middle after 2 pixels", frameX0 + 2, 4, Tinted(kFrameMiddle), true },
            { "sliced: the middle's centre", frameX0 + 8, 4, Tinted(kFrameMiddle), true },
            { "sliced: the middle before the last 2 pixels", frameX0 + 13, 4, Tinted(kFrameMiddle), true },
            { "sliced: flipped left border at the right edge", frameX0 + 14, 4, Tinted(kFrameLeft), true },
            { "sliced: its last pixel", frameX0 + 15, 7, Tinted(kFrameLeft), true },
            { "past the sliced sprite", frameX0 + 17, 4, kBackground, false },
            { "above the sliced sprite", frameX0 + 8, 9, kBackground, false },
            { "A's cyan kept in B's viewport", PixelX(2), PixelY(3), cyan, false },
            // B: 4 pixels per unit over [80, 160) x [40, 80).
            { "B's magenta", 120, 60, magenta, false },
            { "A's cyan around B's magenta", 108, 60, cyan, false },
            { "B's viewport without objects keeps A's background", 156, 76, kBackground, false },
            { "magenta is not A's", PixelX(0), PixelY(0), kBackground, false },
        };
        // The grab quad: what camera A drew under it before the transparent queue, inverted.
        probes.push_back({ "grab: green under it inverted", PixelX(-5.25f), PixelY(1.5f), Inverted(green), 0 });
        probes.push_back({ "grab: red under it inverted", PixelX(-4.5f), PixelY(2.5f), Inverted(red), 0 });
        probes.push_back({ "grab: the background under it inverted", PixelX(-4.5f), PixelY(1.25f), Inverted(kBackground), 0 });
        probes.push_back({ "grab: red above the quad kept", PixelX(-4.5f), PixelY(3.5f), red, 0 });
        probes.push_back({ "grab: the background right of the quad kept", PixelX(-3), PixelY(1.25f), kBackground, 0 });
        const float x1 = kDynamicX[frame - 1][1];
        probes.push_back({ "rewritten mesh inside", PixelX(-0.5f), PixelY(-4), kDynamicColor, false });
        probes.push_back({ "rewritten mesh at this frame's edge", PixelX(x1) - 2, PixelY(-4), kDynamicColor, false });
        probes.push_back({ "past this frame's rewritten mesh", PixelX(x1) + 2, PixelY(-4), kBackground, false });
        return probes;
    }

    // Each probe against pixels (RGBA rows bottom first); the failures' count.
    int CheckProbes(const std::vector<uint8_t>& pixels, const std::vector<Probe>& probes, int frame, const char* source)
    {
        int wrong = 0;
        for (const Probe& probe : probes)
        {
            const uint8_t* got = &pixels[size_t((probe.y * kWidth + probe.x) * 4)];
            const uint8_t want[4] = { probe.color.r, probe.color.g, probe.color.b, probe.color.a };
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(got[c]) - int(want[c])) > probe.tolerance)
                {
                    ++wrong;
                    ADD_FAILURE() << source << " frame " << frame << ": " << probe.what << " at " << probe.x << ", " << probe.y << " channel " << c << ": "
                                  << int(got[c]) << " (want " << int(want[c]) << ")";
                }
        }
        return wrong;
    }

    // The fog variant's probes: each opaque quad fogged by its eye depth (the camera at z -10),
    // lerp(fog, colour, (end - depth) / (end - start)) clamped; the rest as without fog.
    std::vector<Probe> FogProbes()
    {
        auto fogged = [](const ColorRGBA32& color, float z) {
            const float depth = z - kCameraZ;
            const float t = std::min(std::max((kFogEnd - depth) / (kFogEnd - kFogStart), 0.0f), 1.0f);
            auto channel = [t](uint8_t c, uint8_t f) { return uint8_t(std::lround(f + (float(c) - float(f)) * t)); };
            return ColorRGBA32(channel(color.r, kFogColor.r), channel(color.g, kFogColor.g), channel(color.b, kFogColor.b), color.a);
        };
        const QuadSpec& green = kQuads[0];
        const QuadSpec& red = kQuads[1];
        const QuadSpec& cyan = kQuads[5];
        return {
            { "background, not fogged", 4, 4, kBackground, 0 },
            { "green at depth 15: the fog colour", PixelX(-8), PixelY(1.5f), fogged(green.color, green.z), 2 },
            { "red at depth 10: half way", PixelX(-6), PixelY(3), fogged(red.color, red.z), 2 },
            { "cyan moved to depth 12", PixelX(2), PixelY(3), fogged(cyan.color, kFogCyanZ), 2 },
            { "teal, transparent: not fogged", PixelX(2.5f), PixelY(-2), kQuads[4].color, 0 },
            { "grab: fogged green under it inverted", PixelX(-5.25f), PixelY(1.5f), Inverted(fogged(green.color, green.z)), 2 },
            { "grab: fogged red under it inverted", PixelX(-4.5f), PixelY(2.5f), Inverted(fogged(red.color, red.z)), 2 },
            { "grab: the background under it inverted", PixelX(-4.5f), PixelY(1.25f), Inverted(kBackground), 0 },
        };
    }

    class MilestoneSceneGLESTests : public SceneGLESTestFixture
    {
    protected:
        // The scene's writer makes its objects, the data folder writer stores them; both are
        // gone before the load, so only the loaded scene renders.
        void WriteScene(bool fog = false)
        {
            DataFolderWriter writer(m_Scratch.Path().c_str());
            MilestoneSceneWriter scene;
            MilestoneSceneWriter::Options options;
            options.fog = fog;
            std::string error;
            ASSERT_TRUE(scene.AddTo(writer, "level0", error, options)) << error;
            ASSERT_TRUE(writer.Write());
        }
        // The loaded scene's render settings in their slot, applied as a scene becoming active
        // applies them.
        RenderSettings* ApplyLoadedSettings()
        {
            RenderSettings* settings = nullptr;
            for (int32_t id : m_Loaded)
                if (RenderSettings* candidate = dynamic_cast<RenderSettings*>(Object::IDToPointer(id)))
                    settings = candidate;
            if (settings == nullptr)
                return nullptr;
            SetManagerBySlot(ManagerContext::kRenderSettings, settings);
            settings->ApplyRenderSettings();
            return settings;
        }
        // Frame 3 against the reviewed reference of that name, whose own probes must pass too.
        void ExpectReference(const std::vector<uint8_t>& pixels, const char* name, const std::vector<Probe>& probes)
        {
            const std::string reference = std::string(TRELM_MILESTONE_SCENE_TEST_DATA) + "/" + name;
            int width = 0, height = 0;
            const std::vector<uint8_t> expected = ReadPNGRows(reference.c_str(), width, height);
            ASSERT_FALSE(expected.empty()) << reference;
            ASSERT_EQ(kWidth, width);
            ASSERT_EQ(kHeight, height);
            EXPECT_EQ(0, CheckProbes(expected, probes, kRewrittenFrames, "reference")) << "a wrong reference cannot pass";
            int different = 0;
            for (size_t i = 0; i < pixels.size(); i += 4)
                if (std::memcmp(&pixels[i], &expected[i], 4) != 0 && different++ < 5)
                    ADD_FAILURE() << "pixel " << (i / 4) % kWidth << ", " << (i / 4) / kWidth << " differs from the reference";
            EXPECT_EQ(0, different);
        }
    };
}

TEST_F(MilestoneSceneGLESTests, TheWrittenSceneRendersItsProbesAndTheReferenceImage)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    Mesh* dynamicMesh = Find<Mesh>(kDynamicName);
    ASSERT_NE(nullptr, dynamicMesh);
    GameObject* dynamicObject = Find<GameObject>(kDynamicName);
    ASSERT_NE(nullptr, dynamicObject);
    const MilestoneMeshRewriter* rewriter = static_cast<const MilestoneMeshRewriter*>(dynamicObject->FindComponentByExactType(MilestoneMeshRewriter::GetTypeStatic()));
    ASSERT_NE(nullptr, rewriter);
    ASSERT_EQ(2u, GetRenderManager().GetOnscreenCameras().size());
    for (const char* name : { "cells", "frame" })
    {
        Sprite* sprite = Find<Sprite>(name);
        ASSERT_NE(nullptr, sprite) << name;
        ASSERT_NE(nullptr, sprite->GetTexture()) << name;
        EXPECT_TRUE(sprite->GetTexture()->IsUploaded()) << name;
    }

    std::vector<uint8_t> pixels;
    const GfxBuffer* vertexBuffer = nullptr;
    for (int frame = 1; frame <= kRewrittenFrames; ++frame)
    {
        m_Device->ResetFrameStats();
        pixels = RenderFrame("MilestoneScene-frame" + std::to_string(frame));
        EXPECT_EQ(1, int(m_Device->GetFrameStats().screenGrabs)) << "frame " << frame << ": camera A grabs once, B has no grab pass";
        EXPECT_EQ(frame, rewriter->GetUpdateCount());
        EXPECT_TRUE(dynamicMesh->IsDynamic());
        CheckProbes(pixels, Probes(frame), frame, "render");
        const GfxBuffer* buffer = dynamicMesh->GetUploadedBuffers().streams[0].buffer;
        ASSERT_NE(nullptr, buffer);
        if (frame == 1)
            vertexBuffer = buffer;
        else
            EXPECT_EQ(vertexBuffer, buffer) << "frame " << frame << ": the rewritten mesh's buffer is rewritten, never made again";
    }

    ExpectReference(pixels, "MilestoneScene-frame3.png", Probes(kRewrittenFrames));
}

// The fog variant: the scene's render settings carry linear fog from 5 to 15, the opaque quads'
// fog shader mixes each towards the fog colour by its eye depth, the rest draws as without fog.
TEST_F(MilestoneSceneGLESTests, TheFogVariantFogsEachOpaqueQuadByItsDepth)
{
    WriteScene(true);
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    RenderSettings* settings = ApplyLoadedSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(settings->GetUseFog());
    std::vector<uint8_t> pixels;
    for (int frame = 1; frame <= kRewrittenFrames; ++frame)
    {
        pixels = RenderFrame("MilestoneScene-fog-frame" + std::to_string(frame));
        CheckProbes(pixels, FogProbes(), frame, "render");
    }
    ExpectReference(pixels, "MilestoneScene-fog-frame3.png", FogProbes());
}

// The scene's variant collection, loaded with it and warmed up on the device before any frame:
// each listed variant's pass gets its program then (the grab pass has none), so the frames make
// no program and draw as they do unwarmed. A second warm-up makes nothing, nor does a forced one
// (its draws find the programs made).
TEST_F(MilestoneSceneGLESTests, WarmingTheScenesVariantsMakesTheirProgramsBeforeTheFirstFrame)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    ShaderVariantCollection* collection = Find<ShaderVariantCollection>(kVariantCollectionName);
    ASSERT_NE(nullptr, collection);
    ASSERT_EQ(4u, collection->GetShaders().size());
    EXPECT_FALSE(collection->IsWarmedUp());
    const int loaded = m_Device->programsMade;

    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    // The five listed variants (the vertex colour shader's plain and instanced ones, the blended
    // one's, the sprites' and the grab inverse's drawing pass), each a vertex and a fragment
    // program.
    const int warmed = m_Device->programsMade;
    EXPECT_EQ(loaded + 2 * 5, warmed);
    collection->WarmUp();
    collection->WarmUp(true);
    EXPECT_EQ(warmed, m_Device->programsMade);

    for (int frame = 1; frame <= kRewrittenFrames; ++frame)
    {
        const std::vector<uint8_t> pixels = RenderFrame("MilestoneScene-warmed-frame" + std::to_string(frame));
        CheckProbes(pixels, Probes(frame), frame, "render");
    }
    EXPECT_EQ(warmed, m_Device->programsMade) << "the frames found every program made";
}

// A camera over no renderers leaves every pixel its background colour and opens the "Clear"
// event; with clear flags 4 (no clear) a later frame of another background colour keeps the
// earlier pixels and opens none.
TEST_F(MilestoneSceneGLESTests, ACameraWithoutRenderersClearsToItsBackgroundAndFlagsFourKeepTheFrame)
{
    GameObject& object = GameObjectUtility::CreateGameObject(kCameraAName, true, "Transform", "Camera", nullptr);
    object.GetTransformPtr()->SetPosition(Vector3f(0, 0, kCameraZ));
    Camera& camera = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kCameraSize);
    struct Case
    {
        int clearFlags;
        ColorRGBAf background;
        int clearEvents;
    };
    const Case cases[] = { { 2, ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f), 1 }, { 4, ColorRGBAf(1, 0, 0, 1), 0 } };
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.clearFlags);
        camera.SetBackgroundColor(c.background);
        m_Device->events.clear();
        const std::vector<uint8_t> pixels = RenderFrame("MilestoneScene-clear-flags-" + std::to_string(c.clearFlags));
        EXPECT_EQ(c.clearEvents, m_Device->Count("Clear")) << "clear flags " << c.clearFlags;
        EXPECT_EQ(1, m_Device->Count("Drawing")) << "clear flags " << c.clearFlags;
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if ((pixels[i] != kBackground.r || pixels[i + 1] != kBackground.g || pixels[i + 2] != kBackground.b || pixels[i + 3] != 255) && wrong++ < 3)
                ADD_FAILURE() << "clear flags " << c.clearFlags << ": pixel " << (i / 4) % kWidth << ", " << (i / 4) / kWidth << " is " << int(pixels[i]) << ", "
                              << int(pixels[i + 1]) << ", " << int(pixels[i + 2]) << ", " << int(pixels[i + 3]);
        EXPECT_EQ(0, wrong) << "clear flags " << c.clearFlags;
    }
    GameObjectUtility::DestroyObjectFully(&object);
}

// One-frame mesh renderers of the scene's quads, each drawn half size with the quad's own
// material, beside the scene: one in the scene-wide list (both cameras draw it), one in camera
// B's own list (B alone draws it), both on a layer no scene object uses that both cameras are
// given. Added before a frame's cull they draw the quad's colour over their rectangles in each
// camera's pixels; B's list is empty once B rendered, and after the early-frame clear the next
// frame shows the pixels of the frame before them.
TEST_F(MilestoneSceneGLESTests, OneFrameMeshRenderersDrawInTheirCamerasUntilTheEarlyFrameClear)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    LoadScene();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int kSpareLayer = 9;
    Camera* cameras[2] = {};
    const char* cameraNames[2] = { kCameraAName, kCameraBName };
    for (int i = 0; i < 2; ++i)
    {
        GameObject* object = Find<GameObject>(cameraNames[i]);
        ASSERT_NE(nullptr, object) << cameraNames[i];
        cameras[i] = static_cast<Camera*>(object->FindComponentByExactType(Camera::GetTypeStatic()));
        ASSERT_NE(nullptr, cameras[i]);
        cameras[i]->SetCullingMask(cameras[i]->GetCullingMask() | (1u << kSpareLayer));
    }

    // A quad of the scene scaled by half with its lower left corner at (x0, y0), in the quad's
    // material; its rectangle's centre in camera A's pixels (8 per unit from the lower left)
    // and in camera B's (4 per unit from B's centre at 120, 60).
    struct Placed
    {
        const QuadSpec* quad;
        float x0, y0;
        MeshIntermediateRenderer* Make()
        {
            Matrix4x4f matrix;
            matrix.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
            matrix.Get(0, 3) = x0 - 0.5f * quad->x0;
            matrix.Get(1, 3) = y0 - 0.5f * quad->y0;
            return MeshIntermediateRenderer::Create(matrix, meshID, 0, materialID, kSpareLayer);
        }
        float CentreX() const { return x0 + 0.25f * (quad->x1 - quad->x0); }
        float CentreY() const { return y0 + 0.25f * (quad->y1 - quad->y0); }
        int AX() const { return PixelX(CentreX()); }
        int AY() const { return PixelY(CentreY()); }
        int BX() const { return 120 + int(4.0f * CentreX()); }
        int BY() const { return 60 + int(4.0f * CentreY()); }
        int32_t meshID = 0, materialID = 0;
    };
    // Free pixels in both cameras: left of B's viewport and above B's magenta; inside B's
    // viewport right of its magenta (where A, for its own list, would draw over the sprite).
    Placed sceneWide{ &kQuads[0], -2.5f, 1.5f };
    Placed cameraB{ &kQuads[1], 4.0f, -3.0f };
    for (Placed* placed : { &sceneWide, &cameraB })
    {
        Mesh* mesh = Find<Mesh>(placed->quad->name);
        GameObject* object = Find<GameObject>(placed->quad->name);
        ASSERT_NE(nullptr, mesh) << placed->quad->name;
        ASSERT_NE(nullptr, object) << placed->quad->name;
        const MeshRenderer* renderer = static_cast<const MeshRenderer*>(object->FindComponentByExactType(MeshRenderer::GetTypeStatic()));
        ASSERT_NE(nullptr, renderer);
        placed->meshID = mesh->GetInstanceID();
        placed->materialID = renderer->GetMaterialID(0);
    }

    auto at = [](const std::vector<uint8_t>& pixels, int x, int y) {
        const uint8_t* p = &pixels[size_t((y * kWidth + x) * 4)];
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    };
    auto expectColor = [&](const std::vector<uint8_t>& pixels, int x, int y, const ColorRGBA32& want, const char* what) {
        const ColorRGBA32 got = at(pixels, x, y);
        EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
            << what << " at " << x << ", " << y << ": " << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a) << " (want "
            << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
    };
    const int probes[][2] = { { sceneWide.AX(), sceneWide.AY() }, { sceneWide.BX(), sceneWide.BY() }, { cameraB.BX(), cameraB.BY() }, { cameraB.AX(), cameraB.AY() } };

    const std::vector<uint8_t> before = RenderFrame("MilestoneScene-intermediate-before");
    IntermediateRendererManager& manager = IntermediateRendererManager::Get();
    MeshIntermediateRenderer* shared = sceneWide.Make();
    MeshIntermediateRenderer* own = cameraB.Make();
    ASSERT_NE(nullptr, shared);
    ASSERT_NE(nullptr, own);
    ASSERT_TRUE(GetRendererScene().GetIntermediateRenderers().Add(*shared));
    ASSERT_TRUE(manager.GetCameraRenderers(cameras[1]->GetInstanceID()).Add(*own));
    const std::vector<uint8_t> drawn = RenderFrame("MilestoneScene-intermediate-drawn");
    expectColor(drawn, sceneWide.AX(), sceneWide.AY(), sceneWide.quad->color, "the scene-wide renderer in A");
    expectColor(drawn, sceneWide.BX(), sceneWide.BY(), sceneWide.quad->color, "the scene-wide renderer in B");
    expectColor(drawn, cameraB.BX(), cameraB.BY(), cameraB.quad->color, "B's own renderer in B");
    expectColor(drawn, cameraB.AX(), cameraB.AY(), at(before, cameraB.AX(), cameraB.AY()), "B's own renderer is not A's");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(at(before, probes[i][0], probes[i][1]) == at(drawn, probes[i][0], probes[i][1])) << "the frame before showed something else at " << probes[i][0] << ", " << probes[i][1];
    EXPECT_EQ(0u, manager.FindCameraRenderers(cameras[1]->GetInstanceID())->GetCount()) << "emptied once B rendered";
    EXPECT_EQ(1u, GetRendererScene().GetIntermediateRenderers().GetCount());

    // The player's early-frame step.
    GetRendererScene().ClearIntermediateRenderers();
    manager.ClearAll();
    const std::vector<uint8_t> after = RenderFrame("MilestoneScene-intermediate-after");
    for (const auto& probe : probes)
        expectColor(after, probe[0], probe[1], at(before, probe[0], probe[1]), "after the clear");
}
