// One director frame over eight graphs of 1, 100 and 10,000 playables, shaped as a chain or a
// fan-in tree (four inputs per playable), evaluated on the main list or on the job list (one
// job per graph), beside a direct loop applying the same stop-at-end time update to an array of
// {time, speed, duration} records: the ratio is the graph's traversal overhead.

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

namespace
{
// Measures one director frame over eight playing graphs and, as a baseline, a plain loop that
// advances the same number of clocks. GraphFrame builds the graphs, then repeats the frame:
// advance the shared manual clock, let the director sample it, run one stage. The four small
// wrappers choose the shape and whether jobs are allowed. Building and destroying stay outside the
// timed loop, and both sides count one item per playable or record.
constexpr int kGraphs = 8;
constexpr double kFrame = 1.0 / 60.0;

// Gives each graph an output to hang its root playable on. It requests no stage callbacks and
// ignores connection changes, so it adds no work of its own to the frame.
class SinkOutput final : public PlayableOutput
{
public:
    explicit SinkOutput(PlayableGraph* graph) : PlayableOutput(graph, 0) {}
    void GetStageCallbacks(dynamic_array<StageCallbackRequest>&) override {}
    void OnConnectionsChanged() override {}
};

// The time source keeps this address, so the clock has to live as long as the program.
ManualClock s_Clock;

// Runs its setup once per process, although each graph case calls it.
void StartEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartObjectModel([] {});
    InitializeJobSystem();
    SetTimeSource(&s_Clock);
}

enum Shape
{
    kChain = 0,
    kFanIn = 1
};

// Node 0 is the root and feeds the output, so playables must be at least 1. The new graphs play at
// once, and the flush after the loop comes before any frame is timed.
std::vector<PlayableGraph*> BuildGraphs(int playables, Shape shape, bool jobs)
{
    std::vector<PlayableGraph*> graphs;
    for (int g = 0; g < kGraphs; ++g)
    {
        PlayableGraph* graph = GetDirectorManager().CreateGraph("bench");
        graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
        std::vector<Playable*> nodes;
        for (int i = 0; i < playables; ++i)
        {
            Playable* playable = graph->CreatePlayable<Playable>(0);
            playable->SetSpeed(1.0 + 0.001 * i);
            // Each later node feeds an earlier one. In a chain that is the node before it, so
            // 10,000 playables are 10,000 deep. In the fan-in, (i - 1) / 4 sends nodes 1 to 4 into
            // node 0 and 5 to 8 into node 1, so 100 playables take only five levels.
            if (i > 0)
                PlayableGraph::Connect(playable, 0, nodes[shape == kChain ? i - 1 : (i - 1) / 4], -1);
            nodes.push_back(playable);
        }
        graph->CreateOutput<SinkOutput>("sink")->SetSourcePlayable(nodes[0]);
        if (!jobs)
            graph->ForbidJobs();
        graph->Play();
        graphs.push_back(graph);
    }
    GetDirectorManager().FlushPendingChanges();
    return graphs;
}

void DestroyGraphs(const std::vector<PlayableGraph*>& graphs)
{
    for (PlayableGraph* graph : graphs)
        GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().FlushPendingChanges();
}

void GraphFrame(benchmark::State& state, Shape shape, bool jobs)
{
    StartEngineOnce();
    const int playables = static_cast<int>(state.range(0));
    const std::vector<PlayableGraph*> graphs = BuildGraphs(playables, shape, jobs);
    DirectorManager& director = GetDirectorManager();
    for (auto _ : state)
    {
        // The clock must move before the director samples it, or the frame would see no new time.
        s_Clock.BeginFrame(kFrame);
        director.SampleGameTime();
        director.ExecuteStage(2);
    }
    state.SetItemsProcessed(state.iterations() * kGraphs * playables);
    DestroyGraphs(graphs);
}

// BENCHMARK registers a function that takes only the state, so each wrapper fixes the shape and
// the job choice.
void BM_GraphChainMain(benchmark::State& state) { GraphFrame(state, kChain, false); }
void BM_GraphChainJobs(benchmark::State& state) { GraphFrame(state, kChain, true); }
void BM_GraphFanInMain(benchmark::State& state) { GraphFrame(state, kFanIn, false); }
void BM_GraphFanInJobs(benchmark::State& state) { GraphFrame(state, kFanIn, true); }

struct Clock
{
    double time;
    double speed;
    double duration;
};

// The stop-at-end rule of the playables' time update, on plain records.
void BM_DirectLoop(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0)) * kGraphs;
    std::vector<Clock> clocks(count);
    // The speeds follow the graphs' formula, and at 80,000 records each run of 10,000 repeats one
    // graph's speeds. With DBL_MAX as the duration the stop is tested each time but never reached,
    // so the cost stays the same over the run.
    for (size_t i = 0; i < count; ++i)
        clocks[i] = Clock{ 0.0, 1.0 + 0.001 * double(i % 10000), DBL_MAX };
    for (auto _ : state)
    {
        for (Clock& clock : clocks)
        {
            const double t = clock.time + kFrame * clock.speed;
            // With time 0.99, speed 1 and duration 1, t is about 1.007 and the clock stops at 1.
            clock.time = t < clock.duration ? t : clock.duration;
        }
        // Together these two lines make the compiler treat the records as read, so it cannot drop
        // the stores.
        benchmark::DoNotOptimize(clocks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
} // namespace

// Each case beside the direct loop over as many records, as tools/bench-ratios pairs them.
BENCHMARK(BM_GraphChainMain)->Name("PlayableGraphChainMain/project")->Arg(1)->Arg(100)->Arg(10000);
// The same loop is registered again under each case's name and with the same arguments, so that
// each case has a peer of its own.
BENCHMARK(BM_DirectLoop)->Name("PlayableGraphChainMain/peer-directloop")->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_GraphChainJobs)->Name("PlayableGraphChainJobs/project")->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_DirectLoop)->Name("PlayableGraphChainJobs/peer-directloop")->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_GraphFanInMain)->Name("PlayableGraphFanInMain/project")->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_DirectLoop)->Name("PlayableGraphFanInMain/peer-directloop")->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_GraphFanInJobs)->Name("PlayableGraphFanInJobs/project")->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_DirectLoop)->Name("PlayableGraphFanInJobs/peer-directloop")->Arg(1)->Arg(100)->Arg(10000);
