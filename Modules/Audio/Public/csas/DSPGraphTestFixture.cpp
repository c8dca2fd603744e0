/*
 * Gives the DSP graph tests their shared set-up, helpers and two node kinds. Log capture starts
 * before the graph is made and ends after the factory is shut down, so messages from either end
 * are caught. Mix drives one whole block on the calling thread, and TakeLog moves a read position
 * through the captured records, so a message is handed out once. The two jobs run inside a mix and
 * reach the test through their output, through pointers the test supplied or through events.
 */
#include "Modules/Audio/Public/csas/DSPGraphTestFixture.h"

#include "Modules/Audio/Public/csas/DSPGraphFactory.h"

#include <cstring>

const DSPParameterDescription DSPConstantTestJob::kParameters[1] = {{0.0f, 100.0f, 0.0f}};

void DSPConstantTestJob::Execute(DSPJobContext& context)
{
    DSPJobPort& out = context.outputs[0];
    if (out.buffer == nullptr)
        return;
    for (uint32_t f = 0; f < context.frames; ++f)
        for (int32_t c = 0; c < out.channels; ++c)
            out.buffer[f * out.channels + c] = context.parameters[0].At(f);
}

void DSPProbeTestJob::Execute(DSPJobContext& context)
{
    if (context.inputCount < 1 || context.outputCount < 1)
        return;
    if (seenInput != nullptr)
        *seenInput = context.inputs[0].buffer;
    if (seenOutput != nullptr)
        *seenOutput = context.outputs[0].buffer;
    if (context.outputs[0].buffer != nullptr)
        std::memcpy(context.outputs[0].buffer, context.inputs[0].buffer, sizeof(float) * context.frames * context.outputs[0].channels);
    // The payload is the clock of this block, so two blocks of 16 frames post 0 and then 16.
    if (postEvents != 0)
        context.PostEvent(postEvents, &context.dspClock, sizeof(context.dspClock));
}

void DSPGraphTest::SetUp()
{
    m_Log = std::make_unique<TestLogCapture>();
    m_Handle = DSPGraphFactory::Get().CreateGraph(2, 2, kFrames, kRate, 1);
    m_Graph = DSPGraphFactory::Get().GetGraph(m_Handle);
    ASSERT_NE(m_Graph, nullptr);
}

void DSPGraphTest::TearDown()
{
    DSPGraphFactory::Get().DestroyGraph(m_Handle);
    DSPGraphFactory::Shutdown();
    m_Log.reset();
}

std::vector<float> DSPGraphTest::Mix(uint32_t frames)
{
    const uint32_t count = frames * uint32_t(m_Graph->GetOutputChannels());
    // The filler makes samples that ReadMix did not write stand out from silence.
    std::vector<float> out(count, -99.0f);
    m_Graph->BeginMix(count);
    m_Graph->ReadMix(out.data(), count);
    return out;
}

std::vector<std::string> DSPGraphTest::TakeLog()
{
    std::vector<std::string> taken;
    const std::vector<TestLogCapture::Record> records = m_Log->Records();
    for (size_t i = m_LogRead; i < records.size(); ++i)
        taken.push_back(records[i].message);
    m_LogRead = records.size();
    return taken;
}

const DSPNode* DSPGraphTest::Node(const AudioHandle& handle)
{
    return m_Graph->ResolveNode(handle);
}

int32_t DSPGraphTest::LiveNodeCount() const
{
    int32_t count = 0;
    // A freed slot stays in the table with a null handle; the root counts as live.
    for (const DSPNode& node : m_Graph->GetNodes())
        count += node.handle.IsNull() ? 0 : 1;
    return count;
}

int32_t DSPGraphTest::LiveConnectionCount() const
{
    int32_t count = 0;
    for (const DSPConnection& connection : m_Graph->GetConnections())
        count += connection.handle.IsNull() ? 0 : 1;
    return count;
}
