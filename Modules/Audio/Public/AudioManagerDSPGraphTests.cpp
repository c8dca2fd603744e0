// The audio manager's DSP graph: made for the output at the start, kept and re-initialised by a
// reload, destroyed with the manager, and mixed into the kit's output beside the sources.
#include "Modules/Audio/Public/AudioSourceTestSupport.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/csas/DSPBasicJobs.h"
#include "Modules/Audio/Public/csas/DSPCommandBlock.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cmath>

namespace
{
class AudioManagerDSPGraphTests : public AudioSourceTest
{
protected:
    DSPGraph& Graph()
    {
        DSPGraph* graph = DSPGraphFactory::Get().GetGraph(m_Audio->GetDSPGraph());
        EXPECT_NE(graph, nullptr);
        return *graph;
    }

    // sine (1000 Hz) -> gain -> root of the manager's graph.
    void SineThroughGain(float gain)
    {
        DSPGraph& graph = Graph();
        DSPCommandBlock block(graph);
        const AudioHandle sine = block.CreateNode(DSPSineJob(), DSPSineJob::kParameters, 2);
        block.AddOutputPort(sine, 2, 2);
        block.SetParameter<DSPSineJob>(sine, DSPSineJob::kFrequency, 1000.0f);
        const AudioHandle level = block.CreateNode(DSPGainJob(), DSPGainJob::kParameters, 1);
        block.AddInputPort(level, 2, 2);
        block.AddOutputPort(level, 2, 2);
        block.SetParameter<DSPGainJob>(level, DSPGainJob::kGain, gain);
        block.Connect(sine, 0, level, 0);
        block.Connect(level, 0, graph.GetRootNode(), 0);
    }
};

double Sine1000(uint64_t frame)
{
    return std::sin(2.0 * M_PI * 1000.0 * double(frame) / 48000.0);
}
} // namespace

TEST_F(AudioManagerDSPGraphTests, TheGraphFollowsTheOutputAcrossAReloadAndGoesWithTheManager)
{
    const AudioHandle handle = m_Audio->GetDSPGraph();
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(Graph().GetOutputChannels(), 2);
    EXPECT_EQ(Graph().GetBufferFrames(), 1024u);
    EXPECT_EQ(Graph().GetSampleRate(), 48000u);
    SineThroughGain(1.0f);
    Mix(1024);
    const int32_t nodes = int32_t(Graph().GetTraversalOrder().size());
    EXPECT_EQ(nodes, 3);

    m_Audio->m_DSPBufferSize = 512;
    m_Audio->SetRequestedDSPBufferSize(512);
    m_Audio->AwakeFromLoad(0);
    ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
    EXPECT_EQ(m_Audio->GetDSPGraph(), handle) << "the same graph";
    EXPECT_EQ(Graph().GetBufferFrames(), 512u);
    const std::vector<float> after = Mix(512);
    EXPECT_NE(after[2], 0.0f) << "its nodes play on";

    // A settings change that needs no reload leaves it alone.
    m_Audio->SetVolume(0.5f);
    m_Audio->AwakeFromLoad(0);
    EXPECT_EQ(m_Audio->GetDSPGraph(), handle);

    Destroy(m_Audio);
    m_Audio = nullptr;
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(AudioManagerDSPGraphTests, TheGraphsBlockIsAddedToTheSourcesMix)
{
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    AudioUpdate();
    SineThroughGain(0.5f);
    TestLogCapture log;
    const std::vector<float> mixed = Mix(4096);
    // What is left after the graph's 0.5 x sine is the clip alone: the same in every frame.
    const double clipLevel = mixed[0] - 0.5 * Sine1000(0);
    EXPECT_GT(clipLevel, 0.1);
    for (uint32_t f = 0; f < 4096; ++f)
    {
        ASSERT_NEAR(mixed[2 * f] - 0.5 * Sine1000(f), clipLevel, 1e-5) << f;
        ASSERT_NEAR(mixed[2 * f + 1] - 0.5 * Sine1000(f), clipLevel, 1e-5) << f;
    }
    // Events reach the main thread at the update; a changed gain holds from its block on.
    {
        DSPCommandBlock block(Graph());
        const AudioHandle level = Graph().GetNodes()[Graph().GetTraversalOrder()[1]].handle;
        block.SetParameter<DSPGainJob>(level, DSPGainJob::kGain, 0.0f);
    }
    source.Stop(true);
    const std::vector<float> silent = Mix(1024);
    EXPECT_EQ(silent[2048 - 2], 0.0f);
    AudioUpdate();
    EXPECT_TRUE(log.Errors().empty());
}
