// The delayed tasks on the scripted frame clock: when each routine calls, frames against
// seconds, the time scale, cancellation, signals, chained tasks, GUI windows and the spinner.
#include "Scripts/Game/Shell/DelayedTask.h"

#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/TaskRunner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DelayedTaskTest
{
using namespace GameTest;
using Game::DelayedTask;
using Strings = std::vector<std::string>;


class DelayedTaskTests : public GameFixture
{
protected:
    // The number of frames, up to `limit`, until something is recorded.
    int FramesUntilRecorded(int limit)
    {
        // Each frame runs before its check, so a result of 1 means the very next frame recorded
        // something and -1 means none of the `limit` frames did. The records are only read here;
        // the caller still has to Take() them.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Frame();
            if (!Recorded().empty())
                return frame;
        }
        return -1;
    }
};

TEST_F(DelayedTaskTests, ADelayOfNoTimeCallsOnTheNextFrameNotAtOnce)
{
    // Zero and a negative delay behave alike: nothing during the Delay call itself, then the
    // action and isDone within one frame.
    for (float seconds : {0.0f, -1.0f})
    {
        DelayedTask* task = DelayedTask::Delay(Call("a"), seconds);
        EXPECT_TRUE(Take().empty()) << seconds;
        EXPECT_FALSE(task->isDone);
        Frame();
        EXPECT_EQ(Strings{"a"}, Take()) << seconds;
        EXPECT_TRUE(task->isDone);
    }
    DelayedTask* valued = DelayedTask::Delay(7, Bind<Game::IntCallback>(Recorder::New("v"), "Value", 1), 0.1f);
    // Three frames of 1/30 s make 0.1 s only nominally; the call is expected in the fourth.
    EXPECT_EQ(4, FramesUntilRecorded(10)) << "0.1 s at 1/30 s frames";
    EXPECT_EQ(Strings{"v 7"}, Take());
    EXPECT_TRUE(valued->isDone);
}

TEST_F(DelayedTaskTests, EveryFrameCallsFromThisFrameUntilCancelled)
{
    DelayedTask* task = DelayedTask::EveryFrame(Call("tick"));
    // The first call is made inside EveryFrame, before any frame has run, so it is taken apart
    // from the three that follow.
    EXPECT_EQ(Strings{"tick"}, Take());
    Frames(3);
    EXPECT_EQ(Strings(3, "tick"), Take());
    // No further call may come after Cancel, and the task counts as done once a frame has passed.
    task->Cancel();
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(task->isDone);
    EXPECT_TRUE(DelayedTask::EveryFrame(nullptr)->isDone) << "no action: done at once";
}

TEST_F(DelayedTaskTests, ASceneLoadsOneFrameLater)
{
    EXPECT_NE(nullptr, DelayedTask::LoadSceneNextFrame(Text("Nowhere")));
    // The load has not been tried when the call returns. The engine's error for an unknown scene
    // name serves as the sign of when it is.
    EXPECT_TRUE(Errors().empty());
    Frame();
    const Strings errors = Errors();
    ASSERT_EQ(1u, errors.size()) << "no build scene of that name";
    EXPECT_NE(std::string::npos, errors[0].find("Nowhere")) << errors[0];
}

TEST_F(DelayedTaskTests, RepeatCountsFramesForValuesUpToZero)
{
    // Values up to zero count frames, not seconds: a delay of 0 is no frame at all, so the first
    // call comes inside Repeat.
    DelayedTask* now = DelayedTask::Repeat(Call("now"), 0.0f, 0.0f);
    EXPECT_EQ(Strings{"now"}, Take()) << "this frame";
    Frames(3);
    EXPECT_EQ(Strings(3, "now"), Take()) << "then once a frame";
    now->Cancel();
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(now->isDone);

    // Three frames first; an interval of -0.2 rounds to 0 frames, which becomes 1.
    DelayedTask::Repeat(Call("late"), -3.0f, -0.2f);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(3, FramesUntilRecorded(10));
    Take();
    Frames(2);
    EXPECT_EQ(Strings(2, "late"), Take());
}

// Measured on the frame clock (doubles): each call comes in the first frame at or past its wait.
TEST_F(DelayedTaskTests, RepeatInSecondsCallsAtTheFirstFrameAtOrPastEachWait)
{
    std::vector<double> times;
    const double start = *platform.clock;
    std::function<void()> stamp = [&] {
        times.push_back(*platform.clock - start);
        // Installs itself again on each call so that later calls are stamped too, not just the
        // first.
        Recorder::s_Hook = stamp;
    };
    Recorder::s_Hook = stamp;
    DelayedTask::Repeat(Call("r"), 0.5f, 0.25f);
    Frames(40);
    // The hook refers to this test's locals and the repeat is still running, so the hook has to go
    // before the locals do.
    Recorder::s_Hook = nullptr;
    // The clock's sums of 1/30 round: "at 0.5" is within a micro-second of it.
    constexpr double kSlack = 1e-6;
    // A wait of 0.25 s is 7.5 frames, so it takes eight, counted from the call before and not from
    // a fixed grid. With the first call in frame 15 the others fall in 23, 31 and 39; starting one
    // frame later still ends at frame 40.
    ASSERT_EQ(4u, times.size()) << "0.5, 0.75, 1.0 and 1.25 s within 40 frames of 1/30 s";
    EXPECT_GE(times[0], 0.5 - kSlack);
    // Together with the check above, this pins the call to one frame: the call is not early, and
    // one frame sooner the wait was not yet over.
    EXPECT_LT(times[0] - kDefaultFrame, 0.5 + kSlack);
    for (size_t i = 1; i < times.size(); ++i)
    {
        EXPECT_GE(times[i] - times[i - 1], 0.25 - kSlack) << i;
        EXPECT_LT(times[i] - times[i - 1] - kDefaultFrame, 0.25 + kSlack) << i;
    }
}

// Mended: a duration of 0 while time stands still made t = 0 / 0, NaN, which never reaches 1.
TEST_F(DelayedTaskTests, AProgressShorterThanAFrameEndsOnOneCallWithOne)
{
    // A frame of 1/30 s is longer than the 0.01 s asked for, so the first call, made inside
    // Progress, already carries 1.
    DelayedTask* brief = DelayedTask::Progress(Bind<Game::FloatCallback>(Recorder::New("p"), "Progress", 1), 0.01f);
    EXPECT_EQ(Strings{"p 1"}, Take());
    Frame();
    EXPECT_TRUE(brief->isDone);

    // With the time scale at 0 no game time passes, so neither the elapsed time nor the duration
    // can give a usable fraction; the task must still make its one call and end.
    TE::Time::SetTimeScale(0.0f);
    DelayedTask* none = DelayedTask::Progress(Bind<Game::FloatCallback>(Recorder::New("z"), "Progress", 1), 0.0f);
    EXPECT_EQ(Strings{"z 1"}, Take());
    Frames(2);
    EXPECT_TRUE(none->isDone);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DelayedTaskTests, AProgressRampsOnGameTimeAndEndsAtExactlyOne)
{
    DelayedTask* ramp = DelayedTask::Progress(Bind<Game::FloatCallback>(Recorder::New("p"), "Progress", 1), 0.2f);
    Frames(10);
    const Strings calls = Take();
    // 0.2 s is six frames of 1/30 s, so a real ramp gives at least six calls. The final 1 must
    // come last and just once, although the ten frames run well past the end.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ("p 1", calls.back());
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::string("p 1")));
    EXPECT_TRUE(ramp->isDone);
}

TEST_F(DelayedTaskTests, ACancelledDelayCallsNothingAndIsDone)
{
    DelayedTask* task = DelayedTask::Delay(Call("a"), 0.1f);
    task->Cancel();
    // Five frames are about 0.167 s, longer than the 0.1 s delay, so an action that was still
    // pending would have shown itself.
    Frames(5);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(task->isDone);
}

TEST_F(DelayedTaskTests, AListenerHearsEachFireUntilCancelled)
{
    Game::Signal* signal = Game::Signal::New();
    // Fired before anyone listens: it is not replayed later, which is why three fires give two
    // records.
    signal->Fire();
    DelayedTask* task = DelayedTask::Listen(signal, Call("heard"));
    signal->Fire();
    signal->Fire();
    EXPECT_EQ(Strings(2, "heard"), Take());
    task->Cancel();
    // The routine gets a frame to notice the cancellation before the signal is fired again.
    Frame();
    EXPECT_TRUE(task->isDone);
    signal->Fire();
    EXPECT_TRUE(Take().empty());
}

TEST_F(DelayedTaskTests, WithTimeStoppedSecondWaitsStandStillAndFrameWaitsGoOn)
{
    TE::Time::SetTimeScale(0.0f);
    DelayedTask* seconds = DelayedTask::Delay(Call("seconds"), 0.1f);
    // -2 is two frames of delay and -1 one frame between calls, so ten frames give calls in frames
    // 2 to 10, nine in all.
    DelayedTask::Repeat(Call("frames"), -2.0f, -1.0f);
    Frames(10);
    EXPECT_EQ(Strings(9, "frames"), Take()) << "from the second frame on, once a frame";
    EXPECT_FALSE(seconds->isDone);
    TE::Time::SetTimeScale(1.0f);
    // Five frames at normal speed are about 0.167 s, enough for the 0.1 s wait. The repeat is
    // still recording, so the one call is counted among its entries.
    Frames(5);
    const Strings after = Take();
    EXPECT_EQ(1, std::count(after.begin(), after.end(), std::string("seconds")));
}

TEST_F(DelayedTaskTests, ThenAndWaitForGoOnOnceTheOtherTaskIsDoneWhateverItsCancellation)
{
    DelayedTask* first = DelayedTask::Delay(Call("first"), 0.1f);
    DelayedTask* then = DelayedTask::Then(first, Call("then"));
    DelayedTask::Run(reinterpret_cast<Tarnix::IEnumerator*>(WaitingRoutine::New("waiter", first)));
    Frames(10);
    // The order matters: the first task calls its action before either waiter goes on.
    EXPECT_EQ((Strings{"first", "then", "waiter resumed"}), Take());
    EXPECT_FALSE(then->isDone) << "Then leaves its own isDone alone";

    // Cancelled but never done: nothing goes on.
    auto* stuck = static_cast<DelayedTask*>(DelayedTask::StaticClass()->NewObject());
    stuck->isCancelled = true;
    DelayedTask::Then(stuck, Call("after stuck"));
    Frames(3);
    EXPECT_TRUE(Take().empty());
    stuck->isDone = true;
    Frame();
    EXPECT_EQ(Strings{"after stuck"}, Take());
}

TEST_F(DelayedTaskTests, WindowsTakeConsecutiveIdsAndDrawInEachGuiPassUntilClosed)
{
    // Puts the id counter back to its start, so the ids expected below do not depend on windows
    // opened earlier.
    Game::IdCounter::TypeInitializer();
    Recorder* recorder = Recorder::New("draw");
    auto* draw = static_cast<TE::Events::TrelmAction<Game::GuiWindow*>*>(NewDelegate(
        TE::Events::TrelmAction<Game::GuiWindow*>::StaticClass(), recorder, Recorder::StaticClass(), "Window", 1));
    const TE::Rect placed{10.0f, 20.0f, 200.0f, 100.0f};
    Game::GuiWindow* first = DelayedTask::Window(Text("First"), draw, placed);
    Game::GuiWindow* second = DelayedTask::Window(Text("Second"), draw, placed);
    EXPECT_EQ(1340, first->id);
    EXPECT_EQ(1341, second->id);
    Frame();
    const Strings drawn = Take();
    // The number of GUI passes in a frame is measured here and reused below, so the test relies
    // only on there being at least two.
    const auto perFrame = std::count(drawn.begin(), drawn.end(), std::string("draw First"));
    EXPECT_GE(perFrame, 2) << "the layout and the repaint pass";
    EXPECT_EQ(perFrame, std::count(drawn.begin(), drawn.end(), std::string("draw Second")));
    EXPECT_EQ(placed.x, first->rect.x);
    EXPECT_EQ(placed.width, first->rect.width);
    // Where the user dragged it, it stays.
    first->rect.x = 50.0f;
    Frame();
    EXPECT_EQ(50.0f, first->rect.x);
    first->Close();
    // The closed window gets two frames to go away and their records are dropped; the frame after
    // them must hold the second window alone.
    Frames(2);
    Take();
    Frame();
    EXPECT_EQ(Strings(size_t(perFrame), "draw Second"), Take());
    EXPECT_EQ(1, Game::TaskRunner::GetInstance()->Count());
}

TEST_F(DelayedTaskTests, TheSpinnerStepsEverySixtiethOfGameTime)
{
    struct Case
    {
        double frame;
        float timeScale;
        int frames;
        // Steps expected, not degrees: 60 steps of 2 lower the angle by 120. At 1/30 s a frame
        // spans two sixtieths but the routine steps once per frame, so 30 frames give 30 steps.
        float turned;
    };
    for (const Case& c : {Case{1.0 / 60.0, 1.0f, 60, 60.0f}, Case{1.0 / 30.0, 1.0f, 30, 30.0f}, Case{1.0 / 30.0, 0.0f, 30, 0.0f}})
    {
        step = c.frame;
        TE::Time::SetTimeScale(c.timeScale);
        // Runs one frame at the new length and scale before the spinner exists; the frame after
        // its creation lets it start, and only the change from then on is compared.
        Frame();
        auto* spinner = NewObject("Spinner")->AddComponent<Game::Spinner>();
        spinner->step = 2.0f;
        Frame();
        const float before = spinner->angles.z;
        Frames(c.frames);
        EXPECT_FLOAT_EQ(-2.0f * c.turned, spinner->angles.z - before) << c.frame << " " << c.timeScale;
        // Removed at once so that this case's spinner does not run on into the next.
        TE::Object::DestroyImmediate(spinner->GetGameObject());
    }
}
} // namespace DelayedTaskTest
