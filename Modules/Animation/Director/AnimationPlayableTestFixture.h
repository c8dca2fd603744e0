#pragma once
// The animation playable tests' helpers: a graph with one animation output made and destroyed
// with the helper, and a fixture that adds a manual frame clock for the director and an error
// log that must stay empty.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class AnimationTestGraph
{
public:
    AnimationTestGraph()
    {
        GetDirectorManager().FlushPendingChanges();
        graph = GetDirectorManager().CreateGraph("animation");
        output = graph->CreateOutput<AnimationPlayableOutput>("out");
    }
    ~AnimationTestGraph()
    {
        AnimationPlayableOutput::SetUpdatePasses(nullptr, nullptr);
        GetDirectorManager().DestroyGraph(graph->GetHandle());
        GetDirectorManager().FlushPendingChanges();
    }
    AnimationTestGraph(const AnimationTestGraph&) = delete;
    AnimationTestGraph& operator=(const AnimationTestGraph&) = delete;

    template<class T = AnimationPlayable>
    T* Make() { return graph->CreatePlayable<T>(0); }
    // A playable of another kind, as a script playable is (the kind every output accepts).
    Playable* Script() { return graph->CreatePlayable<Playable>(Playable::kKindAny); }

    PlayableGraph* graph = nullptr;
    AnimationPlayableOutput* output = nullptr;
};

class AnimationPlayableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        m_Test.emplace();
        m_Graph = m_Test->graph;
        m_Output = m_Test->output;
    }
    void TearDown() override
    {
        m_Test.reset();
        SetTimeSource(nullptr);
        EXPECT_EQ(std::vector<std::string>{}, m_Log.Errors());
    }

    template<class T = AnimationPlayable>
    T* Make() { return m_Test->Make<T>(); }
    Playable* Script() { return m_Test->Script(); }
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
    std::optional<AnimationTestGraph> m_Test;
    PlayableGraph* m_Graph = nullptr;
    AnimationPlayableOutput* m_Output = nullptr;
};
