// The audio manager's DSP graph: made for the output at the start, kept and re-initialised by a
// reload, destroyed with the manager, and mixed into the kit's output beside the sources (the
// memory output, and the WAV file of a headless run and of a paced one).
#include "Modules/Audio/Public/AudioSourceTestSupport.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/csas/DSPBasicJobs.h"
#include "Modules/Audio/Public/csas/DSPCommandBlock.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Platform/AudioKit/AudioKitWaveReading.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Utilities/Argv.h"
#include "TestSupport/Core/TestLogCapture.h"


#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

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

// A headless run's WAV output: the graph's sine at the gain's level beside a playing clip in
// every frame, and the same bytes in a second run.
TEST_F(AudioManagerDSPGraphTests, TheGraphIsHeardInTheWavOutputAlikeInEveryRun)
{
    struct BatchMode
    {
        BatchMode() { SetBatchMode(true); }
        ~BatchMode() { SetBatchMode(false); }
    } batch;
    constexpr uint32_t kFrames = 8 * 1024;
    TestLogCapture log;
    std::vector<std::string> files;
    for (int run = 0; run < 2; ++run)
    {
        const std::string path = m_Scratch.Path() + "/graph" + std::to_string(run) + ".wav";
        GetBootConfigData().Set("audio-output", ("wav:" + path).c_str());
        m_Audio->ReloadSoundSystem();
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
        int32_t outputType = 0;
        m_Audio->GetFMODSystem()->GetOutput(&outputType);
        ASSERT_EQ(AudioKit::OutputWaveFile, outputType);
        // The graph starts over: the first run's nodes go.
        Graph().Dispose();
        AudioClip& clip = Clip(Constant(48000, 0.5f));
        AudioSource& source = Source(&clip);
        source.Play(0.0);
        m_Audio->ProcessPendingStarts();
        SineThroughGain(0.5f);
        // Mixed here rather than by the manager's update, whose share follows the wall clock.
        ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetFMODSystem()->MixFrames(kFrames));
        source.Stop(true);
        m_Audio->CloseSoundSystem();

        SF_INFO info;
        const std::vector<float> written = AudioKitTest::ReadWave(path, &info);
        ASSERT_EQ(2, info.channels);
        ASSERT_EQ(int64_t(kFrames), int64_t(info.frames));
        const double clipLevel = written[0] - 0.5 * Sine1000(0);
        EXPECT_GT(clipLevel, 0.1);
        for (uint32_t f = 0; f < kFrames; ++f)
        {
            ASSERT_NEAR(written[2 * f] - 0.5 * Sine1000(f), clipLevel, 1e-5) << f;
            ASSERT_NEAR(written[2 * f + 1] - 0.5 * Sine1000(f), clipLevel, 1e-5) << f;
        }
        std::ifstream bytes(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_TRUE(log.Errors().empty());
}

// The kit's own mixer thread (the WAV output paced by the wall clock) runs the graph's node jobs on
// the workers while the main thread updates and keeps sending commands: the sine is heard at the
// gain's level from the block it started in to the end. Run under ThreadSanitizer as well.
TEST_F(AudioManagerDSPGraphTests, APacedOutputMixesTheGraphBesideTheMainThread)
{
    const std::string path = m_Scratch.Path() + "/paced.wav";
    GetBootConfigData().Set("audio-output", ("wav:" + path).c_str());
    SetBatchMode(false);
    TestLogCapture log;
    m_Audio->ReloadSoundSystem();
    ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    SineThroughGain(0.5f);
    // Gains of other nodes change and nodes come and go while the output runs.
    const auto start = std::chrono::steady_clock::now();
    int round = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700))
    {
        {
            DSPCommandBlock block(Graph());
            const AudioHandle extra = block.CreateNode(DSPGainJob(), DSPGainJob::kParameters, 1);
            block.AddInputPort(extra, 2, 2);
            block.AddOutputPort(extra, 2, 2);
            block.SetParameter<DSPGainJob>(extra, DSPGainJob::kGain, float(round % 3), 16);
            block.DestroyNode(extra);
        }
        AudioUpdate();
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_Audio->CloseSoundSystem();

    SF_INFO info;
    const std::vector<float> written = AudioKitTest::ReadWave(path, &info);
    ASSERT_EQ(2, info.channels);
    ASSERT_GT(info.frames, 8 * 1024);
    // The sine starts with its phase at 0 in the block its commands reached.
    size_t first = 0;
    while (first < size_t(info.frames) && written[2 * first] == 0.0f)
        ++first;
    ASSERT_LT(first, size_t(info.frames));
    const size_t onset = first > 0 ? first - 1 : 0; // the sine starts at exactly 0
    for (size_t f = onset; f < size_t(info.frames); ++f)
        ASSERT_NEAR(written[2 * f], 0.5 * Sine1000(f - onset), 1e-5) << f;
    EXPECT_TRUE(log.Errors().empty());
}
