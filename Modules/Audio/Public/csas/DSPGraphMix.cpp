// Mixing one block: the mix order, one job per node on the job system (each after the nodes that
// feed it), the per-node job memory, attenuated gathering, sample-accurate parameters, and the
// reading of the finished block.
#include "Modules/Audio/Public/csas/DSPGraph.h"

#include "Modules/Audio/Public/csas/DSPSampleProvider.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/csas/DSPGraph.cpp"

namespace
{
// The deferred-work queue of the graph whose node job runs on this thread.
thread_local DSPGraph* t_DeferringGraph = nullptr;

// Rounds up to a multiple of 16 bytes: 0 stays 0, 16 stays 16 and 20 becomes 32.
size_t AlignUp(size_t size)
{
    return (size + 15) & ~size_t(15);
}

// Walks a parameter's keys frame by frame from a block's start: the value moves linearly from
// the previous frame's value (at clock - 1) towards each key, which is released once passed.
class KeyWalk
{
public:
    // The stored value belongs to the last frame of the previous block, hence the clock one before
    // this block. The clock is signed so that a block starting at 0 can have its base at -1.
    KeyWalk(DSPParameter& parameter, dynamic_array<DSPParameterKey>& keys, uint64_t blockClock)
        : m_Parameter(parameter), m_Keys(keys), m_BaseClock(int64_t(blockClock) - 1)
    {
        std::memcpy(m_Base, parameter.value, sizeof(m_Base));
    }

    // The value of components [0, count) at clock t; t grows by one per call.
    void At(int64_t t, int count, float out[4])
    {
        // A loop, because several keys may lie before t. Each one passed becomes the new base and
        // its slot in the shared key array is reset; the next index is read before that reset
        // wipes it. A key exactly at t is still the target, so its value is reached on its own
        // frame.
        while (m_Parameter.firstKey >= 0 && t > int64_t(m_Keys[m_Parameter.firstKey].clock))
        {
            DSPParameterKey& reached = m_Keys[m_Parameter.firstKey];
            std::memcpy(m_Base, reached.value, sizeof(m_Base));
            m_BaseClock = int64_t(reached.clock);
            const int32_t next = reached.next;
            reached = DSPParameterKey();
            m_Parameter.firstKey = next;
        }
        // With no key left, the value of the last key passed holds.
        if (m_Parameter.firstKey < 0)
        {
            std::memcpy(out, m_Base, sizeof(float) * count);
            return;
        }
        const DSPParameterKey& target = m_Keys[m_Parameter.firstKey];
        // With a base of 0 at clock 99 and a key of 1 at clock 103, the span is 4: frame 100 gives
        // 0.25, frame 101 gives 0.5 and frame 103 gives 1. Frame 104 then releases the key.
        const int64_t span = int64_t(target.clock) - m_BaseClock;
        for (int c = 0; c < count; ++c)
        {
            const float slope = span == 0 ? 0.0f : (target.value[c] - m_Base[c]) / float(span);
            out[c] = m_Base[c] + slope * float(t - m_BaseClock);
        }
    }

private:
    DSPParameter& m_Parameter;
    dynamic_array<DSPParameterKey>& m_Keys;
    float m_Base[4];
    int64_t m_BaseClock;
};

// Components of the attenuation a port of this many channels uses.
int AttenuationComponents(int32_t channels)
{
    // Ports of 2, 3 or 4 channels have a gain per channel. Any other count, such as 1 or 6, uses
    // the first gain for all channels, as the last loop of Attenuate does.
    return channels == 4 || channels == 3 || channels == 2 ? channels : 1;
}

// destination (+)= source x gains over frames, gains per channel by the port's channel count.
void Attenuate(float* destination, const float* source, uint32_t frames, int32_t channels, const float gains[4], bool add)
{
    const size_t samples = size_t(frames) * size_t(channels);
    if (channels == 4 || channels == 2)
    {
        // Whole frames at once: one vector holds one 4-channel frame or two 2-channel frames.
        const __m128 g = channels == 4 ? _mm_loadu_ps(gains) : _mm_setr_ps(gains[0], gains[1], gains[0], gains[1]);
        size_t i = 0;
        // Unaligned loads and stores are needed because keyed attenuation calls this one frame at
        // a time, and a stereo frame may begin in the middle of a vector.
        for (; i + 4 <= samples; i += 4)
        {
            __m128 v = _mm_mul_ps(_mm_loadu_ps(source + i), g);
            if (add)
                v = _mm_add_ps(v, _mm_loadu_ps(destination + i));
            _mm_storeu_ps(destination + i, v);
        }
        // Takes what does not fill a vector. Three stereo frames are 6 samples: the vector loop
        // does 4 and this loop does samples 4 and 5 with gains 0 and 1. A single stereo frame is
        // done here entirely.
        for (; i < samples; ++i)
            destination[i] = (add ? destination[i] : 0.0f) + source[i] * gains[i % channels];
        return;
    }
    if (channels == 3)
    {
        for (size_t i = 0; i < samples; ++i)
            destination[i] = (add ? destination[i] : 0.0f) + source[i] * gains[i % 3];
        return;
    }
    for (size_t i = 0; i < samples; ++i)
        destination[i] = (add ? destination[i] : 0.0f) + source[i] * gains[0];
}

// True only when the connection changes nothing for the whole block: no key is pending and all
// four gains are exactly 1, whatever the channel count.
bool IsUnitGain(const DSPParameter& attenuation)
{
    return attenuation.firstKey < 0 && attenuation.value[0] == 1.0f && attenuation.value[1] == 1.0f && attenuation.value[2] == 1.0f &&
        attenuation.value[3] == 1.0f;
}
} // namespace

// ---- mix order -----------------------------------------------------------------------------------

void DSPGraph::ComputeTraversalOrder()
{
    for (DSPNode& node : m_Nodes)
    {
        std::fill(node.outputConnectionCounts.begin(), node.outputConnectionCounts.end(), 0);
        node.visitCount = 0;
    }
    m_TraversalOrder.clear();
    int32_t maxFanIn = 0;
    Visit(0, maxFanIn);
    // Room for the largest number of inputs is made once here, so gathering fences in BeginMix
    // need not grow the array.
    m_FenceScratch.reserve(size_t(maxFanIn), true);
}

// Recursion ends because Connect refuses cycles. If C feeds A and B, and both feed the root, C is
// listed once, ahead of A and B, and the root comes last; the largest fan-in is 2. C's output port
// then has a count of 2 when both connections leave from it.
void DSPGraph::Visit(int32_t index, int32_t& maxFanIn)
{
    // Depth-first: every node feeding this one is listed before it.
    DSPNode& node = m_Nodes[index];
    // Only the first visit goes on, so each connection into the node is counted once.
    if (node.visitCount++ > 0)
        return;
    int32_t fanIn = 0;
    for (int32_t c = node.firstInput; c >= 0; c = m_Connections[c].nextInput)
    {
        const DSPConnection& connection = m_Connections[c];
        ++m_Nodes[connection.sourceNode].outputConnectionCounts[connection.sourcePort];
        Visit(connection.sourceNode, maxFanIn);
        ++fanIn;
    }
    maxFanIn = std::max(maxFanIn, fanIn);
    m_TraversalOrder.push_back(index);
}

// ---- BeginMix ------------------------------------------------------------------------------------

void DSPGraph::WaitForMix()
{
    if (!m_Nodes.empty() && !m_Nodes[0].fence.IsNull())
        SyncFence(m_Nodes[0].fence);
}

// Starts one block: waits for the previous one, applies the queued commands, fixes the frame count
// and schedules the nodes. It returns without waiting for the jobs it started; ReadMix does that.
void DSPGraph::BeginMix(uint32_t sampleCount)
{
    if (GetJobQueue() == nullptr)
        return;
    // Commands change nodes, connections and keys that the node jobs read, and jobs hold pointers
    // into the node array, so the last mix must have ended first.
    WaitForMix();
    ExecuteCommands();
    DSPNode& root = m_Nodes[0];
    if (root.inputPorts.empty())
    {
        TRELM_ERROR("DSPGraph is not initialised, aborting mix");
        return;
    }
    const int32_t channels = root.outputPorts.empty() ? 0 : root.outputPorts[0].channels;
    if (channels <= 0)
    {
        TRELM_ERROR("DSPGraph initialized with 0 output channels, aborting mix");
        return;
    }
    // An empty order means it has to be worked out again; otherwise the one from the last block is
    // reused.
    if (m_TraversalOrder.empty())
        ComputeTraversalOrder();
    const uint32_t requested = sampleCount / uint32_t(channels);
    // The smaller of the buffer size and the whole frames asked for. With 512 buffer frames in
    // stereo, 512 samples give 256 frames and 2048 samples give 512. A count below one frame, zero
    // included, gives the full 512.
    m_FramesThisMix = m_BufferFrames < requested || sampleCount < uint32_t(channels) ? m_BufferFrames : requested;

    if (m_TraversalOrder.size() == 1)
    {
        // Only the root (nothing connected): its clearing and the clock's advance need no job.
        m_PublishedFenceLock.Lock();
        // No job runs for this block, so a waiter must find nothing to wait for.
        m_PublishedFence = JobFence();
        m_PublishedFenceLock.Unlock();
        RunNode(m_Nodes[0]);
        return;
    }
    JobBatchDispatcher dispatcher(kJobFlagNoDependency);
    for (const int32_t index : m_TraversalOrder)
    {
        DSPNode& node = m_Nodes[index];
        m_FenceScratch.clear();
        // The order lists sources first, so each fence read here already belongs to this block's
        // job.
        for (int32_t c = node.firstInput; c >= 0; c = m_Connections[c].nextInput)
            m_FenceScratch.push_back(m_Nodes[m_Connections[c].sourceNode].fence);
        JobFence dependency;
        dispatcher.CombineFences(dependency, m_FenceScratch.data(), int(m_FenceScratch.size()), kMemAudio);
        dispatcher.ScheduleJob(node.fence, &DSPGraph::ExecuteNodeJob, &node, dependency);
    }
    // The fence is published after the kick, so whoever waits on it waits for jobs that have been
    // handed over.
    dispatcher.KickJobs();
    m_PublishedFenceLock.Lock();
    m_PublishedFence = m_Nodes[0].fence;
    m_PublishedFenceLock.Unlock();
}

// Waits through a local copy of the root's fence, without touching the node array. The lock is
// held only for the copy, so a long wait does not keep BeginMix from publishing.
void DSPGraph::WaitForPublishedMix()
{
    m_PublishedFenceLock.Lock();
    const JobFence fence = m_PublishedFence;
    m_PublishedFenceLock.Unlock();
    if (!fence.IsNull())
        SyncFenceNoClear(fence);
}

// ---- the node job --------------------------------------------------------------------------------

void DSPGraph::ExecuteNodeJob(void* userData)
{
    DSPNode& node = *static_cast<DSPNode*>(userData);
    node.graph->RunNode(node);
}

// Runs one node for one block, after the nodes that feed it. It lays out the job memory, fills
// ports, parameters and providers, gathers the inputs and calls the node's function. The outputs
// stay in the node's job memory, where consumers read them.
void DSPGraph::RunNode(DSPNode& node)
{
    const bool isRoot = &node == &m_Nodes[0];
    const uint32_t frames = m_FramesThisMix;
    // The root advances the clock and runs last, so all nodes of a block see the same value.
    const uint64_t clock = GetDSPClock();
    ++node.jobRunCount;

    // 1. The job memory's shape; reused while it is unchanged.
    const int32_t inputCount = int32_t(node.inputPorts.size());
    const int32_t outputCount = int32_t(node.outputPorts.size());
    int32_t providerCount = 0;
    for (const dynamic_array<AudioSampleProvider*>& array : node.providerArrays)
        providerCount += int32_t(array.size());
    // Counted in floats, each buffer rounded up to 16 bytes: 257 stereo frames are 514 floats and
    // take 516. The count must cover all that takeSamples hands out below. The root's ports add
    // nothing, as they use the graph's output buffer or none.
    size_t samples = 0;
    int32_t connectedOutputs = 0;
    if (!isRoot)
    {
        // Each input is counted even if it later takes over its source's buffer, so the size does
        // not change when an attenuation does.
        for (const DSPPortDescription& port : node.inputPorts)
            samples += AlignUp(size_t(port.channels) * frames * sizeof(float)) / sizeof(float);
        for (int32_t p = 0; p < outputCount; ++p)
        {
            if (node.outputConnectionCounts[p] > 0)
            {
                ++connectedOutputs;
                samples += AlignUp(size_t(node.outputPorts[p].channels) * frames * sizeof(float)) / sizeof(float);
            }
        }
    }
    for (const DSPParameter& parameter : node.parameters)
    {
        if (parameter.firstKey >= 0)
            samples += AlignUp(frames * sizeof(float)) / sizeof(float);
    }
    // The values that decide the layout and size of the block. One connected output of two packs
    // into a single entry as 1 in the upper half and 2 in the lower.
    const uint64_t shape[6] = {uint64_t(inputCount), uint64_t(connectedOutputs) << 32 | uint64_t(outputCount), node.parameters.size(),
        node.providerArrays.size(), uint64_t(providerCount), samples};
    // The terms match the take calls below, each rounded in the same way; a field added to one
    // needs its counterpart in the other.
    const size_t headerBytes = AlignUp(sizeof(DSPJobContext)) + AlignUp(sizeof(DSPJobPort) * (inputCount + outputCount)) +
        AlignUp(sizeof(DSPJobParameter) * node.parameters.size()) + AlignUp(sizeof(int32_t) * node.providerArrays.size()) +
        AlignUp(sizeof(AudioSampleProvider*) * providerCount);
    if (node.jobMemory == nullptr || std::memcmp(shape, node.jobMemoryShape, sizeof(shape)) != 0)
    {
        if (node.jobMemory != nullptr)
            TRELM_FREE(kMemAudio, node.jobMemory);
        node.jobMemory = TRELM_MALLOC_ALIGNED(kMemAudio, headerBytes + samples * sizeof(float), 16);
        std::memcpy(node.jobMemoryShape, shape, sizeof(shape));
    }
    char* cursor = static_cast<char*>(node.jobMemory);
    // Hands out the next piece of the block and moves on by the rounded size, so each piece starts
    // on a 16-byte boundary.
    auto take = [&cursor](size_t bytes) {
        char* at = cursor;
        cursor += AlignUp(bytes);
        return at;
    };
    DSPJobContext& context = *reinterpret_cast<DSPJobContext*>(take(sizeof(DSPJobContext)));
    context.dspClock = clock;
    context.bufferFrames = m_BufferFrames;
    context.sampleRate = m_SampleRate;
    context.frames = frames;
    context.node = &node;
    DSPJobPort* ports = reinterpret_cast<DSPJobPort*>(take(sizeof(DSPJobPort) * (inputCount + outputCount)));
    context.inputs = ports;
    context.inputCount = inputCount;
    context.outputs = ports + inputCount;
    context.outputCount = outputCount;
    context.parameters = reinterpret_cast<DSPJobParameter*>(take(sizeof(DSPJobParameter) * node.parameters.size()));
    context.parameterCount = int32_t(node.parameters.size());
    context.providerArrayStarts = reinterpret_cast<int32_t*>(take(sizeof(int32_t) * node.providerArrays.size()));
    context.providerArrayCount = int32_t(node.providerArrays.size());
    context.providers = reinterpret_cast<AudioSampleProvider**>(take(sizeof(AudioSampleProvider*) * providerCount));
    context.providerCount = providerCount;
    // The samples begin right behind the last header piece.
    float* sampleArea = reinterpret_cast<float*>(cursor);
    auto takeSamples = [&sampleArea](size_t count) {
        float* at = sampleArea;
        sampleArea += AlignUp(count * sizeof(float)) / sizeof(float);
        // The block is reused from mix to mix, so old samples must be cleared before a job sees
        // them.
        std::memset(at, 0, count * sizeof(float));
        return at;
    };

    // 2. Input ports start without buffers; a sole unit-gain consumer takes its source's buffer.
    for (int32_t p = 0; p < inputCount; ++p)
        context.inputs[p] = {node.inputPorts[p].channels, node.inputPorts[p].format, nullptr, 0};
    if (!isRoot)
    {
        for (int32_t c = node.firstInput; c >= 0; c = m_Connections[c].nextInput)
        {
            const DSPConnection& connection = m_Connections[c];
            DSPNode& source = m_Nodes[connection.sourceNode];
            DSPJobPort& input = context.inputs[connection.destinationPort];
            // The buffer may change hands only if the gain is exactly 1, this port has none yet
            // and no other connection reads that output. With a second reader, the other node
            // would see samples that this one has mixed into or changed.
            if (!IsUnitGain(connection.attenuation) || input.buffer != nullptr || source.jobMemory == nullptr ||
                source.outputConnectionCounts[connection.sourcePort] != 1)
                continue;
            DSPJobPort& output = static_cast<DSPJobContext*>(source.jobMemory)->outputs[connection.sourcePort];
            if (output.buffer == nullptr)
                continue;
            input.buffer = output.buffer;
            input.hasData = 1;
            // Step 6 skips outputs without a buffer, so the samples taken over are not added a
            // second time.
            output.buffer = nullptr;
        }
    }

    // 3. The remaining buffers, zero-filled.
    for (int32_t p = 0; p < inputCount; ++p)
    {
        DSPJobPort& input = context.inputs[p];
        const size_t count = size_t(input.channels) * frames;
        if (input.buffer != nullptr)
            continue;
        if (isRoot)
        {
            // The root mixes straight into the graph's output buffer, which ReadMix copies from.
            // The clearing is bounded by that buffer's own size.
            input.buffer = m_OutputBuffer;
            std::memset(m_OutputBuffer, 0, std::min(count, m_OutputBufferSamples) * sizeof(float));
        }
        else
        {
            input.buffer = takeSamples(count);
        }
    }
    for (int32_t p = 0; p < outputCount; ++p)
    {
        const DSPPortDescription& port = node.outputPorts[p];
        // An output that no listed node reads gets no buffer, and its job finds null there.
        const bool connected = !isRoot && node.outputConnectionCounts[p] > 0;
        context.outputs[p] = {port.channels, port.format, connected ? takeSamples(size_t(port.channels) * frames) : nullptr, 0};
    }

    // 4. Parameters: the current value, or one value per frame along the keys.
    for (size_t i = 0; i < node.parameters.size(); ++i)
    {
        DSPParameter& parameter = node.parameters[i];
        DSPJobParameter& out = context.parameters[i];
        if (parameter.firstKey < 0)
        {
            // A null array tells the job that one value holds for the whole block.
            out = {nullptr, parameter.value[0]};
            continue;
        }
        const DSPParameterDescription& description = node.parameterDescriptions[i];
        float* values = takeSamples(frames);
        KeyWalk walk(parameter, m_Keys, clock);
        float value[4] = {parameter.value[0], 0.0f, 0.0f, 0.0f};
        for (uint32_t f = 0; f < frames; ++f)
        {
            walk.At(int64_t(clock + f), 1, value);
            // Only the result is limited to the parameter's range. The walk keeps its own base
            // unclamped, so the line towards a key outside the range keeps its slope.
            value[0] = std::clamp(value[0], description.minimum, description.maximum);
            values[f] = value[0];
        }
        // The last frame's value is where the next block's walk begins. A block of 512 frames at
        // clock 1024 ends on frame 1535, the base clock of a block starting at 1536.
        parameter.value[0] = parameter.value[1] = parameter.value[2] = parameter.value[3] = value[0];
        out = {values, value[0]};
    }

    // 5. Providers whose ID is gone are released and passed as none.
    int32_t provider = 0;
    for (size_t a = 0; a < node.providerArrays.size(); ++a)
    {
        dynamic_array<AudioSampleProvider*>& array = node.providerArrays[a];
        // Arrays of 2, 0 and 1 providers start at 0, -1 and 2 in the flat list.
        context.providerArrayStarts[a] = array.empty() ? -1 : provider;
        for (AudioSampleProvider*& entry : array)
        {
            if (entry != nullptr && !AudioSampleProvider::Exists(entry->GetID()))
                DSPSampleProviderSlots::Release(entry);
            context.providers[provider++] = entry;
        }
    }

    // 6. Inputs gathered through their connections' attenuations.
    for (int32_t c = node.firstInput; c >= 0; c = m_Connections[c].nextInput)
    {
        DSPConnection& connection = m_Connections[c];
        DSPNode& source = m_Nodes[connection.sourceNode];
        if (source.jobMemory == nullptr)
            continue;
        // The source's job has finished, so its context still holds this block's output ports.
        const DSPJobPort& output = static_cast<DSPJobContext*>(source.jobMemory)->outputs[connection.sourcePort];
        if (output.buffer == nullptr)
            continue;
        DSPJobPort& input = context.inputs[connection.destinationPort];
        const int32_t channels = input.channels;
        const int components = AttenuationComponents(channels);
        if (connection.attenuation.firstKey < 0)
        {
            // The first input of a port overwrites and later ones add. A port that took over a
            // buffer in step 2 already has data, so its other inputs are added to it.
            Attenuate(input.buffer, output.buffer, frames, channels, connection.attenuation.value, input.hasData != 0);
        }
        else
        {
            KeyWalk walk(connection.attenuation, m_Keys, clock);
            float gains[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (uint32_t f = 0; f < frames; ++f)
            {
                walk.At(int64_t(clock + f), components, gains);
                // A gain below zero becomes silence instead of an inverted signal.
                for (int k = 0; k < components; ++k)
                    gains[k] = std::clamp(gains[k], 0.0f, FLT_MAX);
                // A single gain is copied to all four components, since IsUnitGain compares all
                // four.
                if (components == 1)
                    gains[1] = gains[2] = gains[3] = gains[0];
                Attenuate(input.buffer + size_t(f) * channels, output.buffer + size_t(f) * channels, 1, channels, gains, input.hasData != 0);
            }
            // Kept as the starting gains for the next block.
            std::memcpy(connection.attenuation.value, gains, sizeof(gains));
        }
        input.hasData = 1;
    }

    // 7. Ports nothing reached are silent (their buffers were zero-filled).
    for (int32_t p = 0; p < inputCount; ++p)
        context.inputs[p].hasData = 1;

    // 8. The job itself, or for the root the clock's advance.
    if (isRoot)
    {
        // Done last, after the output buffer is complete. The root calls no node function.
        m_DSPClock.store(clock + frames, std::memory_order_release);
        return;
    }
    if (node.functions != nullptr && node.functions->execute != nullptr)
    {
        // The previous value is put back instead of null, so a node job run from inside another on
        // the same thread leaves the outer job's graph in place.
        DSPGraph* outer = t_DeferringGraph;
        t_DeferringGraph = this;
        node.functions->execute(node.jobData, context);
        t_DeferringGraph = outer;
    }
    // A job gives up a provider by setting its entry in the context to null. This walk goes in the
    // order of step 5, so the flat index meets the same array entries.
    provider = 0;
    for (dynamic_array<AudioSampleProvider*>& array : node.providerArrays)
    {
        for (AudioSampleProvider*& entry : array)
        {
            if (entry != nullptr && context.providers[provider] == nullptr)
                DSPSampleProviderSlots::Release(entry);
            ++provider;
        }
    }
}

// ---- deferred work -------------------------------------------------------------------------------

void DSPGraph::DeferToEndOfBlock(DSPDeferredCallback callback, void* data)
{
    DSPGraph* graph = t_DeferringGraph;
    if (graph == nullptr)
    {
        // Not inside a node job: nothing to wait for.
        callback(data);
        return;
    }
    AtomicNode* entry = graph->TakeEntry();
    entry->SetData(0, reinterpret_cast<void*>(callback));
    entry->SetData(1, data);
    graph->m_DeferredWork[graph->m_CurrentDeferred.load(std::memory_order_relaxed)]->Enqueue(entry);
}

void DSPGraph::RunDeferredCallbacks()
{
    // Callbacks deferred from now on go to the other queue.
    const int32_t drained = m_CurrentDeferred.load(std::memory_order_relaxed);
    // Switching queues first keeps the drain finite, as nothing deferred later joins the queue
    // being emptied.
    m_CurrentDeferred.store(1 - drained, std::memory_order_relaxed);
    while (AtomicNode* entry = m_DeferredWork[drained]->Dequeue())
    {
        DSPDeferredCallback callback = reinterpret_cast<DSPDeferredCallback>(entry->GetData(0));
        void* data = entry->GetData(1);
        // The callback and its data are read before the entry goes back, because it may be reused
        // from then on.
        ReturnEntry(entry);
        // Jobs it schedules through the job API start at once (no batch is held on this thread).
        callback(data);
    }
}

// ---- ReadMix -------------------------------------------------------------------------------------

bool DSPGraph::ReadMix(float* destination, uint32_t sampleCount)
{
    if (GetJobQueue() == nullptr)
        return false;
    WaitForMix();
    if (m_OutputBuffer == nullptr)
    {
        TRELM_ERROR("DSPGraph is not initialised, aborting ReadMix");
        return false;
    }
    const int32_t channels = GetOutputChannels();
    const uint32_t expected = uint32_t(channels) * m_FramesThisMix;
    // The length must match exactly: 2 channels and 512 frames expect 1024 samples, and 960 is
    // refused rather than copied in part.
    if (sampleCount != expected)
    {
        // Once per distinct text: channels, frames and the count given make the text.
        const MismatchText text = {channels, m_FramesThisMix, sampleCount};
        if (std::find(m_LoggedMismatches.begin(), m_LoggedMismatches.end(), text) == m_LoggedMismatches.end())
        {
            m_LoggedMismatches.push_back(text);
            TRELM_ERROR("Channel or buffer mismatch in DSPGraph.ReadMix, re-init the DSPGraph with matching speaker and buffer size configurations\n\n"
                "Expected buffer length of %d (%d, %d) but got %d.",
                int(expected), channels, int(m_FramesThisMix), int(sampleCount));
        }
        return false;
    }
    std::memcpy(destination, m_OutputBuffer, size_t(sampleCount) * sizeof(float));
    RunDeferredCallbacks();
    return true;
}
