// A hand-written input file replayed headless to a behaviour that opens the on-screen keyboard
// through the script API, and accelerometer lines reaching the frame's acceleration queue. Runs
// in the script API's test program (RuntimeExportTests), whose set-up it needs.

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "PlatformDependent/iPhonePlayer/TestSupport/TouchProbeTestSupport.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Player/Export/TouchScreenKeyboard/TouchScreenKeyboardExport.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrelmEngine::TouchScreenKeyboard;

namespace
{
    class KeyboardReplayTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallIPhonePlatformHooks();
            EndOfFrameCallback::TriggerAll();
        }

        void TearDown() override
        {
            TouchProbe::SetTickHook(nullptr);
            if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
                keyboard->hideUIDelayed();
            IPhoneKeyboardTakeShowRequest();
            IPhoneResetInput();
            ResetMotionSensorState();
            NSRunLoop::mainRunLoop().reset();
            SetPlatformHooks(PlatformHooks{});
        }

        static void Replay(const std::string& text) { EXPECT_EQ(0, TouchProbe::ReplayHeadless(text)); }

        static std::string Utf8(Tarnix::String* text)
        {
            std::string out(text->GetUtf8Length(), '\0');
            text->ToUtf8(out.data(), out.size() + 1);
            return out;
        }
    };
}

TEST_F(KeyboardReplayTests, TypedTextAndDoneReachTheScriptThatOpenedTheKeyboard)
{
    const int liveBefore = GetLiveKeyboardRecordCount();
    uint32_t handle = Tarnix::GCHandle::kNone; // the hook's std::function is not scanned
    std::vector<std::string> seen;
    TouchProbe::SetTickHook([&](int tick) {
        if (tick == 2)
            handle = Tarnix::GCHandle::NewStrong(TouchScreenKeyboard::Open(Tarnix::String::New(""), TrelmEngine::TouchScreenKeyboardType::Default, true,
                                                                         false, false));
        if (tick < 2)
            return;
        auto* keyboard = static_cast<TouchScreenKeyboard*>(Tarnix::GCHandle::GetTarget(handle));
        seen.push_back(std::to_string(tick) + " " + Utf8(keyboard->GetText()) + " " + std::to_string(keyboard->GetStatus()));
    });
    Replay("trelm-input 1\n"
           "screen 375 667 2 0 0 0 0\n"
           "1 text early\n" // no keyboard open yet: refused
           "4 text h\xC3\xA9llo\n"
           "6 keyboard done\n"
           "9 text late\n"); // after the delayed hide (0.05 s): refused
    EXPECT_EQ((std::vector<std::string>{ "2  0", "3  0", "4 h\xC3\xA9llo 0", "5 h\xC3\xA9llo 0", "6 h\xC3\xA9llo 1", "7 h\xC3\xA9llo 1",
                                         "8 h\xC3\xA9llo 1", "9 h\xC3\xA9llo 1" }),
              seen);

    // The handle collected: its record goes at the end of the frame, on the main thread, once.
    const uint32_t weak = Tarnix::GCHandle::NewWeak(Tarnix::GCHandle::GetTarget(handle));
    Tarnix::GCHandle::Free(handle);
    Scripting::CollectGarbage();
    Tarnix::Finalizers::RunPending();
    EXPECT_EQ(GetLiveKeyboardRecordCount(), liveBefore + 1) << "nothing is freed inside the finaliser pump";
    EndOfFrameCallback::TriggerAll();
    // The stack is scanned conservatively: a handle still seen is destroyed here instead.
    if (auto* kept = static_cast<TouchScreenKeyboard*>(Tarnix::GCHandle::GetTarget(weak)))
    {
        kept->Destroy();
        EndOfFrameCallback::TriggerAll();
    }
    Tarnix::GCHandle::Free(weak);
    EXPECT_EQ(GetLiveKeyboardRecordCount(), liveBefore) << "freed once";
}

TEST_F(KeyboardReplayTests, AccelLinesReachTheFramesAccelerationQueue)
{
    std::vector<std::string> seen;
    TouchProbe::SetTickHook([&](int tick) {
        AccelerationQueueState queue;
        GetAccelerationQueue(queue);
        std::string line = std::to_string(tick) + ":";
        for (int i = 0; i < queue.count; ++i)
            line += " " + std::to_string(int(queue.events[i].x * 10)) + "," + std::to_string(int(queue.events[i].y * 10));
        seen.push_back(line);
    });
    Replay("trelm-input 1\n"
           "screen 375 667 2 0 0 0 0\n"
           "1 accel 0.5 -1 0\n"
           "3 accel 0.1 0.2 1\n");
    // A reading stays the latest until the next: each frame samples it once.
    EXPECT_EQ((std::vector<std::string>{ "0:", "1: 5,-10", "2: 5,-10", "3: 1,2" }), seen);
}
