// TrelmEngine.Time and the waits over the engine's time manager, on frames of a fixed clock the
// test advances by hand (as the headless player does).
#include "Scripts/Engine/Core/Time.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <gtest/gtest.h>

#include <string>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
// Game.Waiter: an enumerator that yields its instruction once, recording "<name> waits" and,
// when the scheduler resumes it, "<name> resumes".
class Waiter : public Tarnix::Object
{
    TARNIX_CLASS(Waiter, Tarnix::Object)
public:
    static Waiter* New(const char* name, Tarnix::Object* instruction)
    {
        RegisterOnce();
        auto* waiter = static_cast<Waiter*>(StaticClass()->NewObject());
        Tarnix::Collector::StoreReference(&waiter->m_Name, Tarnix::String::New(name));
        Tarnix::Collector::StoreReference(&waiter->m_Instruction, instruction);
        return waiter;
    }
    bool MoveNext()
    {
        Recorded().push_back(Utf8(m_Name) + (m_Step == 0 ? " waits" : " resumes"));
        return m_Step++ == 0;
    }
    Tarnix::Object* GetCurrent() { return m_Instruction; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    Tarnix::String* m_Name;
    Tarnix::Object* m_Instruction;
    int32_t m_Step;

private:
    static void RegisterOnce()
    {
        static const bool s_Registered = [] {
            using namespace Tarnix;
            ClassBuilder<Waiter>(Image::Find(kGameImageFileName), "Game", "Waiter")
                .Field("m_Name", &Waiter::m_Name)
                .Field("m_Instruction", &Waiter::m_Instruction)
                .Field("m_Step", &Waiter::m_Step)
                .Interface<IEnumerator>()
                .Method("MoveNext", &Waiter::MoveNext)
                .Method("get_Current", &Waiter::GetCurrent)
                .Method("Reset", &Waiter::Reset);
            return true;
        }();
        (void)s_Registered;
    }
};

// The time manager on a clock that starts at 100 s; two frames in, so that the frames a test
// runs are measured ones (a reset's first update stands still, its second is nominal). Frames
// and waits are chosen so that no end falls on a frame: rounding cannot move a resume.
constexpr double kFrame = 0.0625;
struct TimeTests : Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        platform.clock = 100.0;
        time = CreateObjectFromCode<TimeManager>();
        SetManagerBySlot(ManagerContext::kTimeManager, time);
        Frame(kFrame);
        Frame(kFrame);
    }
    void TearDown() override
    {
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        Object::DestroyObject(time);
        Fixture::TearDown();
    }
    // One player frame of the given real seconds: the clock update, then the delayed calls.
    Calls Frame(double seconds)
    {
        Take();
        *platform.clock += seconds;
        time->Update();
        delayedCalls->Update(kRunDynamicFrameRate);
        return Take();
    }
    TE::MonoBehaviour* NewRunner()
    {
        TE::MonoBehaviour* runner = NewWrapped("Runner")->AddComponent<Prober>();
        Take();
        return runner;
    }

    TestPlatformCalls platform;
    TimeManager* time = nullptr;
};
} // namespace

// The getters read the manager's active record, narrowed to float; the stored settings keep
// their defaults.
TEST_F(TimeTests, TheGettersFollowTheFramesOfTheClock)
{
    const float startTime = TE::Time::GetTime();
    const int32_t startFrame = TE::Time::GetFrameCount();
    EXPECT_FLOAT_EQ(0.125f, TE::Time::GetUnscaledTime());
    for (int frame = 1; frame <= 3; ++frame)
    {
        Frame(0.05);
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(0.05f, TE::Time::GetDeltaTime());
        EXPECT_FLOAT_EQ(0.05f, TE::Time::GetUnscaledDeltaTime());
        EXPECT_FLOAT_EQ(startTime + 0.05f * frame, TE::Time::GetTime());
        EXPECT_FLOAT_EQ(0.125f + 0.05f * frame, TE::Time::GetUnscaledTime());
        EXPECT_FLOAT_EQ(0.125f + 0.05f * frame, TE::Time::GetRealtimeSinceStartup());
        EXPECT_EQ(startFrame + frame, TE::Time::GetFrameCount());
    }
    // Smoothing moves toward the steady delta from the nominal 0.02.
    EXPECT_GT(TE::Time::GetSmoothDeltaTime(), 0.02f);
    EXPECT_LE(TE::Time::GetSmoothDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(0.02f, TE::Time::GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, TE::Time::GetMaximumDeltaTime());
    EXPECT_EQ(static_cast<float>(time->GetFixedTime()), TE::Time::GetFixedTime());
    // Inside a fixed step game time is the fixed clock's, its delta the fixed step.
    int steps = 0;
    while (steps < 100 && time->StepFixedTime())
    {
        ++steps;
        EXPECT_EQ(TE::Time::GetFixedTime(), TE::Time::GetTime());
        EXPECT_FLOAT_EQ(0.02f, TE::Time::GetDeltaTime());
    }
    EXPECT_GT(steps, 1);
    EXPECT_LT(steps, 100);
    EXPECT_FLOAT_EQ(0.05f, TE::Time::GetDeltaTime()) << "back on the frame clock";
    // A frame longer than the maximum advances game time by the maximum only.
    Frame(1.0);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, TE::Time::GetDeltaTime());
    EXPECT_FLOAT_EQ(1.0f, TE::Time::GetUnscaledDeltaTime());
}

// The engine counts in doubles; late in a session the float reading rounds to the nearest float.
TEST_F(TimeTests, TimesNarrowToTheNearestFloat)
{
    *platform.clock += 100000.001;
    const double real = time->GetRealtimeSinceStartup();
    EXPECT_EQ(static_cast<float>(real), TE::Time::GetRealtimeSinceStartup());
    EXPECT_NE(real, static_cast<double>(TE::Time::GetRealtimeSinceStartup())) << "100000.126 has no exact float";
}

// Scale 0 stops game time and WaitForSeconds; the unscaled and real times go on, and so does a
// WaitForRealSeconds started meanwhile.
TEST_F(TimeTests, ScaleZeroFreezesGameTimeAndWaitForSecondsButNotRealTime)
{
    TE::MonoBehaviour* runner = NewRunner();
    runner->StartCoroutine(Waiter::New("game", TE::WaitForSeconds::New(0.1f))->AsEnumerator());
    EXPECT_EQ(Calls{"game waits"}, Take());

    TE::Time::SetTimeScale(0.0f);
    EXPECT_EQ(0.0f, TE::Time::GetTimeScale());
    const float frozen = TE::Time::GetTime();
    const float unscaled = TE::Time::GetUnscaledTime();
    runner->StartCoroutine(Waiter::New("real", TE::WaitForRealSeconds::New(0.1f))->AsEnumerator());
    EXPECT_EQ(Calls{"real waits"}, Take());
    // Real time 0.0625 and 0.125 after the start of a wait of 0.1.
    EXPECT_EQ(Calls{}, Frame(kFrame));
    EXPECT_EQ(Calls{"real resumes"}, Frame(kFrame));
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(Calls{}, Frame(kFrame)) << frame;
    EXPECT_EQ(frozen, TE::Time::GetTime());
    EXPECT_EQ(0.0f, TE::Time::GetDeltaTime());
    EXPECT_FLOAT_EQ(unscaled + 0.5f, TE::Time::GetUnscaledTime());
    EXPECT_FLOAT_EQ(0.0625f, TE::Time::GetUnscaledDeltaTime());

    // A negative scale is refused with the engine's error and the old scale stays.
    {
        TestLogCapture log;
        TE::Time::SetTimeScale(-1.0f);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Time.timeScale is out of range. The value cannot be less than 0.0", log.Messages()[0]);
    }
    EXPECT_EQ(0.0f, TE::Time::GetTimeScale());

    // Running again, the game wait ends 0.1 s of game time after it began.
    TE::Time::SetTimeScale(1.0f);
    EXPECT_EQ(Calls{}, Frame(kFrame));
    EXPECT_EQ(Calls{"game resumes"}, Frame(kFrame));
}

// The first isWaiting starts a wait of the duration then set; the one at its end answers false
// and leaves the object idle, so the same object waits the full time again.
TEST_F(TimeTests, WaitForRealSecondsStartsOnItsFirstQuestionAndCanBeReused)
{
    TE::WaitForRealSeconds* wait = TE::WaitForRealSeconds::New(0.5f);
    EXPECT_EQ(-1.0f, wait->m_EndTime);
    EXPECT_EQ(0.5f, wait->GetDuration());
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        EXPECT_TRUE(wait->MoveNext()) << "the enumerator step answers isWaiting";
        const float end = wait->m_EndTime;
        EXPECT_FLOAT_EQ(TE::Time::GetRealtimeSinceStartup() + 0.5f, end);
        wait->SetDuration(5.0f);
        *platform.clock += 0.25;
        EXPECT_TRUE(wait->GetIsWaiting());
        EXPECT_EQ(end, wait->m_EndTime) << "a new duration waits for the next wait";
        *platform.clock += 0.25;
        EXPECT_FALSE(wait->GetIsWaiting());
        EXPECT_EQ(-1.0f, wait->m_EndTime);
        wait->SetDuration(0.5f);
        *platform.clock += 1.0;
    }
    EXPECT_EQ(nullptr, wait->GetCurrent());

    TE::WaitForRealSeconds* none = TE::WaitForRealSeconds::New(0.0f);
    EXPECT_FALSE(none->GetIsWaiting());
    EXPECT_EQ(-1.0f, none->m_EndTime);

    // A coroutine that yields one object twice waits the full time each time.
    TE::MonoBehaviour* runner = NewRunner();
    TE::WaitForRealSeconds* shared = TE::WaitForRealSeconds::New(0.1f);
    runner->StartCoroutine(Waiter::New("first", shared)->AsEnumerator());
    EXPECT_EQ(Calls{}, Frame(kFrame));
    EXPECT_EQ(Calls{"first resumes"}, Frame(kFrame));
    runner->StartCoroutine(Waiter::New("second", shared)->AsEnumerator());
    EXPECT_EQ(Calls{"second waits"}, Take());
    EXPECT_EQ(Calls{}, Frame(kFrame));
    EXPECT_EQ(Calls{"second resumes"}, Frame(kFrame));
}

TEST_F(TimeTests, TheEnumeratorYieldInstructionIsAnAbstractEnumerator)
{
    Tarnix::Class* base = TE::EnumeratorYieldInstruction::StaticClass();
    EXPECT_TRUE(base->IsAbstract());
    EXPECT_TRUE(TE::WaitForRealSeconds::StaticClass()->IsSubclassOf(Tarnix::IEnumerator::StaticClass(), true));
    EXPECT_EQ(Tarnix::Object::StaticClass(), base->GetParent());
    const auto& fields = TE::WaitForRealSeconds::StaticClass()->GetFields();
    ASSERT_EQ(2u, fields.size());
    EXPECT_STREQ("duration", fields[0]->GetName());
    EXPECT_STREQ("endTime", fields[1]->GetName());
}

// A behaviour destroyed while its coroutine waits on real time: the wait is dropped with it.
TEST_F(TimeTests, ARunnerDestroyedDuringARealTimeWaitIsNotResumed)
{
    TE::MonoBehaviour* runner = NewRunner();
    runner->StartCoroutine(Waiter::New("real", TE::WaitForRealSeconds::New(0.1f))->AsEnumerator());
    EXPECT_EQ(Calls{"real waits"}, Take());
    EXPECT_EQ(Calls{}, Frame(kFrame));
    TE::Object::DestroyImmediate(runner->GetGameObject());
    EXPECT_EQ(Calls{"OnDestroy Runner"}, Take());
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(Calls{}, Frame(kFrame)) << frame;
}
