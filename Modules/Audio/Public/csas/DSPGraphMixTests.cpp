// Mixing blocks: silence and the clock, what is reachable, the block length, keys frame by frame,
// attenuations (against a double-precision reference), the pass-through of a sole unit-gain
// connection, deferred callbacks, the same bytes on one worker as on all, and a mixing thread
// under a main thread's commands.
#include "Modules/Audio/Public/csas/DSPGraphTestFixture.h"

#include "Modules/Audio/Public/csas/DSPBasicJobs.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Runtime/Jobs/JobSystem.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Queues the node before its port and frequency, since the later commands need the node to exist
// when the block runs. Nothing is heard until the caller connects output 0.
AudioHandle MakeSine(DSPCommandBlock& block, float frequency, int32_t channels = 2)
{
    const AudioHandle sine = block.CreateNode(DSPSineJob(), DSPSineJob::kParameters, 2);
    block.AddOutputPort(sine, channels, 2);
    block.SetParameter<DSPSineJob>(sine, DSPSineJob::kFrequency, frequency);
    return sine;
}

AudioHandle MakeConstant(DSPCommandBlock& block, float value, int32_t channels = 2)
{
    const AudioHandle node = block.CreateNode(DSPConstantTestJob(), DSPConstantTestJob::kParameters, 1);
    block.AddOutputPort(node, channels, 2);
    block.SetParameter<DSPConstantTestJob>(node, 0, value);
    return node;
}

// The sine a node of this frequency writes at frame i, in double precision.
double SineAt(double frequency, uint32_t frame)
{
    // The frame counts from the node's first mixed frame, not from the start of the current block,
    // and 48000 has to match kRate. At 1000 Hz, frame 12 gives sin(2 * pi * 1000 * 12 / 48000) =
    // sin(pi / 2) = 1.
    return std::sin(2.0 * M_PI * frequency * frame / 48000.0);
}
} // namespace

TEST_F(DSPGraphTest, ARootWithoutConnectionsMixesSilenceAndAdvancesTheClock)
{
    // Mix fills its buffer with -99 first, so the zeros prove that ReadMix wrote all 32 samples.
    EXPECT_EQ(Mix(), std::vector<float>(2 * kFrames, 0.0f));
    EXPECT_EQ(m_Graph->GetDSPClock(), kFrames);
    Mix();
    EXPECT_EQ(m_Graph->GetDSPClock(), 2 * kFrames);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DSPGraphTest, OnlyNodesReachableFromTheRootRun)
{
    AudioHandle fed, stray, strayFeeder;
    {
        DSPCommandBlock block(*m_Graph);
        fed = MakeConstant(block, 1.0f);
        block.Connect(fed, 0, m_Graph->GetRootNode(), 0);
        // These two nodes are connected to each other but have no path to the root, so having a
        // consumer is not enough to make a node run.
        strayFeeder = MakeConstant(block, 2.0f);
        stray = block.CreateNode(DSPGainJob(), DSPGainJob::kParameters, 1);
        block.AddInputPort(stray, 2, 2);
        block.AddOutputPort(stray, 2, 2);
        block.Connect(strayFeeder, 0, stray, 0);
    }
    Mix();
    Mix();
    const int32_t fedIndex = fed.GetPayload();
    EXPECT_EQ(m_Graph->GetJobRunCount(fedIndex), 2u);
    EXPECT_EQ(m_Graph->GetJobRunCount(0), 2u);
    EXPECT_EQ(m_Graph->GetJobRunCount(stray.GetPayload()), 0u);
    EXPECT_EQ(m_Graph->GetJobRunCount(strayFeeder.GetPayload()), 0u);
    EXPECT_EQ(m_Graph->GetTraversalOrder().size(), 2u);
    EXPECT_EQ(m_Graph->GetTraversalOrder().back(), 0) << "the root last";
}

TEST_F(DSPGraphTest, ARequestSmallerThanTheChannelsMixesAWholeBufferAndReadMixRefusesIt)
{
    {
        DSPCommandBlock block(*m_Graph);
        block.Connect(MakeConstant(block, 1.0f), 0, m_Graph->GetRootNode(), 0);
    }
    float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // One sample is less than one stereo frame, yet the block still has its full 16 frames.
    // ReadMix is stricter: its length must be exactly channels x frames, 2 * 16 = 32, and on a
    // mismatch it logs and leaves the caller's buffer alone.
    m_Graph->BeginMix(1);
    m_Graph->ReadMix(out, 1);
    EXPECT_EQ(m_Graph->GetFramesThisMix(), kFrames);
    EXPECT_EQ(m_Graph->GetDSPClock(), kFrames);
    EXPECT_EQ(out[0], -1.0f) << "nothing copied";
    m_Graph->BeginMix(1);
    m_Graph->ReadMix(out, 1);
    const std::string mismatch = "Channel or buffer mismatch in DSPGraph.ReadMix, re-init the DSPGraph with matching speaker and buffer size configurations\n\n"
                                 "Expected buffer length of 32 (2, 16) but got 1.";
    EXPECT_EQ(TakeLog(), std::vector<std::string>{mismatch}) << "once per distinct text";
    // A request longer than the buffer mixes the buffer's length.
    std::vector<float> longer(4 * kFrames);
    // 64 samples would be 32 stereo frames, twice the block length, and are cut to 16 frames. The
    // read therefore has to ask for 32 samples.
    m_Graph->BeginMix(4 * kFrames);
    EXPECT_EQ(m_Graph->GetFramesThisMix(), kFrames);
    m_Graph->ReadMix(longer.data(), 2 * kFrames);
    EXPECT_EQ(longer[0], 1.0f);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DSPGraphTest, AKeyRampsFrameByFrameAndHolds)
{
    AudioHandle node;
    {
        DSPCommandBlock block(*m_Graph);
        node = MakeConstant(block, 0.0f);
        block.Connect(node, 0, m_Graph->GetRootNode(), 0);
        // The key is on frame 9 and the value before frame 0 is 0, so ten frames share the climb:
        // frame 0 already has 1 and frame 9 has exactly 10.
        block.AddParameterKey<DSPConstantTestJob>(node, 0, 9, 10.0f);
    }
    const std::vector<float> first = Mix();
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        const float expected = f < 10 ? float(f + 1) : 10.0f;
        EXPECT_EQ(first[2 * f], expected) << f;
        EXPECT_EQ(first[2 * f + 1], expected) << f;
    }
    EXPECT_EQ(Node(node)->parameters[0].firstKey, -1) << "a reached key is released";
    EXPECT_EQ(Mix()[0], 10.0f);

    // A ramp of 4 samples from the current value, then a key beyond the maximum (clamped).
    {
        DSPCommandBlock block(*m_Graph);
        // Four samples from clock 32 place this key on 35, giving 11, 12, 13, 14. It has to be
        // queued before the next one, because SetParameter clears the parameter's keys.
        block.SetParameter<DSPConstantTestJob>(node, 0, 14.0f, 4);
        // Two frames lead from 14 at clock 35 to 1000 at 37. Clock 36 would give 507 and is held
        // to the maximum of 100, as is 37. Clamping the target first would give 57 at clock 36, so
        // the expected 100 shows that the limit applies to the ramped value.
        block.AddParameterKey<DSPConstantTestJob>(node, 0, m_Graph->GetDSPClock() + 5, 1000.0f);
    }
    const std::vector<float> ramp = Mix();
    EXPECT_EQ(std::vector<float>({ramp[0], ramp[2], ramp[4], ramp[6], ramp[8], ramp[10]}), std::vector<float>({11.0f, 12.0f, 13.0f, 14.0f, 100.0f, 100.0f}));
}

TEST_F(DSPGraphTest, AttenuationsScaleEachChannelAndSumIntoAPort)
{
    AudioHandle left, right;
    {
        DSPCommandBlock block(*m_Graph);
        // Both nodes start in the same block with the same frequency, so they are in phase and two
        // halves add up to one full sine. The tolerance allows for float rounding against the
        // double reference.
        const AudioHandle a = MakeSine(block, 1000.0f);
        const AudioHandle b = MakeSine(block, 1000.0f);
        left = block.Connect(a, 0, m_Graph->GetRootNode(), 0);
        right = block.Connect(b, 0, m_Graph->GetRootNode(), 0);
        block.SetAttenuation(left, 0.5f);
        block.SetAttenuation(right, 0.5f);
    }
    const std::vector<float> sum = Mix();
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        EXPECT_NEAR(sum[2 * f], SineAt(1000.0, f), 1e-6) << f;
        EXPECT_NEAR(sum[2 * f + 1], SineAt(1000.0, f), 1e-6) << f;
    }
    // Per channel: component 0 on the left, 1 on the right.
    {
        DSPCommandBlock block(*m_Graph);
        // The 9s fill the components a stereo connection has no channel for; one of them leaking
        // into the result would be far outside the tolerance.
        const float gains[4] = {0.25f, 0.0f, 9.0f, 9.0f};
        block.SetAttenuation(left, gains);
        block.SetAttenuation(right, 0.0f);
    }
    const std::vector<float> split = Mix();
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        // The sines carry their phase over from the first block, so the reference continues at
        // frame 16.
        EXPECT_NEAR(split[2 * f], 0.25 * SineAt(1000.0, kFrames + f), 1e-6) << f;
        EXPECT_EQ(split[2 * f + 1], 0.0f) << f;
    }
}

TEST_F(DSPGraphTest, FourChannelAndMonoPortsUseTheirComponents)
{
    struct Case
    {
        int32_t channels;
        float expected[4];
    };
    const float gains[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const Case cases[] = {
        {4, {1.0f, 2.0f, 3.0f, 4.0f}},
        {3, {1.0f, 2.0f, 3.0f, 0.0f}},
        {1, {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        const AudioHandle graph = DSPGraphFactory::Get().CreateGraph(2, c.channels, kFrames, kRate, 1);
        DSPGraph& g = *DSPGraphFactory::Get().GetGraph(graph);
        {
            // The inner scope hands the commands over when the block is destroyed, which has to
            // happen before BeginMix for the node to be heard in this mix.
            DSPCommandBlock block(g);
            const AudioHandle node = MakeConstant(block, 0.5f, c.channels);
            block.SetAttenuation(block.Connect(node, 0, g.GetRootNode(), 0), gains);
        }
        std::vector<float> out(size_t(c.channels) * kFrames);
        g.BeginMix(uint32_t(out.size()));
        g.ReadMix(out.data(), uint32_t(out.size()));
        for (uint32_t f = 0; f < kFrames; ++f)
            for (int32_t k = 0; k < c.channels; ++k)
                EXPECT_EQ(out[f * c.channels + k], 0.5f * c.expected[k]) << c.channels << " channels, frame " << f;
        DSPGraphFactory::Get().DestroyGraph(graph);
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DSPGraphTest, AttenuationKeysRampTheGain)
{
    AudioHandle connection;
    {
        DSPCommandBlock block(*m_Graph);
        connection = block.Connect(MakeConstant(block, 1.0f), 0, m_Graph->GetRootNode(), 0);
        // A connection left alone has unit gain, and a ramp from 1 to 1 would show nothing.
        // Setting 0 comes first, since setting a value also drops the keys queued before it.
        block.SetAttenuation(connection, 0.0f);
        // Frames 0 to 3 share the climb, a step of 1 / 4 each: 0.25, 0.5, 0.75, 1. From frame 4
        // the gain holds.
        block.AddAttenuationKey(connection, 3, 1.0f);
    }
    const std::vector<float> out = Mix();
    EXPECT_EQ(std::vector<float>({out[0], out[2], out[4], out[6], out[8]}), std::vector<float>({0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(m_Graph->GetConnections()[connection.GetPayload()].attenuation.value[1], 1.0f);
}

TEST_F(DSPGraphTest, ASoleUnitGainConnectionPassesItsBufferWithoutACopy)
{
    const float* recorderOut = nullptr;
    const float* probeIn = nullptr;
    const float* probeOut = nullptr;
    {
        DSPCommandBlock block(*m_Graph);
        // sine -> recorder -> probe -> root; the sine is seen through a recorder in between.
        const AudioHandle sine = MakeSine(block, 440.0f);
        DSPProbeTestJob recorder;
        recorder.seenOutput = &recorderOut;
        const AudioHandle first = block.CreateNode(recorder);
        block.AddInputPort(first, 2, 2);
        block.AddOutputPort(first, 2, 2);
        DSPProbeTestJob probe;
        probe.seenInput = &probeIn;
        probe.seenOutput = &probeOut;
        const AudioHandle second = block.CreateNode(probe);
        block.AddInputPort(second, 2, 2);
        block.AddOutputPort(second, 2, 2);
        block.Connect(sine, 0, first, 0);
        block.Connect(first, 0, second, 0);
        block.Connect(second, 0, m_Graph->GetRootNode(), 0);
    }
    const std::vector<float> out = Mix();
    // Two null pointers would compare equal, so the buffer has to be known before the comparison
    // means anything.
    ASSERT_NE(recorderOut, nullptr);
    EXPECT_EQ(probeIn, recorderOut) << "the recorder's output buffer is the probe's input buffer";
    EXPECT_NE(probeOut, nullptr);
    // The probe still writes to a buffer apart from its input, which its memcpy needs, as the two
    // ranges may not overlap.
    EXPECT_NE(probeOut, probeIn);
    for (uint32_t f = 0; f < kFrames; ++f)
        EXPECT_NEAR(out[2 * f], SineAt(440.0, f), 1e-6);
}

TEST_F(DSPGraphTest, TwoConsumersOfOnePortGetCopies)
{
    const float* seenOut = nullptr;
    const float* seenIn = nullptr;
    {
        DSPCommandBlock block(*m_Graph);
        DSPProbeTestJob source;
        source.seenOutput = &seenOut;
        const AudioHandle constant = MakeConstant(block, 1.0f);
        const AudioHandle middle = block.CreateNode(source);
        block.AddInputPort(middle, 2, 2);
        block.AddOutputPort(middle, 2, 2);
        DSPProbeTestJob sink;
        sink.seenInput = &seenIn;
        const AudioHandle a = block.CreateNode(sink);
        block.AddInputPort(a, 2, 2);
        block.AddOutputPort(a, 2, 2);
        block.Connect(constant, 0, middle, 0);
        block.Connect(middle, 0, a, 0);
        // The second connection from middle's port gives its buffer two readers, which rules out
        // lending it to one of them.
        block.Connect(middle, 0, m_Graph->GetRootNode(), 0);
        block.Connect(a, 0, m_Graph->GetRootNode(), 0);
    }
    const std::vector<float> out = Mix();
    EXPECT_NE(seenIn, seenOut);
    EXPECT_EQ(out[0], 2.0f) << "both paths reach the root";
}

TEST_F(DSPGraphTest, DeferredCallbacksRunAfterTheBlockOnTheReadingThread)
{
    // Execute may run on a worker thread, hence the atomic count. The lambda captures nothing, so
    // the counter travels as the context argument.
    struct DeferringJob
    {
        void Execute(DSPJobContext&) { DSPGraph::DeferToEndOfBlock([](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, counter); }
        std::atomic<int>* counter;
    };
    std::atomic<int> counter{0};
    {
        DSPCommandBlock block(*m_Graph);
        const AudioHandle node = block.CreateNode(DeferringJob{&counter});
        block.AddOutputPort(node, 2, 2);
        block.Connect(node, 0, m_Graph->GetRootNode(), 0);
    }
    m_Graph->BeginMix(2 * kFrames);
    std::vector<float> out(2 * kFrames);
    m_Graph->ReadMix(out.data(), 2 * kFrames);
    EXPECT_EQ(counter.load(), 1);
    Mix();
    EXPECT_EQ(counter.load(), 2);
}

TEST_F(DSPGraphTest, AMixingThreadRunsBesideTheMainThreadsCommandsAndEvents)
{
    // A tree of gain nodes over sines; the mixing thread mixes while this thread keeps changing
    // gains, adding and removing nodes and processing events. Run under ThreadSanitizer as well.
    AudioHandle gains[8];
    {
        DSPCommandBlock block(*m_Graph);
        for (AudioHandle& gain : gains)
        {
            gain = block.CreateNode(DSPGainJob(), DSPGainJob::kParameters, 1);
            block.AddInputPort(gain, 2, 2);
            block.AddOutputPort(gain, 2, 2);
            block.Connect(MakeSine(block, 220.0f), 0, gain, 0);
            block.Connect(gain, 0, m_Graph->GetRootNode(), 0);
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread mixer([&] {
        std::vector<float> out(2 * kFrames);
        while (!stop.load())
        {
            m_Graph->BeginMix(2 * kFrames);
            m_Graph->ReadMix(out.data(), 2 * kFrames);
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 400; ++round)
    {
        DSPCommandBlock block(*m_Graph);
        block.SetParameter<DSPGainJob>(gains[round % 8], DSPGainJob::kGain, float(round % 5) / 5.0f, 8);
        const AudioHandle extra = MakeSine(block, 100.0f + round);
        block.Connect(extra, 0, gains[(round + 3) % 8], 0);
        // Submitted by hand, as both blocks share a scope and locals are destroyed in reverse
        // order: left to the destructors, the command to destroy extra would go in before those
        // that create it.
        block.Complete();
        DSPCommandBlock later(*m_Graph);
        later.DestroyNode(extra);
        later.Complete();
        m_Graph->ProcessEvents();
        std::this_thread::yield();
    }
    // The 400 rounds may finish before the mixer has done much, so the test waits until at least
    // 50 blocks were mixed.
    while (blocks.load() < 50)
        std::this_thread::yield();
    stop = true;
    mixer.join();
    // Commands queued after the last mix are still waiting. With the mixer joined, this thread may
    // run them itself, which makes the count below exact: the root, 8 gains and 8 sines, with all
    // 400 extra sines gone.
    m_Graph->ExecuteCommands();
    EXPECT_EQ(LiveNodeCount(), 1 + 16);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DSPGraphTest, OneWorkerMixesTheSameBytesAsAll)
{
    // A tree of sines, gains and keyed attenuations, mixed for a few blocks.
    auto run = [] {
        const AudioHandle handle = DSPGraphFactory::Get().CreateGraph(2, 2, kFrames, kRate, 1);
        DSPGraph& graph = *DSPGraphFactory::Get().GetGraph(handle);
        {
            DSPCommandBlock block(graph);
            for (int i = 0; i < 6; ++i)
            {
                const AudioHandle gain = block.CreateNode(DSPGainJob(), DSPGainJob::kParameters, 1);
                block.AddInputPort(gain, 2, 2);
                block.AddOutputPort(gain, 2, 2);
                // The keys fall on clocks 20 to 25, inside the second block, so each ramp crosses
                // a block boundary. The attenuation ramps below last 7 to 12 samples and end
                // inside the first block.
                block.AddParameterKey<DSPGainJob>(gain, DSPGainJob::kGain, 20 + i, 0.1f * float(i));
                block.Connect(MakeSine(block, 300.0f + 50.0f * i), 0, gain, 0);
                const AudioHandle connection = block.Connect(gain, 0, graph.GetRootNode(), 0);
                block.SetAttenuation(connection, 0.3f, 7 + i);
            }
        }
        std::vector<float> all;
        std::vector<float> out(2 * kFrames);
        for (int b = 0; b < 8; ++b)
        {
            graph.BeginMix(2 * kFrames);
            graph.ReadMix(out.data(), 2 * kFrames);
            all.insert(all.end(), out.begin(), out.end());
        }
        DSPGraphFactory::Get().DestroyGraph(handle);
        return all;
    };
    const std::vector<float> many = run();
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", 1);
    const std::vector<float> one = run();
    // The queue is restored before the checks, so a failing ASSERT can't leave later tests on one
    // worker.
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", -1);
    ASSERT_EQ(many.size(), one.size());
    // Float sums depend on their order, so equal bytes call for an order of addition that does not
    // depend on which worker finishes first.
    EXPECT_EQ(0, std::memcmp(many.data(), one.data(), many.size() * sizeof(float)));
    // The left sample of the last frame, to rule out that two silent mixes were compared.
    EXPECT_NE(many[many.size() - 2], 0.0f);
}
