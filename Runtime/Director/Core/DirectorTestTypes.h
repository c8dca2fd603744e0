#pragma once
// The director tests' native types: an output that records its evaluations and registers
// stage callbacks, and a fixture that gives each test a clean director and frame clock.

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/GameCode/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecordingOutput : public PlayableOutput
{
public:
    RecordingOutput(PlayableGraph* graph, int32_t kind = 0) : PlayableOutput(graph, kind) {}

    void GetStageCallbacks(dynamic_array<StageCallbackRequest>& requests) override;
    void OnConnectionsChanged() override { ++connectionsChanged; }
    void PrepareEvaluate(const FrameData& frame) override { preparedFrames.push_back(frame.frameId); }

    // Rows whose stage callback this output registers.
    std::vector<int32_t> stages;
    int connectionsChanged = 0;
    std::vector<uint64_t> preparedFrames;

    // Every batch the stage callbacks ran: "row:count".
    static std::vector<std::string>& Log();
};

// Each test starts with no graphs left over, a clean method cache and a manual clock.
class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    DirectorManager& Director() { return GetDirectorManager(); }
    // A stopped graph with one recording output.
    PlayableGraph* MakeGraph(RecordingOutput** output = nullptr);
    // The whole frame as the player loop runs the director: sample, rows 2 to 6, deferred stage.
    void RunFrame(double delta);
    void DestroyGraphNow(PlayableGraph* graph);

    ManualClock m_Clock;
    std::vector<PlayableGraph*> m_Graphs;
};
