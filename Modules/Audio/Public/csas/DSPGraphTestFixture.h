#pragma once
// A DSP graph made through the factory for each test (stereo, 16-frame blocks at 48 kHz), the
// log captured, and the test thread playing the mixing thread.

#include "Modules/Audio/Public/csas/DSPCommandBlock.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class DSPGraphTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kFrames = 16;
    static constexpr uint32_t kRate = 48000;

    void SetUp() override;
    void TearDown() override;

    // One block of the graph's channels x frames samples (BeginMix then ReadMix).
    std::vector<float> Mix(uint32_t frames = kFrames);
    // The messages logged since the last call.
    std::vector<std::string> TakeLog();
    // The node record a handle names once its commands ran (null when none).
    const DSPNode* Node(const AudioHandle& handle);
    int32_t LiveNodeCount() const;
    int32_t LiveConnectionCount() const;

    AudioHandle m_Handle;
    DSPGraph* m_Graph = nullptr;
    std::unique_ptr<TestLogCapture> m_Log;
    size_t m_LogRead = 0;
};

// A node kind writing its parameter 0 into every channel of output 0 (0 .. 100, default 0).
struct DSPConstantTestJob
{
    static const DSPParameterDescription kParameters[1];
    void Execute(DSPJobContext& context);
    void Update(const int32_t&) {}
};

// A pass-through node kind that notes the buffers it was given and posts an event with its
// block's clock when asked.
struct DSPProbeTestJob
{
    void Execute(DSPJobContext& context);
    void Update(const int32_t& postEvents) { this->postEvents = postEvents; }

    const float** seenInput = nullptr;
    const float** seenOutput = nullptr;
    int32_t postEvents = 0;
};
