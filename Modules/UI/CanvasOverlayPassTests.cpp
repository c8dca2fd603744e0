// The overlay pass on the null device's call record: the display prepared once before its
// first overlay canvas and not at all without one, sized from its display, and the VR warning
// given once per scene load.
#include "Modules/UI/CanvasOverlayPass.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/RectTransform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Starts switched on; a test clears the public flag to turn VR off without removing the
    // device.
    class FakeVRDevice : public IVRDevice
    {
    public:
        bool IsActive() const override { return enabled; }
        bool enabled = true;
    };

    // Gives each test a recording device and a new global pass context, so the depth test property
    // starts out unset. The canvas manager is not made here and outlives the test, which is why
    // every canvas has to be destroyed in TearDown: one left over would still be listed in the
    // next test.
    class CanvasOverlayPass : public testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            m_Device.SetRecording(true);
            ShaderPassContext::CreateGlobal();
            m_Platform.screenWidth = 640;
            m_Platform.screenHeight = 480;
        }
        void TearDown() override
        {
            // The fake VR device is a local of the test body and is already gone here, so the
            // global pointer to it is cleared before anything else runs.
            SetIVRDevice(nullptr);
            // Objects are found by ID because a test may have destroyed some of them itself. The
            // pass context and the device are removed afterwards, so both still exist while the
            // objects go.
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
        }

        UI::Canvas& MakeOverlay(const char* name, int8_t display)
        {
            GameObject& object = GameObjectUtility::CreateGameObject(name, false, "RectTransform", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
            // Mode and display are stored before Activate, so the canvas is already an overlay on
            // the right display when its object becomes active.
            canvas.SetStoredRenderMode(UI::kScreenSpaceOverlay);
            canvas.SetTargetDisplay(display);
            object.Activate();
            return canvas;
        }

        int Count(const char* prefix) const
        {
            int count = 0;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; each match adds 1.
            for (const std::string& call : m_Device.Calls())
                count += call.rfind(prefix, 0) == 0;
            return count;
        }

        static float GUIZTestMode()
        {
            FastPropertyName name;
            name.Init("trelm_GUIZTestMode");
            const ShaderPropertySheet& sheet = GetDefaultPassContext().m_Properties;
            const int32_t entry = sheet.FindEntry(name.index, kShaderPropFloat);
            // The value -1 means the property was never set, which keeps that case apart from the
            // modes 4 and 8 that the passes write.
            return entry < 0 ? -1.0f : sheet.GetFloat(entry);
        }

        // The manager must already exist, as the pointer is used without a check.
        UI::CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }

        NullGfxDevice m_Device;
        TestPlatformCalls m_Platform;
        std::vector<int32_t> m_Objects;
    };
}

TEST_F(CanvasOverlayPass, ADisplayIsPreparedOnceBeforeItsOverlaysAndNotWithoutThem)
{
    MakeOverlay("First", 0);
    MakeOverlay("Second", 0);
    // Drops whatever making the canvases recorded, so the counts cover the passes alone.
    m_Device.ClearCalls();
    UI::RenderOverlays(Manager(), 1);
    EXPECT_EQ(0, Count("Clear")) << "no overlay canvas on display 1";
    // The property still being unset shows that the preparation was skipped entirely, not just its
    // clear.
    EXPECT_EQ(-1.0f, GUIZTestMode());

    UI::RenderOverlays(Manager(), 0);
    // The space after the 4 is part of the prefix, so a flag value such as 40 would not be
    // counted.
    EXPECT_EQ(1, Count("Clear 4 ")) << "the stencil only, once per display";
    EXPECT_EQ(1, Count("SetViewport"));
    EXPECT_EQ(8.0f, GUIZTestMode()) << "depth test always for overlays";
    int screenParams = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_ScreenParams", &screenParams));
    // Display 0 takes the 640 by 480 screen size from SetUp.
    EXPECT_EQ(Vector4f(640, 480, 1 + 1 / 640.0f, 1 + 1 / 480.0f), m_Device.GetBuiltinState().vectors[screenParams]);
}

TEST_F(CanvasOverlayPass, TheVRWarningIsGivenOnceUntilTheNextSceneLoad)
{
    FakeVRDevice vr;
    SetIVRDevice(&vr);
    MakeOverlay("Hud", 0);
    MakeOverlay("", 0);
    TestLogCapture log;
    // Two canvases in two passes give four chances to warn, and one message is expected. It names
    // Hud, the canvas made first.
    UI::RenderOverlays(Manager(), 0);
    UI::RenderOverlays(Manager(), 0);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("A Canvas named \"Hud\" with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will continue to "
              "incur a rendering cost, but will not be visible while in VR. Is this intentional?",
              log.Messages()[0]);
    EXPECT_EQ(0x402, log.Modes()[0]);
    EXPECT_EQ(935, log.Lines()[0]);

    // Runs the callback registered by CreateCanvasManager, which clears the manager's flag.
    GlobalCallbacks::Get().LevelLoaded().Invoke();
    UI::RenderOverlays(Manager(), 0);
    EXPECT_EQ(2u, log.Count()) << "a scene load re-arms it";
    vr.enabled = false;
    // Clearing the flag again leaves the inactive device as the one reason for silence; otherwise
    // the flag set by the previous pass would hide a missing VR check.
    GlobalCallbacks::Get().LevelLoaded().Invoke();
    UI::RenderOverlays(Manager(), 0);
    EXPECT_EQ(2u, log.Count()) << "nothing while VR is off";
}

// A secondary display below the count uses its own rendering size; display 0 and any index at or
// beyond the count use the screen's, for the pass and for the overlay canvas's rect transform.
TEST_F(CanvasOverlayPass, ADisplaySizesItsPassAndItsCanvasesFromTheDisplayOrTheScreen)
{
    // Display 0 has a size of its own that differs from the screen's, so the second row would fail
    // if the pass read 2048 by 1536 instead of 640 by 480.
    m_Platform.displaySizes = { { 2048, 1536 }, { 1024, 768 } };
    const struct Case
    {
        int displayCount;
        int8_t display;
        int width, height;
    } cases[] = {
        { 2, 1, 1024, 768 },
        { 2, 0, 640, 480 },
        { 1, 1, 640, 480 },
        { 1, 2, 640, 480 },
    };
    for (const Case& row : cases)
    {
        // The count is set before the canvas is made. The test runs no canvas update itself, so
        // the rect size checked below has to come from making or drawing the canvas under this
        // count.
        m_Platform.displayCount = row.displayCount;
        UI::Canvas& canvas = MakeOverlay("Hud", row.display);
        m_Device.ClearCalls();
        UI::RenderOverlays(Manager(), row.display);
        const RectInt viewport = m_Device.GetViewport();
        EXPECT_EQ(row.width, viewport.width) << "display " << int(row.display) << " of " << row.displayCount;
        EXPECT_EQ(row.height, viewport.height) << "display " << int(row.display) << " of " << row.displayCount;
        const UI::RectTransform& rect = *static_cast<UI::RectTransform*>(canvas.GetGameObject().GetTransformPtr());
        EXPECT_EQ(Vector2f(float(row.width), float(row.height)), rect.GetSizeDelta()) << "display " << int(row.display) << " of " << row.displayCount;
        // Rows reuse display 1, so a canvas left from an earlier row would be drawn again in a
        // later one. TearDown skips its ID because the lookup finds nothing.
        GameObjectUtility::DestroyObjectFully(&canvas.GetGameObject());
    }
}
