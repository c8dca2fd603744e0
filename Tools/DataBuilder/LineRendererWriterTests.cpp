// The line and trail renderer writer: settings the renderers would repair are refused with
// nothing added, and written renderers hold their points, lifetime, settings record and
// material as given.
#include "Tools/DataBuilder/LineRendererWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Each row spoils one setting of an otherwise acceptable line, and AddLineRenderer must return
// null with exactly one message that names the renderer, the game object and the reason. A trail
// with no lifetime is then refused in the same way.
TEST(LineRendererWriterTests, SettingsTheRenderersWouldRepairAreRefusedAndNothingIsAdded)
{
    Material& material = *CreateObjectFromCode<Material>();
    struct Row
    {
        void (*change)(LineRendererSettings& settings);
        const char* reason;
    };
    // Several rows sit just past a limit: 9 colour keys against 8, 91 corner vertices against 90,
    // alignment 2 against 1, texture mode 4 against 3. The nine keys are refused by their number,
    // which is checked before their times. The last row changes the points, which AddLineRenderer
    // checks itself after the ribbon.
    const Row rows[] = {
        {[](LineRendererSettings& s) { s.ribbon.widthMultiplier = -1.0f; }, "the width multiplier must be finite and not negative"},
        {[](LineRendererSettings& s) { s.ribbon.widthKeys = {{0.0f, std::nanf("")}}; }, "the width keys must be finite"},
        {[](LineRendererSettings& s) { s.ribbon.colorKeys.resize(9); }, "a gradient holds at most 8 colour keys"},
        {[](LineRendererSettings& s) { s.ribbon.colorKeys = {{1.5f, ColorRGBAf(1, 1, 1, 1)}}; }, "each colour key's time lies in [0, 1]"},
        {[](LineRendererSettings& s) { s.ribbon.cornerVertices = 91; }, "the corner and cap vertices lie in 0..90"},
        {[](LineRendererSettings& s) { s.ribbon.alignment = 2; }, "the alignment is 0 or 1"},
        {[](LineRendererSettings& s) { s.ribbon.textureMode = 4; }, "the texture mode lies in 0..3"},
        {[](LineRendererSettings& s) { s.ribbon.material = nullptr; }, "a ribbon draws with a material"},
        {[](LineRendererSettings& s) { s.positions.push_back(Vector3f(0, INFINITY, 0)); }, "the points must be finite"},
    };
    GameObject& holder = GameObjectUtility::CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    for (const Row& row : rows)
    {
        LineRendererSettings settings;
        // The material is set before the row's change, so the row that removes it can do so and
        // the others are not refused for lacking one.
        settings.ribbon.material = &material;
        row.change(settings);
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddLineRenderer(holder, settings));
        // Stops the test here if nothing was logged, since the next line reads the first message.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The LineRenderer of 'Holder' is not written: ") + row.reason, log.Messages()[0]);
    }
    TrailRendererSettings trail;
    trail.ribbon.material = &material;
    // The lifetime has to be above 0, so 0 itself is the nearest refused value; the point distance
    // keeps its valid default.
    trail.time = 0.0f;
    TestLogCapture log;
    EXPECT_EQ(nullptr, AddTrailRenderer(holder, trail));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(std::string("The TrailRenderer of 'Holder' is not written: the lifetime must be finite and above 0"), log.Messages()[0]);
    // Looked up once after all attempts, which is enough because they share the one game object.
    EXPECT_EQ(nullptr, holder.FindComponentByTypeIndex(LineRenderer::GetTypeStatic()));
    EXPECT_EQ(nullptr, holder.FindComponentByTypeIndex(TrailRenderer::GetTypeStatic()));
    GameObjectUtility::DestroyObjectFully(&holder);
    Object::DestroyObject(&material);
}

// Checks the components in memory as the writer leaves them; no file is written here. The line has
// values for most settings, while the trail keeps the ribbon defaults and so takes the path
// without width or colour keys.
TEST(LineRendererWriterTests, WrittenRenderersHoldTheirSettings)
{
    Material& material = *CreateObjectFromCode<Material>();
    GameObject& lineObject = GameObjectUtility::CreateGameObjectWithComponents("Line", "Transform", nullptr);
    LineRendererSettings settings;
    settings.ribbon.material = &material;
    settings.ribbon.widthMultiplier = 0.5f;
    settings.ribbon.widthKeys = {{0.0f, 1.0f}, {1.0f, 0.25f}};
    settings.ribbon.colorKeys = {{0.0f, ColorRGBAf(1, 0, 0, 1)}, {1.0f, ColorRGBAf(0, 1, 0, 0.5f)}};
    settings.ribbon.cornerVertices = 4;
    settings.ribbon.textureMode = 2;
    settings.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)};
    settings.loop = true;
    settings.useWorldSpace = false;
    LineRenderer* line = AddLineRenderer(lineObject, settings);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(3, line->GetPositionCount());
    // The third point is compared, so the points have kept their order up to the last.
    EXPECT_EQ(Vector3f(1, 1, 0), line->GetPositions().positions[2]);
    EXPECT_TRUE(line->GetLoop());
    EXPECT_FALSE(line->GetUseWorldSpace());
    const LineParameters& parameters = line->GetParameters();
    EXPECT_EQ(0.5f, parameters.widthMultiplier);
    // The end width is the last width key times the multiplier: 0.25 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(0.125f, parameters.GetEndWidth());
    EXPECT_EQ(4, parameters.numCornerVertices);
    EXPECT_EQ(2, parameters.textureMode);
    // The gradient stores key times as 16-bit fractions, so the second key's time of 1.0 is held
    // as 65535.
    EXPECT_EQ(65535, parameters.colorGradient.ctime[1]);
    // The alpha comes from the second colour key's own alpha, which the writer passes on as a
    // separate alpha key.
    EXPECT_FLOAT_EQ(0.5f, parameters.colorGradient.keys[1].a);
    ASSERT_EQ(1, line->GetMaterialCount());
    EXPECT_EQ(material.GetInstanceID(), line->GetMaterial(0).GetInstanceID());

    GameObject& trailObject = GameObjectUtility::CreateGameObjectWithComponents("Trail", "Transform", nullptr);
    TrailRendererSettings trailSettings;
    trailSettings.ribbon.material = &material;
    trailSettings.time = 0.75f;
    trailSettings.minVertexDistance = 0.2f;
    TrailRenderer* trail = AddTrailRenderer(trailObject, trailSettings);
    ASSERT_NE(nullptr, trail);
    // The lifetime and the distance are compared exactly, since they must be held as given,
    // without rounding or clamping.
    EXPECT_EQ(0.75f, trail->GetTime());
    EXPECT_EQ(0.2f, trail->GetMinVertexDistance());
    EXPECT_EQ(material.GetInstanceID(), trail->GetMaterial(0).GetInstanceID());
    // The renderers go with their game objects. The material belongs to the test and is destroyed
    // last, once neither renderer refers to it.
    GameObjectUtility::DestroyObjectFully(&lineObject);
    GameObjectUtility::DestroyObjectFully(&trailObject);
    Object::DestroyObject(&material);
}
