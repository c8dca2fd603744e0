// The task runner's GUI passes and purge: cancelled tasks never run their GUI action and leave
// the list, tasks added during a pass run in it, a null task is ignored.
#include "Scripts/Game/Shell/TaskRunner.h"

#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/DelayedTask.h"

#include <gtest/gtest.h>

namespace TaskRunnerTest
{
using namespace GameTest;
using Game::DelayedTask;
using Game::TaskRunner;
using Strings = std::vector<std::string>;


using TaskRunnerTests = GameFixture;

TEST_F(TaskRunnerTests, ATaskCancelledBeforeTheNextPassNeverRunsAndIsGoneAfterThePurge)
{
    // Cancelled before any frame has run, so the first pass already finds isCancelled set.
    DelayedTask* task = DelayedTask::EveryGuiPass(Call("gui"), 0.0f);
    EXPECT_EQ(1, TaskRunner::GetInstance()->Count());
    task->Cancel();
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(task->isDone);
    // The mark and the removal are checked a frame apart: the pass sets isDone, and the count is
    // read only after the next frame's LateUpdate.
    Frame();
    EXPECT_EQ(0, TaskRunner::GetInstance()->Count());
}

TEST_F(TaskRunnerTests, ATaskAddedByAGuiActionRunsInTheSamePass)
{
    DelayedTask::EveryGuiPass(Call("first"), 0.0f);
    Recorder::s_Hook = [] { DelayedTask::EveryGuiPass(Call("second"), 0.0f); };
    Frame();
    const Strings calls = Take();
    // The frame may record more than two calls, so only the order of the first two is compared.
    // The ASSERT stops the test early, because begin() + 2 needs at least two elements.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ((Strings{"first", "second"}), Strings(calls.begin(), calls.begin() + 2));
    EXPECT_EQ(2, TaskRunner::GetInstance()->Count());
}

TEST_F(TaskRunnerTests, AGuiActionWithALifetimeEndsWithItAndANullTaskIsIgnored)
{
    TaskRunner* runner = TaskRunner::GetInstance();
    EXPECT_EQ(nullptr, runner->Add(nullptr));
    EXPECT_EQ(0, runner->Count());
    DelayedTask* timed = DelayedTask::EveryGuiPass(Call("timed"), 0.1f);
    Frames(2);
    EXPECT_FALSE(Take().empty());
    Frames(4);
    EXPECT_TRUE(timed->isDone);
    // Discards the calls recorded up to the expiry, so the next check sees only what the following
    // frame adds.
    Take();
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0, runner->Count());
    // An emptied list does not end the runner; its game object stays for later tasks.
    EXPECT_TRUE(Alive(runner->GetGameObject()));
    EXPECT_EQ("TaskRunner", Utf8(runner->GetName()));
}
TEST_F(TaskRunnerTests, AGuiActionThatDestroysTheRunnerEndsThePass)
{
    DelayedTask::EveryGuiPass(Call("first"), 0.0f);
    DelayedTask::EveryGuiPass(Call("second"), 0.0f);
    // The runner is destroyed while RunAll is still inside the first task's Invoke, so the check
    // after Invoke must return before the list is read again.
    Recorder::s_Hook = [] { TE::Object::DestroyImmediate(TaskRunner::GetInstance()->GetGameObject()); };
    Frame();
    EXPECT_EQ(Strings{"first"}, Take());
    EXPECT_TRUE(Errors().empty());
}
} // namespace TaskRunnerTest
