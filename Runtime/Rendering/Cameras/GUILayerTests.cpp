// The GUI layer: the element registry's queued changes, the draw in local-z order over the
// camera's culling mask (an element's draw destroying the next one), the hit test's viewport
// rule, layer 2, the greatest z and the lower ID on ties, and the camera's GUI layer step (over
// a stereo picture too).
#include "Runtime/Rendering/Cameras/GUILayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Cameras/GUIElement.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class GUILayerTests : public RenderTestFixture
    {
    protected:
        GUILayerTests() : m_Jobs(1)
        {
            TestGUIElement::s_Drawn.clear();
            TestGUIElement::s_OnDraw = nullptr;
            TestGUIElement::s_OnRect = nullptr;
        }
        ~GUILayerTests() override
        {
            TestGUIElement::s_Drawn.clear();
            TestGUIElement::s_OnDraw = nullptr;
            TestGUIElement::s_OnRect = nullptr;
        }

        // An element on layer at local z covering rect (pixels).
        TestGUIElement& MakeElement(const Rectf& rect, float z, uint32_t layer = 0)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Element", true, "Transform", "TestGUIElement", nullptr);
            m_MadeIDs.push_back(object.GetInstanceID());
            object.SetLayer(layer);
            object.GetTransformPtr()->SetLocalPosition(Vector3f(0, 0, z));
            TestGUIElement& element = *static_cast<TestGUIElement*>(object.FindComponentByExactType(TestGUIElement::GetTypeStatic()));
            element.rect = rect;
            return element;
        }

        GUILayer& AddLayer(Camera& camera)
        {
            return *static_cast<GUILayer*>(GameObjectUtility::AddComponent(camera.GetGameObject(), GUILayer::GetTypeStatic()));
        }

        void Draw(uint32_t mask) { GUILayer::RenderGUILayer(mask, GetDefaultPassContext(), Rectf(0, 0, 1136, 640)); }

        CullingTestJobQueue m_Jobs;
    };
}

TEST_F(GUILayerTests, ElementsDrawLowestZFirstOnTheCamerasLayersOnceTheirChangesApply)
{
    TestGUIElement& back = MakeElement(Rectf(0, 0, 10, 10), 5.0f);
    TestGUIElement& front = MakeElement(Rectf(0, 0, 10, 10), -1.0f);
    TestGUIElement& hidden = MakeElement(Rectf(0, 0, 10, 10), 0.0f, 3);
    TestGUIElement& ignored = MakeElement(Rectf(0, 0, 10, 10), 9.0f, 2);
    Draw(~(1u << 3));
    EXPECT_EQ((std::vector<int32_t>{ front.GetInstanceID(), back.GetInstanceID(), ignored.GetInstanceID() }), TestGUIElement::s_Drawn);

    // Disabled: out at the next draw; on again: back in.
    TestGUIElement::s_Drawn.clear();
    back.SetEnabled(false);
    hidden.SetEnabled(false);
    hidden.SetEnabled(true);
    Draw(~0u);
    EXPECT_EQ((std::vector<int32_t>{ front.GetInstanceID(), hidden.GetInstanceID(), ignored.GetInstanceID() }), TestGUIElement::s_Drawn);

    // The first draw destroys the one after it: that one is not drawn.
    TestGUIElement::s_Drawn.clear();
    const int32_t hiddenObject = hidden.GetGameObject().GetInstanceID();
    TestGUIElement::s_OnDraw = [&](TestGUIElement& drawn) {
        if (&drawn == &front)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(hiddenObject));
    };
    Draw(~0u);
    EXPECT_EQ((std::vector<int32_t>{ front.GetInstanceID(), ignored.GetInstanceID() }), TestGUIElement::s_Drawn);
}

TEST_F(GUILayerTests, AHitIsTheGreatestZInsideTheViewportAndNeverOnLayerTwo)
{
    Camera& camera = MakeCamera("Camera");
    GUILayer& layer = AddLayer(camera);
    TestGUIElement& low = MakeElement(Rectf(100, 100, 200, 200), 1.0f);
    TestGUIElement& high = MakeElement(Rectf(150, 150, 200, 200), 4.0f);
    TestGUIElement& tieA = MakeElement(Rectf(600, 100, 100, 100), 2.0f);
    TestGUIElement& tieB = MakeElement(Rectf(600, 100, 100, 100), 2.0f);
    // Equal z: the lower instance ID (made later: run-time IDs count down).
    TestGUIElement& tieFirst = tieA.GetInstanceID() < tieB.GetInstanceID() ? tieA : tieB;
    MakeElement(Rectf(900, 100, 100, 100), 8.0f, 2);
    struct Case
    {
        Vector2f position;
        GUIElement* expected;
    } cases[] = {
        { Vector2f(120, 120), &low },
        { Vector2f(200, 200), &high },
        // The far edges are outside.
        { Vector2f(300, 120), nullptr },
        { Vector2f(650, 150), &tieFirst },
        { Vector2f(950, 150), nullptr },
        // Viewport x exactly 1, and outside below.
        { Vector2f(1136, 150), nullptr },
        { Vector2f(120, -1), nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position.x * 1000 + c.position.y);
        EXPECT_EQ(c.expected, layer.HitTest(c.position));
    }
    // Layers the camera does not render are not hit.
    camera.SetCullingMask(~1u);
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(120, 120)));
    camera.SetCullingMask(~0u);

    // A rect query destroying another element under the point: the survivor answers; one
    // destroying its own element is not answered.
    const int32_t lowObject = low.GetGameObject().GetInstanceID();
    TestGUIElement::s_OnRect = [&](TestGUIElement& asked) {
        if (&asked == &high)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(lowObject));
    };
    EXPECT_EQ(&high, layer.HitTest(Vector2f(200, 200)));
    EXPECT_EQ(nullptr, Object::IDToPointer(lowObject));
    const int32_t highObject = high.GetGameObject().GetInstanceID();
    TestGUIElement::s_OnRect = [&](TestGUIElement& asked) {
        if (&asked == &high)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(highObject));
    };
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(200, 200)));
}

TEST_F(GUILayerTests, TheCameraDrawsItsGUILayerAfterEverythingElseWhileTheLayerIsEnabled)
{
    Camera& camera = MakeCamera("Camera");
    TestGUIElement& element = MakeElement(Rectf(0, 0, 10, 10), 0.0f);
    auto render = [&](uint32_t flags) {
        TestGUIElement::s_Drawn.clear();
        CullResults results;
        camera.Cull(results);
        camera.Render(results, GetDefaultPassContext(), nullptr, flags, GetDefaultPerformRenderFunction(), nullptr, nullptr);
        return TestGUIElement::s_Drawn.size();
    };
    EXPECT_EQ(0u, render(kRenderFlagSetupRenderTarget));
    GUILayer& layer = AddLayer(camera);
    EXPECT_EQ(1u, render(kRenderFlagSetupRenderTarget));
    EXPECT_EQ(1136.0f, element.lastViewport.width);
    EXPECT_EQ(640.0f, element.lastViewport.height);
    // No GUI under flag 0x40, nor from a disabled layer.
    EXPECT_EQ(0u, render(kRenderFlagSetupRenderTarget | kRenderFlagNoScriptMessages));
    layer.SetEnabled(false);
    EXPECT_EQ(0u, render(kRenderFlagSetupRenderTarget));

    // An element destroying the camera from its draw ends the render there.
    layer.SetEnabled(true);
    const int32_t cameraObject = camera.GetGameObject().GetInstanceID();
    TestGUIElement::s_OnDraw = [&](TestGUIElement&) { GameObjectUtility::DestroyObjectFully(Object::IDToPointer(cameraObject)); };
    EXPECT_EQ(1u, render(kRenderFlagSetupRenderTarget));
    EXPECT_EQ(nullptr, Object::IDToPointer(cameraObject));
}

TEST_F(GUILayerTests, OverAStereoPictureTheElementsDrawInEyeZerosViewportWithMatricesForBothEyes)
{
    Camera& camera = MakeCamera("Camera");
    AddLayer(camera);
    TestGUIElement& element = MakeElement(Rectf(0, 0, 10, 10), 0.0f);
    StereoSupport& stereo = m_Device.GetStereoSupport();
    stereo.SetEyeRect(0, RectInt{ 8, 4, 300, 200 }, 1);
    auto translation = [](float x) {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 3) = x;
        return m;
    };
    bool bothEyesWhileDrawn = false;
    TestGUIElement::s_OnDraw = [&](TestGUIElement&) {
        bothEyesWhileDrawn = stereo.GetBothEyesView();
        m_Device.SetStereoMatrix(StereoSupport::kBothEyes, 1, translation(5.0f));
    };
    CullResults results;
    camera.Cull(results);
    camera.Render(results, GetDefaultPassContext(), nullptr, kRenderFlagSetupRenderTarget | kRenderFlagSinglePassStereo, GetDefaultPerformRenderFunction(),
                  nullptr, nullptr);
    ASSERT_EQ(1u, TestGUIElement::s_Drawn.size());
    EXPECT_TRUE(bothEyesWhileDrawn);
    EXPECT_FALSE(stereo.GetBothEyesView());
    EXPECT_EQ(8.0f, element.lastViewport.x);
    EXPECT_EQ(4.0f, element.lastViewport.y);
    EXPECT_EQ(300.0f, element.lastViewport.width);
    EXPECT_EQ(200.0f, element.lastViewport.height);
    // The view set for no particular eye became each eye's; without the flag it is eye 0's alone.
    EXPECT_EQ(5.0f, m_Device.GetStereoMatrix(0, 1).Get(0, 3));
    EXPECT_EQ(5.0f, m_Device.GetStereoMatrix(1, 1).Get(0, 3));
    m_Device.SetStereoMatrix(StereoSupport::kBothEyes, 1, translation(7.0f));
    EXPECT_EQ(7.0f, m_Device.GetStereoMatrix(0, 1).Get(0, 3));
    EXPECT_EQ(5.0f, m_Device.GetStereoMatrix(1, 1).Get(0, 3));
}
