// A hand-written input file replayed headless through the touch records and the platform calls
// to a behaviour that reads the frame's touches through the script API. Runs in the script API's
// test program (RuntimeExportTests), whose set-up it needs.

#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "PlatformDependent/iPhonePlayer/TestSupport/TouchProbeTestSupport.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Scripts/Engine/Core/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrelmEngine::Input;

namespace
{
    // A behaviour that reads this frame's touches through the script API when pinged.
    class TapReplayTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            ExportTest::Fixture::SetUp();
            // The script API reads the touch records through the platform calls, as at launch.
            InstallIPhonePlatformHooks();
            m_Input = CreateObjectFromCode<InputManager>();
            SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        }

        void TearDown() override
        {
            TouchProbe::SetTickHook(nullptr);
            IPhoneResetInput();
            SetManagerBySlot(ManagerContext::kInputManager, nullptr);
            Object::DestroyObject(m_Input);
            SetPlatformHooks(PlatformHooks{});
            ExportTest::Fixture::TearDown();
        }

        InputManager* m_Input = nullptr;
    };
}

TEST_F(TapReplayTests, AHandWrittenTapReachesABehaviourAsBeganThenEnded)
{
    GameObject& finger = NewGameObject("Finger");
    AddReceiver(finger);
    std::vector<std::string> seen;
    ExportTest::Receiver::s_OnPing = [&seen](ExportTest::Receiver&) {
        std::string frame;
        Tarnix::ArrayOf<TrelmEngine::Touch>* touches = Input::GetTouches();
        for (TrelmEngine::Touch& touch : *touches)
            frame += std::to_string(touch.GetTouchId()) + ":" + std::to_string(int(touch.GetStage())) + "@" + std::to_string(int(touch.GetPoint().x)) + " ";
        seen.push_back(frame);
    };
    auto sendMessage = ExportTest::Resolve<void(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr, int32_t)>(
        "TrelmEngine.GameObject::SendMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
    ScriptingObjectPtr target = WrapperOf(&finger);
    TouchProbe::SetTickHook([&](int) { sendMessage(target, Tarnix::String::New("OnPing"), Tarnix::String::New("tick"), 0); });

    // Down and up before tick 1 (one frame), a second finger held over ticks 3 and 4.
    const std::string text = "trelm-input 1\n"
                             "screen 375 667 2 0 0 0 0\n"
                             "1 touch 0 0 100 200\n"
                             "1 touch 0 3 100 200\n"
                             "3 touch 7 0 10 20\n"
                             "5 touch 7 3 10 20\n";
    EXPECT_EQ(0, TouchProbe::ReplayHeadless(text));
    EXPECT_EQ(6u, TouchProbe::Frames().size()) << "one frame per tick the file names";
    // Pixels: 2 a point. The tap's slot is free again for the second finger.
    EXPECT_EQ((std::vector<std::string>{ "", "0:0@200 ", "0:3@200 ", "0:0@20 ", "0:2@20 ", "0:3@20 " }), seen);
}
