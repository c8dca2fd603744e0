// The legacy joystick bridge over in-process devices: hand-table and generic mappings, the
// inverted left stick, the combined trigger axis, row-0 keys combined over devices.
#include "Modules/XR/Subsystems/Input/XRInputManager.h"

#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstring>

using XRInputTest::Interface;

namespace
{
    // A real input manager outside the type system (this program's object model registers a
    // stand-in class under the input manager's class ID).
    class DirectInputManager final : public InputManager
    {
    public:
        DirectInputManager() : InputManager(kMemBaseObject) {}
        ~DirectInputManager() override = default;
    };

    constexpr int32_t kAxis1D = kTrelmXRInputFeatureTypeAxis1D;
    constexpr int32_t kAxis2D = kTrelmXRInputFeatureTypeAxis2D;
    constexpr int32_t kBinary = kTrelmXRInputFeatureTypeBinary;

    class XRInputManagerTests : public XRInputTest::InputFixture
    {
    protected:
        void SetUp() override
        {
            InputFixture::SetUp();
            m_InputManager = std::make_unique<DirectInputManager>();
            SetManagerBySlot(ManagerContext::kInputManager, m_InputManager.get());
            m_Input = Create(0);
        }
        void TearDown() override
        {
            XRInputManager::Destroy();
            SetManagerBySlot(ManagerContext::kInputManager, nullptr);
            m_InputManager.reset();
            InputFixture::TearDown();
        }
        int32_t Row(const char* name) { return m_InputManager->FindDeviceName(name, false) + 1; }
        float Axis(const char* name, int32_t column) { return m_InputManager->GetJoystickAxisValue(Row(name), column); }
        bool Key(int32_t row, int32_t button) { return m_InputManager->GetKey(JoystickButtonToKey(row, button)); }

        std::unique_ptr<DirectInputManager> m_InputManager;
        XRInputSubsystem* m_Input = nullptr;
    };
}

TEST_F(XRInputManagerTests, HandTriggersFillTheirOwnAxesAndTheCombinedAxisTwo)
{
    XRInputManager::Get();
    Connect(m_Input, 1, "Left", 2, {{kAxis1D, "Trigger"}, {kAxis2D, "Primary2DAxis"}, {kAxis2D, "DPad"}});
    Connect(m_Input, 2, "Right", 3, {{kAxis1D, "Trigger"}});
    m_Provider.update[1] = [](XRInputDeviceState* state, uint32_t) {
        Interface().SetAxis1DValue(state, 0, 0.25f);
        Interface().SetAxis2DValue(state, 1, 0.3f, 0.4f);
        Interface().SetAxis2DValue(state, 2, 0.6f, 0.7f);
    };
    m_Provider.update[2] = [](XRInputDeviceState* state, uint32_t) { Interface().SetAxis1DValue(state, 0, 0.5f); };
    Update(0);
    EXPECT_EQ(1, Row("Left"));
    EXPECT_EQ(2, Row("Right"));
    EXPECT_EQ(0.25f, Axis("Left", 8));
    EXPECT_EQ(0.5f, Axis("Right", 9));
    EXPECT_EQ(0.25f, Axis("Left", 2)) << "right minus left";
    EXPECT_EQ(0.25f, Axis("Right", 2));
    EXPECT_EQ(0.3f, Axis("Left", 0));
    EXPECT_EQ(-0.4f, Axis("Left", 1)) << "the left stick's second axis is inverted";
    EXPECT_EQ(0.6f, Axis("Left", 5));
    EXPECT_EQ(0.7f, Axis("Left", 6)) << "the pad never is";
    EXPECT_EQ(0.5f, m_InputManager->GetJoystickAxisValue(0, 9)) << "row 0 combines the joysticks";
    EXPECT_EQ(1, m_InputManager->GetDeviceName(0).value) << "connected";
}

TEST_F(XRInputManagerTests, GenericUsagesMapButtonsAndAxesAndADeviceWithoutAnyGetsNoJoystick)
{
    XRInputManager::Get();
    Connect(m_Input, 1, "Generic", 0, {{kBinary, "ButtonId3"}, {kAxis2D, "AxisId28"}, {kAxis2D, "AxisId4"}, {kAxis1D, "ButtonId5"}});
    Connect(m_Input, 2, "Plain", 0, {{kAxis1D, "Trigger"}});
    Update(0);
    ASSERT_EQ(1u, XRInputManager::Get().GetDevices().size());
    const auto& mappings = XRInputManager::Get().GetDevices()[0].mappings;
    ASSERT_EQ(3u, mappings.size()) << "a float feature under a button usage maps nothing";
    EXPECT_EQ(3, mappings[0].index);
    EXPECT_EQ(3, mappings[1].index);
    EXPECT_EQ(4, mappings[1].secondIndex);
    EXPECT_EQ(27, mappings[2].index);
    EXPECT_EQ(-1, mappings[2].secondIndex) << "no axis after the last";
    EXPECT_EQ(-1, m_InputManager->FindDeviceName("Plain", false)) << "no role-less hand usages";

    EXPECT_EQ(0, Interface().DeviceDisconnected(m_Input->GetHandle(), 1));
    Update(0);
    EXPECT_TRUE(XRInputManager::Get().GetDevices().empty());
    EXPECT_EQ(0, m_InputManager->GetDeviceName(0).value) << "disconnected";
}

TEST_F(XRInputManagerTests, ARowZeroButtonStaysDownUntilEveryDeviceReleasesIt)
{
    XRInputManager::Get();
    bool left = false, right = false;
    Connect(m_Input, 1, "Left", 2, {{kBinary, "SecondaryButton"}});  // left button 3
    Connect(m_Input, 2, "Right", 3, {{kBinary, "ButtonId3"}});       // generic button 3
    m_Provider.update[1] = [&](XRInputDeviceState* state, uint32_t) { Interface().SetBinaryValue(state, 0, left); };
    m_Provider.update[2] = [&](XRInputDeviceState* state, uint32_t) { Interface().SetBinaryValue(state, 0, right); };
    struct Step
    {
        bool left, right, rowZero;
    };
    const Step steps[] = {{true, false, true}, {true, true, true}, {false, true, true}, {false, false, false}, {false, false, false}};
    for (const Step& step : steps)
    {
        left = step.left;
        right = step.right;
        Update(0);
        EXPECT_EQ(step.rowZero, Key(0, 3)) << step.left << step.right;
        EXPECT_EQ(step.left, Key(Row("Left"), 3));
        EXPECT_EQ(step.right, Key(Row("Right"), 3));
        m_InputManager->InputEndFrame();
    }
    // A row-0 key is sent only when the combined value changes: a key set elsewhere stays.
    m_InputManager->SetKeyState(JoystickButtonToKey(0, 3), true);
    Update(0);
    EXPECT_TRUE(Key(0, 3));
}

TEST_F(XRInputManagerTests, BeforeRenderUpdatesChangeNothing)
{
    XRInputManager::Get();
    float value = 0.5f;
    Connect(m_Input, 1, "Right", 3, {{kAxis1D, "Trigger"}});
    m_Provider.update[1] = [&](XRInputDeviceState* state, uint32_t) { Interface().SetAxis1DValue(state, 0, value); };
    Update(0);
    value = 0.75f;
    Update(1);
    EXPECT_EQ(0.5f, Axis("Right", 9));
}

