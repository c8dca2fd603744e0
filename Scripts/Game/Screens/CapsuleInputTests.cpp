// The capsule input on the scripted clock: the polled buttons' repeat, release and priorities at
// frames of 1/30 s, the on-screen buttons' moves, sounds and repeat coroutines at 0.04 s, and an
// object without a control.
#include "Scripts/Game/Screens/CapsuleInput.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/InputManager.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SoundManager.h"

#include <gtest/gtest.h>

#include <map>

namespace CapsuleInputTest
{
using namespace GameTest;
using Game::CapsuleInput;
using Strings = std::vector<std::string>;

// The keys the tests bind to the five buttons.
const std::map<std::string, const char*> kKeys = {
    {GameNames::kButtonLeft, "left"},
    {GameNames::kButtonRight, "right"},
    {GameNames::kButtonDown, "down"},
    {GameNames::kButtonRotateCounterClockwise, "z"},
    {GameNames::kButtonRotateClockwise, "x"},
};

// Drives a CapsuleInput whose control is a ControlRecorder, which notes each call with the frame
// number set by Run, such as "MoveDown -1 @3". Keys are set on a real input manager, so the polled
// path is tested from key state to move.
class CapsuleInputTests : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        // The key name tables are built before the loop below, which turns names such as "left"
        // into key codes.
        BuildKeyNameTables();
        input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, input);
        for (const auto& [button, key] : kKeys)
        {
            InputAxis axis;
            axis.SetName(button);
            axis.positiveButton = StringToKey(key);
            input->AddAxis(axis);
        }
        // The recorder's call list is static and would otherwise still hold the previous test's
        // calls.
        ControlRecorder::calls.clear();
        TE::GameObject* object = NewObject("Capsules");
        // The recorder goes on before the input, whose Awake looks for a control on the same
        // object and keeps what it finds.
        object->AddComponent<ControlRecorder>();
        capsuleInput = object->AddComponent<CapsuleInput>();
        // Effects are off in the fixture's save: each control sound shows as its muted line.
        Game::SoundManager::GetInstance()->logMutedRequests = true;
        // Drops what set-up logged, so that ControlSounds counts only the test's own sounds.
        ClearLog();
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is destroyed, so the context never holds a
        // pointer to a dead manager.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
        BoardFixture::TearDown();
    }
    void Key(const char* button, bool down) { input->SetKeyState(StringToKey(kKeys.at(button)), down); }
    // Frame n (counted from 0) with what the test set before it; the frame's key changes end with it.
    void Run(int n)
    {
        ControlRecorder::frame = n;
        Frame();
        // Without this the press and release edges would last into the next frame, and a single
        // release would keep bypassing the repeat timer.
        input->InputEndFrame();
    }
    // Swapping hands over the calls and leaves the list empty for the next case.
    static Strings TakeCalls()
    {
        Strings taken;
        taken.swap(ControlRecorder::calls);
        return taken;
    }
    int ControlSounds() const
    {
        // With effects off, a requested control sound leaves exactly this line, so counting equal
        // lines counts the requests.
        const std::string line = std::string("log: ") + GameNames::kLogMutedEffect + GameNames::kClipControl;
        int count = 0;
        for (const std::string& logged : Logged())
            count += logged == line ? 1 : 0;
        return count;
    }

    InputManager* input = nullptr;
    CapsuleInput* capsuleInput = nullptr;
};

TEST_F(CapsuleInputTests, AwakeFindsTheCapsuleControllerAsTheControl)
{
    // 0.25 has an exact float value, so plain equality is enough.
    EXPECT_EQ(0.25f, capsuleInput->repeatDelay);
    TE::GameObject* object = NewObject("Real");
    auto* controller = object->AddComponent<Game::CapsuleController>();
    auto* real = object->AddComponent<CapsuleInput>();
    // Shows that the lookup by interface also finds the game's own controller, not just the
    // recorder.
    EXPECT_EQ(static_cast<Tarnix::Object*>(controller), real->control);
}

TEST_F(CapsuleInputTests, PolledButtonsOnFramesOfAThirtieth)
{
    struct Change
    {
        int frame;
        const char* button;
        bool down;
    };
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
        int frames;
        Strings calls;
    };
    const char* left = GameNames::kButtonLeft;
    const char* right = GameNames::kButtonRight;
    const char* down = GameNames::kButtonDown;
    const char* counter = GameNames::kButtonRotateCounterClockwise;
    const char* clockwise = GameNames::kButtonRotateClockwise;
    // Each case gives key changes by frame, the number of frames to run and the exact calls
    // expected. With 17 frames, 0 to 16, a held button acts three times: 8 frames are 0.267 s, the
    // first total past 0.25 s, while 7 are only 0.233 s. In the last case the timer still has 0.15
    // s left in frame 3, so only the release of down explains the move there.
    const Case cases[] = {
        {"left held: at once, then the first frame at or past 0.25 s", {{0, left, true}}, 17,
         {"MoveSideways -1 @0", "MoveSideways -1 @8", "MoveSideways -1 @16"}},
        {"released in frame 5, pressed again in frame 6", {{0, left, true}, {5, left, false}, {6, left, true}}, 8,
         {"MoveSideways -1 @0", "MoveSideways -1 @6"}},
        {"left and right held: left only", {{0, left, true}, {0, right, true}}, 9, {"MoveSideways -1 @0", "MoveSideways -1 @8"}},
        {"counter-clockwise and clockwise held: counter-clockwise only", {{0, counter, true}, {0, clockwise, true}}, 2, {"Rotate -1 @0"}},
        {"clockwise alone", {{0, clockwise, true}}, 2, {"Rotate 1 @0"}},
        {"right and down alone", {{0, right, true}, {0, down, true}}, 2, {"MoveSideways 1 @0", "MoveDown -1 @0"}},
        {"left, down and rotate in one frame", {{0, left, true}, {0, down, true}, {0, counter, true}}, 2,
         {"MoveSideways -1 @0", "MoveDown -1 @0", "Rotate -1 @0"}},
        {"a release lets the held one act in that frame", {{0, left, true}, {0, down, true}, {3, down, false}}, 5,
         {"MoveSideways -1 @0", "MoveDown -1 @0", "MoveSideways -1 @3"}},
    };
    step = kDefaultFrame;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < c.frames; ++n)
        {
            // Changes are applied before the frame they name, so a key set for frame 0 is already
            // held when that frame's Update polls it.
            for (const Change& change : c.changes)
                if (change.frame == n)
                    Key(change.button, change.down);
            Run(n);
        }
        EXPECT_EQ(c.calls, TakeCalls());
        EXPECT_EQ(0, ControlSounds()) << "button moves are silent";
        for (const auto& [button, key] : kKeys)
            input->SetKeyState(StringToKey(key), false);
        // The releases pass and the timer runs out before the next case.
        Run(-1);
        for (int n = 0; n < 9; ++n)
            Run(-1);
        TakeCalls();
    }
}

TEST_F(CapsuleInputTests, TheOnScreenDownButtonMovesAtOnceAndThenEveryTenthOfASecondUntilReleased)
{
    // The 0.1 s waits end in the first frame at or past them: frame 3 at 0.12 s, then frame 6 at
    // 0.24 s. The next would fall in frame 9, which the release after frame 8 prevents.
    step = 0.04;
    ControlRecorder::frame = 0;
    capsuleInput->DownPress();
    EXPECT_TRUE(capsuleInput->downHeld);
    for (int n = 1; n <= 8; ++n)
        Run(n);
    capsuleInput->DownRelease();
    EXPECT_FALSE(capsuleInput->downHeld);
    for (int n = 9; n <= 14; ++n)
        Run(n);
    EXPECT_EQ((Strings{"MoveDown -1 @0", "MoveDown -1 @3", "MoveDown -1 @6"}), TakeCalls());
    // One sound for the press and one for each of the two repeats.
    EXPECT_EQ(3, ControlSounds());
}

TEST_F(CapsuleInputTests, TwoOnScreenPressesWithoutAReleaseMoveTwiceAndRunOneCoroutine)
{
    step = 0.03;
    ControlRecorder::frame = 0;
    // The second press finds the held flag set: it moves and sounds again but starts no coroutine.
    // Two running coroutines would give two moves in frame 7.
    capsuleInput->LeftPress();
    capsuleInput->LeftPress();
    for (int n = 1; n <= 8; ++n)
        Run(n);
    capsuleInput->LeftRelease();
    // A repeat still alive would move in frame 14, within these frames.
    for (int n = 9; n <= 16; ++n)
        Run(n);
    // 0.2 s on frames of 0.03 s: the first frame at or past it is frame 7.
    EXPECT_EQ((Strings{"MoveSideways -1 @0", "MoveSideways -1 @0", "MoveSideways -1 @7"}), TakeCalls());
    EXPECT_EQ(3, ControlSounds());
}

TEST_F(CapsuleInputTests, TheOnScreenRightAndRotateButtons)
{
    step = 0.03;
    ControlRecorder::frame = 0;
    capsuleInput->RotatePress();
    capsuleInput->RightPress();
    for (int n = 1; n <= 14; ++n)
        Run(n);
    capsuleInput->RightRelease();
    EXPECT_FALSE(capsuleInput->rightHeld);
    // The repeat after frame 14 would be due at 0.62 s, in frame 21, so running to frame 22 shows
    // that the release ended it.
    for (int n = 15; n <= 22; ++n)
        Run(n);
    // Frames 7 and 14 (the second wait begins at frame 7's 0.21 s).
    EXPECT_EQ((Strings{"Rotate 1 @0", "MoveSideways 1 @0", "MoveSideways 1 @7", "MoveSideways 1 @14"}), TakeCalls());
    // The rotate sound logs the same line as the move sound: one turn and three moves make four.
    EXPECT_EQ(4, ControlSounds());
}

TEST_F(CapsuleInputTests, WithoutAControlUpdateDoesNothing)
{
    auto* alone = NewObject("Alone")->AddComponent<CapsuleInput>();
    EXPECT_EQ(nullptr, alone->control);
    // Removes the fixture's object, whose recorder would otherwise note the left key's moves and
    // hide what the lone input does.
    TE::Object::DestroyImmediate(capsuleInput->GetGameObject());
    Key(GameNames::kButtonLeft, true);
    Run(0);
    Run(1);
    EXPECT_TRUE(TakeCalls().empty());
    // A timer still at 0 shows that Update returned before subtracting the frame time.
    EXPECT_EQ(0.0f, alone->repeatTimer);
}
} // namespace CapsuleInputTest
