/*
 * Turns each call into a heap payload appended to one command block of the graph. The constructor
 * opens the block, Add allocates and queues a payload, the calling method fills it in, and
 * Complete hands the block over once. After that Add returns null, and methods that already hold
 * something for the command (a handle, job data, a provider) give it back. CreateNode and Connect
 * take their handle from the graph's allocator at once, so later commands in the same block can
 * name an object before it exists.
 */
#include "Modules/Audio/Public/csas/DSPCommandBlock.h"

#include "Modules/Audio/Public/csas/AtomicAudioHandleAllocator.h"
#include "Modules/Audio/Public/csas/DSPGraphCommands.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

DSPCommandBlock::DSPCommandBlock(DSPGraph& graph)
    : m_Graph(graph)
    , m_Block(graph.CreateCommandBlock())
{
}

DSPCommandBlock::~DSPCommandBlock()
{
    Complete();
}

void DSPCommandBlock::Complete()
{
    if (m_Block.IsNull())
        return;
    m_Graph.CompleteCommandBlock(m_Block);
    // Nulling the handle makes a second Complete do nothing, so the destructor can follow an
    // explicit call; it is also how Add knows the block is closed.
    m_Block = AudioHandle();
}

void* DSPCommandBlock::AllocateJobData(size_t size, size_t alignment)
{
    // A size of 0 asks for 1 byte; an alignment of 8 is raised to 16, while 64 stays. CreateNode
    // and UpdateJob free this memory under the same label, so the two must change together.
    return TRELM_MALLOC_ALIGNED(kMemAudio, size > 0 ? size : 1, alignment > 16 ? alignment : 16);
}

// extraBytes is room behind the struct for arrays of varying length. The payload is already in the
// block when it is returned, so the caller must finish filling it before Complete. Null means that
// no command was added and the caller still owns whatever it meant to pass on.
template<class Payload>
Payload* DSPCommandBlock::Add(uint32_t type, size_t extraBytes)
{
    static_assert(std::is_trivially_copyable_v<Payload>, "payloads are plain bytes");
    void* memory = TRELM_MALLOC(kMemTempJobAsync, sizeof(Payload) + extraBytes);
    std::memset(memory, 0, sizeof(Payload) + extraBytes);
    Payload* payload = static_cast<Payload*>(memory);
    // A completed block takes no more commands.
    if (m_Block.IsNull())
    {
        TRELM_FREE(kMemTempJobAsync, memory);
        return nullptr;
    }
    if (!m_Graph.AddCommand(m_Block, type, payload))
        return nullptr;
    return payload;
}

// Takes over jobData: it travels in the command, or is destroyed and freed here when the command
// cannot be added.
AudioHandle DSPCommandBlock::CreateNode(void* jobData, const void* jobType, const DSPJobFunctions* functions, const DSPParameterDescription* parameters,
    int32_t parameterCount, const DSPSampleProviderArrayDescription* providerArrays, int32_t providerArrayCount)
{
    // A negative count would become a huge size once converted to size_t, so it counts as 0.
    parameterCount = parameterCount > 0 ? parameterCount : 0;
    providerArrayCount = providerArrayCount > 0 ? providerArrayCount : 0;
    const size_t parameterBytes = sizeof(DSPParameterDescription) * size_t(parameterCount);
    const size_t arrayBytes = sizeof(DSPSampleProviderArrayDescription) * size_t(providerArrayCount);
    const AudioHandle node = m_Graph.GetHandleAllocator().Allocate();
    // One allocation holds the command, then the parameters, then the provider arrays. With 2
    // parameters, the arrays start two descriptions after the command's end.
    DSPCreateNodeCommand* command = Add<DSPCreateNodeCommand>(kDSPCommandCreateNode, parameterBytes + arrayBytes);
    if (command == nullptr)
    {
        // The job's type is no longer known here, so its function table ends the object before the
        // raw memory is freed.
        functions->destroy(jobData);
        TRELM_FREE(kMemAudio, jobData);
        m_Graph.GetHandleAllocator().Free(node);
        return AudioHandle();
    }
    char* trailing = reinterpret_cast<char*>(command + 1);
    // The pointers default to null, which memcpy must not be given even for 0 bytes.
    if (parameterBytes > 0)
        std::memcpy(trailing, parameters, parameterBytes);
    if (arrayBytes > 0)
        std::memcpy(trailing + parameterBytes, providerArrays, arrayBytes);
    command->node = node;
    command->jobData = jobData;
    command->jobType = jobType;
    command->functions = functions;
    // With no parameters this still points just behind the command, so readers must go by
    // parameterCount and not test for null; the same holds for providerArrays.
    command->parameters = reinterpret_cast<DSPParameterDescription*>(trailing);
    command->parameterCount = parameterCount;
    command->providerArrays = reinterpret_cast<DSPSampleProviderArrayDescription*>(trailing + parameterBytes);
    command->providerArrayCount = providerArrayCount;
    return node;
}

void DSPCommandBlock::AddPort(const AudioHandle& node, int32_t channels, int32_t format, bool input)
{
    if (DSPAddPortCommand* command = Add<DSPAddPortCommand>(kDSPCommandAddPort))
        *command = {node, {channels, format}, input ? 1 : 0};
}

void DSPCommandBlock::AddInputPort(const AudioHandle& node, int32_t channels, int32_t format)
{
    AddPort(node, channels, format, true);
}

void DSPCommandBlock::AddOutputPort(const AudioHandle& node, int32_t channels, int32_t format)
{
    AddPort(node, channels, format, false);
}

void DSPCommandBlock::DestroyNode(const AudioHandle& node)
{
    if (DSPDestroyNodeCommand* command = Add<DSPDestroyNodeCommand>(kDSPCommandDestroyNode))
        command->node = node;
}

AudioHandle DSPCommandBlock::Connect(const AudioHandle& source, int32_t outputPort, const AudioHandle& destination, int32_t inputPort)
{
    const AudioHandle connection = m_Graph.GetHandleAllocator().Allocate();
    DSPConnectCommand* command = Add<DSPConnectCommand>(kDSPCommandConnect);
    if (command == nullptr)
    {
        // The handle was taken before Add could refuse, and nobody else knows it yet, so its
        // record goes back to the pool here.
        m_Graph.GetHandleAllocator().Free(connection);
        return AudioHandle();
    }
    *command = {connection, source, outputPort, destination, inputPort};
    return connection;
}

void DSPCommandBlock::Disconnect(const AudioHandle& connection)
{
    if (DSPDisconnectCommand* command = Add<DSPDisconnectCommand>(kDSPCommandDisconnect))
        command->connection = connection;
}

void DSPCommandBlock::DisconnectNodes(const AudioHandle& source, int32_t outputPort, const AudioHandle& destination, int32_t inputPort)
{
    // Names the connection by its two ends, so the caller need not have kept the handle from
    // Connect.
    if (DSPDisconnectNodesCommand* command = Add<DSPDisconnectNodesCommand>(kDSPCommandDisconnectNodes))
        *command = {source, outputPort, destination, inputPort};
}

void DSPCommandBlock::SetAttenuation(const AudioHandle& connection, float value, uint32_t interpolationLength)
{
    // One value fills all four entries: 0.5 is sent as {0.5, 0.5, 0.5, 0.5}.
    const float values[4] = {value, value, value, value};
    SetAttenuation(connection, values, interpolationLength);
}

void DSPCommandBlock::SetAttenuation(const AudioHandle& connection, const float value[4], uint32_t interpolationLength)
{
    if (DSPSetAttenuationCommand* command = Add<DSPSetAttenuationCommand>(kDSPCommandSetAttenuation))
    {
        command->connection = connection;
        // The value parameter is really a pointer despite its [4], so the byte count has to come
        // from the command's own array.
        std::memcpy(command->value, value, sizeof(command->value));
        command->interpolationLength = interpolationLength;
    }
}

void DSPCommandBlock::AddAttenuationKey(const AudioHandle& connection, uint64_t dspClock, float value, bool sustain)
{
    if (DSPAddAttenuationKeyCommand* command = Add<DSPAddAttenuationKeyCommand>(kDSPCommandAddAttenuationKey))
        *command = {connection, dspClock, {value, value, value, value}, sustain ? 1 : 0};
}

void DSPCommandBlock::SetParameter(const AudioHandle& node, const void* jobType, int32_t index, float value, uint32_t interpolationLength)
{
    // jobType goes along because an index has meaning only within one job's list: 0 is the
    // frequency of DSPSineJob but the gain of DSPGainJob.
    if (DSPSetParameterCommand* command = Add<DSPSetParameterCommand>(kDSPCommandSetParameter))
        *command = {node, jobType, index, value, interpolationLength};
}

void DSPCommandBlock::AddParameterKey(const AudioHandle& node, const void* jobType, int32_t index, uint64_t dspClock, float value, bool sustain)
{
    if (DSPAddParameterKeyCommand* command = Add<DSPAddParameterKeyCommand>(kDSPCommandAddParameterKey))
        *command = {node, jobType, index, dspClock, value, sustain ? 1 : 0};
}

void DSPCommandBlock::UpdateJob(const AudioHandle& node, void* updateData, const void* jobType, DSPJobUpdateFunction update, const AudioHandle& request)
{
    DSPUpdateNodeJobCommand* command = Add<DSPUpdateNodeJobCommand>(kDSPCommandUpdateNodeJob);
    if (command == nullptr)
    {
        // No command took the data, so it is freed here. The template admits only trivially
        // copyable updates, so no destructor has to run.
        TRELM_FREE(kMemAudio, updateData);
        return;
    }
    *command = {node, updateData, jobType, update, request};
}

void DSPCommandBlock::AddSampleProvider(const AudioHandle& node, uint32_t providerID, int32_t arrayIndex, int32_t index, bool insert)
{
    AudioSampleProvider* provider = nullptr;
    // ID 0 skips the lookup, and the command still goes out, with a null provider.
    if (providerID != 0)
        AudioSampleProvider::Acquire(providerID, provider);
    DSPAddSampleProviderCommand* command = Add<DSPAddSampleProviderCommand>(kDSPCommandAddSampleProvider);
    if (command == nullptr)
    {
        // Without a command to carry it, the reference from Acquire has to be dropped here.
        if (provider != nullptr)
            SharedObject::Release(provider);
        return;
    }
    *command = {node, provider, arrayIndex, index, insert ? 1 : 0};
}

void DSPCommandBlock::SetSampleProvider(const AudioHandle& node, uint32_t providerID, int32_t arrayIndex, int32_t index)
{
    AddSampleProvider(node, providerID, arrayIndex, index, false);
}

void DSPCommandBlock::InsertSampleProvider(const AudioHandle& node, uint32_t providerID, int32_t arrayIndex, int32_t index)
{
    AddSampleProvider(node, providerID, arrayIndex, index, true);
}

void DSPCommandBlock::RemoveSampleProvider(const AudioHandle& node, int32_t arrayIndex, int32_t index)
{
    // Carries only the slot's position; no provider is looked up or acquired for a removal.
    if (DSPRemoveSampleProviderCommand* command = Add<DSPRemoveSampleProviderCommand>(kDSPCommandRemoveSampleProvider))
        *command = {node, arrayIndex, index};
}
