#pragma once
// The animation playable tests' fixture: a fresh graph with one animation output, a manual
// frame clock for the director and an error log that must stay empty.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class AnimationPlayableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        GetDirectorManager().FlushPendingChanges();
        m_Graph = GetDirectorManager().CreateGraph("animation");
        m_Output = m_Graph->CreateOutput<AnimationPlayableOutput>("out");
    }
    void TearDown() override
    {
        AnimationPlayableOutput::SetUpdatePasses(nullptr, nullptr);
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().FlushPendingChanges();
        SetTimeSource(nullptr);
        EXPECT_EQ(std::vector<std::string>{}, m_Log.Errors());
    }

    template<class T = AnimationPlayable>
    T* Make() { return m_Graph->CreatePlayable<T>(0); }
    // A playable of another kind, as a script playable is.
    Playable* Script() { return m_Graph->CreatePlayable<Playable>(1); }
    // Rows 2 to 6 of one frame, as the player loop runs the director.
    void RunFrame()
    {
        m_Clock.BeginFrame(0.1);
        GetDirectorManager().SampleGameTime();
        for (int32_t row = 2; row <= 6; ++row)
            GetDirectorManager().ExecuteStage(row);
        GetDirectorManager().FlushPendingChanges();
    }

    TestLogCapture m_Log;
    ManualClock m_Clock;
    PlayableGraph* m_Graph = nullptr;
    AnimationPlayableOutput* m_Output = nullptr;
};
