// One 1,024-frame stereo block of a DSP graph of 64 gain nodes in a tree of depth 4 (4 leaves
// under each node of the level above, a constant source under each leaf), with one worker and
// with all, beside the direct loop a user would write: the same gains and sums in topological
// order on one thread.
#include "Modules/Audio/Public/csas/DSPBasicJobs.h"
#include "Modules/Audio/Public/csas/DSPCommandBlock.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kFrames = 1024;
constexpr int32_t kChannels = 2;
constexpr int kFanOut = 4;

// A source writing a fixed value into every sample.
struct ConstantSourceJob
{
    float value;
    void Execute(DSPJobContext& context)
    {
        DSPJobPort& out = context.outputs[0];
        for (size_t i = 0; i < size_t(context.frames) * out.channels; ++i)
            out.buffer[i] = value;
    }
};

float GainOf(int node) { return 0.5f + 0.01f * float(node % 50); }

// The tree's shape: node i's parent (-1: the root). 64 gains filled breadth first, 4 children
// each: levels of 1, 4, 16 and 43 gains, depth 4.
std::vector<int> Parents()
{
    std::vector<int> parents(64, -1);
    std::vector<int> children(64, 0);
    int open = 0;
    for (int i = 1; i < 64; ++i)
    {
        while (children[open] == kFanOut)
            ++open;
        parents[i] = open;
        ++children[open];
    }
    return parents;
}

void BuildGraph(DSPGraph& graph)
{
    const std::vector<int> parents = Parents();
    std::vector<AudioHandle> gains(64);
    DSPCommandBlock block(graph);
    for (int i = 0; i < 64; ++i)
    {
        gains[i] = block.CreateNode(DSPGainJob(), DSPGainJob::kParameters, 1);
        block.AddInputPort(gains[i], kChannels, 2);
        block.AddOutputPort(gains[i], kChannels, 2);
        block.SetParameter<DSPGainJob>(gains[i], DSPGainJob::kGain, GainOf(i));
        const AudioHandle source = block.CreateNode(ConstantSourceJob{0.001f * float(i)});
        block.AddOutputPort(source, kChannels, 2);
        block.Connect(source, 0, gains[i], 0);
    }
    for (int i = 0; i < 64; ++i)
        block.Connect(gains[i], 0, parents[i] < 0 ? graph.GetRootNode() : gains[parents[i]], 0);
}

// The same sums and gains: each gain's block is its source's plus its children's, times its gain,
// computed children first.
void DirectMix(const std::vector<int>& parents, std::vector<std::vector<float>>& blocks, std::vector<float>& out)
{
    for (int i = 63; i >= 0; --i)
    {
        std::vector<float>& mine = blocks[i];
        const float source = 0.001f * float(i);
        for (float& sample : mine)
            sample = source;
        for (int c = i + 1; c < 64; ++c)
        {
            if (parents[c] != i)
                continue;
            const std::vector<float>& child = blocks[c];
            for (size_t s = 0; s < mine.size(); ++s)
                mine[s] += child[s];
        }
        const float gain = GainOf(i);
        for (float& sample : mine)
            sample *= gain;
    }
    for (size_t s = 0; s < out.size(); ++s)
        out[s] = blocks[0][s];
}

void MixGraph(benchmark::State& state, int workers)
{
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", workers);
    const AudioHandle handle = DSPGraphFactory::Get().CreateGraph(2, kChannels, kFrames, 48000, 1);
    DSPGraph& graph = *DSPGraphFactory::Get().GetGraph(handle);
    BuildGraph(graph);
    std::vector<float> out(size_t(kFrames) * kChannels);
    for (auto _ : state)
    {
        graph.BeginMix(uint32_t(out.size()));
        graph.ReadMix(out.data(), uint32_t(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // Both sides compute the same block.
    std::vector<std::vector<float>> blocks(64, std::vector<float>(out.size()));
    std::vector<float> expected(out.size());
    DirectMix(Parents(), blocks, expected);
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (std::fabs(out[i] - expected[i]) > 1e-4f)
        {
            state.SkipWithError("the graph's block differs from the direct loop's");
            break;
        }
    }
    DSPGraphFactory::Get().DestroyGraph(handle);
}

void BM_DSPGraphMixOneWorker(benchmark::State& state) { MixGraph(state, 1); }
BENCHMARK(BM_DSPGraphMixOneWorker)->UseRealTime();

void BM_DSPGraphMixAllWorkers(benchmark::State& state) { MixGraph(state, -1); }
BENCHMARK(BM_DSPGraphMixAllWorkers)->UseRealTime();

void BM_DirectLoop(benchmark::State& state)
{
    const std::vector<int> parents = Parents();
    std::vector<std::vector<float>> blocks(64, std::vector<float>(size_t(kFrames) * kChannels));
    std::vector<float> out(size_t(kFrames) * kChannels);
    for (auto _ : state)
    {
        DirectMix(parents, blocks, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_DirectLoop);
} // namespace

int main(int argc, char** argv)
{
    InitializeMainThreadMemory();
    InitializeJobSystem();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DSPGraphFactory::Shutdown();
    ShutdownJobSystem();
    CleanupJobSystem();
    return 0;
}
