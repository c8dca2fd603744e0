// Graphs evaluated on job workers: 64 graphs of 200 thread-safe playables give the same times,
// play states and frame ids as the same graphs on the main list, and a graph whose traversal
// meets a playable that may not run on a worker moves to the main list from the next frame.

#include "Runtime/Director/Core/DirectorTestTypes.h"

#include <cmath>

namespace
{
class PlayableJobTests : public DirectorTest
{
protected:
    // A root fed by a mixer of chains, with varied clocks; the same for the same seed.
    PlayableGraph* BuildGraph(int seed, std::vector<Playable*>& playables)
    {
        RecordingOutput* output = nullptr;
        PlayableGraph* graph = MakeGraph(&output);
        graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
        Playable* root = graph->CreatePlayable<Playable>(0);
        playables.push_back(root);
        output->SetSourcePlayable(root);
        Playable* chainHead = nullptr;
        for (int i = 1; i < 200; ++i)
        {
            Playable* playable = graph->CreatePlayable<Playable>(0);
            playables.push_back(playable);
            const int k = (seed * 31 + i * 7) % 11;
            playable->SetSpeed(0.5 + 0.25 * k);
            playable->SetWrapMode(k % 4);
            playable->SetDuration(0.3 + 0.1 * k);
            if (k == 3)
                playable->SetDelay(0.05 * (i % 5));
            if (k == 5)
                playable->Pause();
            // Every fifth starts a new chain on the root; the others extend the current one.
            Playable* consumer = i % 5 == 1 || chainHead == nullptr ? root : chainHead;
            EXPECT_TRUE(PlayableGraph::Connect(playable, 0, consumer, -1));
            if (consumer != root)
                consumer->SetInputWeight(consumer->GetInputCount() - 1, 0.5f);
            chainHead = playable;
        }
        return graph;
    }
};

TEST_F(PlayableJobTests, GraphsOnWorkersMatchTheSameGraphsOnTheMainThread)
{
    constexpr int kGraphs = 64;
    std::vector<PlayableGraph*> jobGraphs, mainGraphs;
    std::vector<std::vector<Playable*>> jobPlayables(kGraphs), mainPlayables(kGraphs);
    for (int g = 0; g < kGraphs; ++g)
    {
        jobGraphs.push_back(BuildGraph(g, jobPlayables[g]));
        mainGraphs.push_back(BuildGraph(g, mainPlayables[g]));
        mainGraphs.back()->ForbidJobs();
        jobGraphs.back()->Play();
        mainGraphs.back()->Play();
    }
    Director().FlushPendingChanges();
    Director().RebuildStageLists();
    ASSERT_EQ(size_t(kGraphs), Director().GetJobStageList(2).size());
    ASSERT_EQ(size_t(kGraphs), Director().GetMainStageList(2).size());
    for (int frame = 0; frame < 12; ++frame)
        RunFrame(1.0 / 30.0 + 0.001 * frame);
    for (int g = 0; g < kGraphs; ++g)
    {
        EXPECT_TRUE(jobGraphs[g]->IsJobEligible());
        EXPECT_EQ(mainGraphs[g]->GetFrameId(), jobGraphs[g]->GetFrameId());
        for (size_t i = 0; i < jobPlayables[g].size(); ++i)
        {
            const Playable& a = *jobPlayables[g][i];
            const Playable& b = *mainPlayables[g][i];
            ASSERT_EQ(b.GetTime(), a.GetTime()) << g << ":" << i;
            ASSERT_EQ(b.GetPlayState(), a.GetPlayState()) << g << ":" << i;
            ASSERT_EQ(b.GetDelay(), a.GetDelay()) << g << ":" << i;
            ASSERT_EQ(b.GetLastVisitedFrameId(), a.GetLastVisitedFrameId()) << g << ":" << i;
            ASSERT_EQ(b.GetFlags(), a.GetFlags()) << g << ":" << i;
        }
    }
    EXPECT_GT(jobPlayables[0][1]->GetTime(), 0.0);
}

TEST_F(PlayableJobTests, AnIneligiblePlayableMetOnAWorkerMovesItsGraphToTheMainListNextFrame)
{
    std::vector<Playable*> playables;
    PlayableGraph* graph = BuildGraph(1, playables);
    graph->Play();
    RunFrame(0.1);
    ASSERT_EQ(1u, Director().GetJobStageList(2).size());
    // Cleared behind the graph's back, as a worker would meet it: no change is queued.
    Playable* deep = playables[150];
    deep->SetFlags(deep->GetFlags() & ~uint32_t(Playable::kFlagThreadSafe));
    const double before = deep->GetTime();
    RunFrame(0.1);
    EXPECT_EQ(before, deep->GetTime()) << "the worker abandoned the traversal there";
    EXPECT_FALSE(graph->IsJobEligible());
    Director().RebuildStageLists();
    EXPECT_EQ(0u, Director().GetJobStageList(2).size());
    EXPECT_EQ(1u, Director().GetMainStageList(2).size());
    RunFrame(0.1);
    EXPECT_GT(deep->GetTime(), before) << "the main thread evaluates it all";
}
} // namespace
