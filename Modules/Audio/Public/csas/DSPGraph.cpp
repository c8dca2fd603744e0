/*
 * Implements the control side of a DSP graph: commands are gathered in blocks, sent as batches
 * through a lock-free queue, and run against the node and connection tables by ExecuteCommands.
 * Results travel back as events on a second queue, which ProcessEvents drains, calling update
 * request callbacks and node event handlers. Both queues draw their entries from one shared free
 * list. Handles carry a slot index as payload, and node and connection lookups compare the slot's
 * stored handle before using it. Slot 0 of the node table is the root, created with the graph and
 * destroyed only by the destructor. Teardown order matters: pending work runs or is discarded
 * before nodes, blocks and queues are released.
 */
#include "Modules/Audio/Public/csas/DSPGraph.h"

#include "Modules/Audio/Public/csas/AtomicAudioHandleAllocator.h"
#include "Modules/Audio/Public/csas/DSPGraphCommands.h"
#include "Modules/Audio/Public/csas/DSPSampleProvider.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <cstring>
#include <new>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/csas/DSPGraph.cpp"

// The type decides which struct the payload is cast to in ExecuteCommand, so a mismatched pair
// would read the wrong layout.
struct DSPGraph::Command
{
    uint32_t type;
    // Owned by the command from AddCommand on. Null for commands without arguments, such as the
    // clear and the cleanup request.
    void* payload;
};

// A reusable slot in which commands collect before they are sent. The table holds pointers, so a
// block keeps its address when the table grows.
struct DSPGraph::CommandBlock
{
    // True from CreateCommandBlock to CompleteCommandBlock. AddCommand and CompleteCommandBlock
    // refuse a slot where it is false.
    bool inUse = false;
    dynamic_array<Command> commands{kMemAudio};
};

// One registration. All three fields together identify it on removal, so the same function may be
// registered with different user data.
struct DSPGraph::NodeEventHandler
{
    int32_t key;
    DSPNodeEventHandler handler;
    void* userData;
};

namespace
{
constexpr int32_t kNodeGrowth = 64;
constexpr int32_t kCommandBlockGrowth = 16;

// A batch of commands as it travels on the command queue.
struct CommandBatch
{
    // Filled by swapping with the block's array, so no command is copied and the block can be
    // reused at once.
    dynamic_array<DSPGraph::Command> commands{kMemAudio};
};

// Must use the label that payloads are allocated under, kMemTempJobAsync, unlike the other frees
// here, which use kMemAudio.
void FreePayload(void* payload)
{
    if (payload != nullptr)
        TRELM_FREE(kMemTempJobAsync, payload);
}

void DrainAndDestroy(AtomicQueue* queue)
{
    // Deletes the entries but not what their data slots point to, so queued commands and events
    // have to be dealt with before this runs.
    while (AtomicNode* node = queue->Dequeue())
        TRELM_DELETE(node, kMemAudio);
    AtomicQueue::Destroy(queue, kMemAudio);
}
} // namespace

// ---- construction --------------------------------------------------------------------------------

DSPGraph::DSPGraph(AudioHandle ownHandle, AtomicAudioHandleAllocator& handles)
    : m_OwnHandle(ownHandle)
    , m_Handles(handles)
    , m_CommandQueue(AtomicQueue::Create(kMemAudio))
    , m_EventQueue(AtomicQueue::Create(kMemAudio))
    , m_FreeEntries(AtomicQueue::Create(kMemAudio))
{
    m_DeferredWork[0] = AtomicQueue::Create(kMemAudio);
    m_DeferredWork[1] = AtomicQueue::Create(kMemAudio);
    // The root takes slot 0 for the graph's whole life. Searches for free slots and ClearNodes
    // start at 1 to leave it alone. It has no ports until Initialize gives it some.
    DSPNode& root = m_Nodes.emplace_back();
    root.graph = this;
    m_RootNode = m_Handles.Allocate();
    m_RootNode.SetPayload(0);
    root.handle = m_RootNode;
}

DSPGraph::~DSPGraph()
{
    // Node jobs of a running block still use the tables that the next steps change and free.
    WaitForMix();
    // Running the pending commands, rather than dropping them, lets update requests still get
    // their outcome in the ProcessEvents call that follows.
    ExecuteCommands();
    ProcessEvents(false);
    // What those events queued (a cleanup answer's clear) is moot: the nodes go here.
    DiscardCommands();
    // Clears without the warning, since nodes left over at destruction are released here as a
    // matter of course.
    ClearNodes(false);
    // The root goes last, with the tables.
    DestroyNode(0);
    for (DSPNodeUpdateRequest& request : m_UpdateRequests)
    {
        if (!request.handle.IsNull())
            DisposeUpdateRequest(request.handle);
    }
    // Covers blocks that were opened but never completed. Completed ones have an empty array,
    // because their commands were swapped into a batch.
    for (CommandBlock* block : m_CommandBlocks)
    {
        for (const Command& command : block->commands)
            FreePayload(command.payload);
        TRELM_DELETE(block, kMemAudio);
    }
    // Deferred work is split over a pair of queues, hence two calls before both queues are
    // destroyed.
    RunDeferredCallbacks();
    RunDeferredCallbacks();
    DrainAndDestroy(m_CommandQueue);
    DrainAndDestroy(m_EventQueue);
    DrainAndDestroy(m_DeferredWork[0]);
    DrainAndDestroy(m_DeferredWork[1]);
    DrainAndDestroy(m_FreeEntries);
    if (m_OutputBuffer != nullptr)
        TRELM_FREE(kMemAudio, m_OutputBuffer);
}

void DSPGraph::Initialize(int32_t format, int32_t channels, uint32_t bufferFrames, uint32_t sampleRate, int32_t flag)
{
    // The ports and the output buffer are replaced below, so no block may be in flight.
    WaitForMix();
    m_SampleRate = sampleRate;
    m_BufferFrames = bufferFrames;
    m_Flag = flag;
    DSPNode& root = m_Nodes[0];
    // Connections survive only if the root keeps its shape. Going from 2 to 6 channels removes the
    // inputs; a change of sample rate or buffer length alone keeps them. On the first call there
    // are no ports and nothing to remove.
    if (!root.inputPorts.empty() && (root.inputPorts[0].channels != channels || root.inputPorts[0].format != format))
    {
        RemoveConnectionsOf(0, true, false);
        m_TraversalOrder.clear();
    }
    const DSPPortDescription port = {channels, format};
    root.inputPorts.clear();
    root.inputPorts.push_back(port);
    root.outputPorts.clear();
    root.outputPorts.push_back(port);
    // Runs parallel to outputPorts, one count per port, so it is rebuilt together with it.
    root.outputConnectionCounts.clear();
    root.outputConnectionCounts.push_back(0);
    if (m_OutputBuffer != nullptr)
        TRELM_FREE(kMemAudio, m_OutputBuffer);
    // Samples are frames times channels: 2 channels of 1024 frames give 2048 floats. A negative
    // channel count is treated as 0.
    m_OutputBufferSamples = size_t(channels > 0 ? channels : 0) * bufferFrames;
    // Asks for at least one float, so the buffer has storage even when the sample count is 0. The
    // block is aligned to 16 bytes.
    m_OutputBuffer = static_cast<float*>(TRELM_MALLOC_ALIGNED(kMemAudio, (m_OutputBufferSamples > 0 ? m_OutputBufferSamples : 1) * sizeof(float), 16));
    std::memset(m_OutputBuffer, 0, m_OutputBufferSamples * sizeof(float));
}

int32_t DSPGraph::GetOutputChannels() const
{
    // Before Initialize the root has no ports, and the answer is 0.
    const DSPNode& root = m_Nodes[0];
    return root.outputPorts.empty() ? 0 : root.outputPorts[0].channels;
}

// ---- queue entries -------------------------------------------------------------------------------

AtomicNode* DSPGraph::TakeEntry()
{
    // Reuses a returned entry if there is one and allocates only when the free list is empty, so
    // the number of entries settles at the peak in use.
    if (AtomicNode* node = m_FreeEntries->Dequeue())
        return node;
    return TRELM_NEW(AtomicNode, kMemAudio)();
}

void DSPGraph::ReturnEntry(AtomicNode* node)
{
    // After this another thread may take and overwrite the entry, so callers read its data slots
    // first.
    m_FreeEntries->Enqueue(node);
}

// ---- command blocks ------------------------------------------------------------------------------

AudioHandle DSPGraph::CreateCommandBlock()
{
    AudioHandle handle = m_Handles.Allocate();
    int32_t slot = -1;
    for (size_t i = 0; i < m_CommandBlocks.size(); ++i)
    {
        if (!m_CommandBlocks[i]->inUse)
        {
            slot = int32_t(i);
            break;
        }
    }
    // No free slot was found, so 16 blocks are added at once and the first of them is used. With
    // slots 0 to 15 all open, the next block gets slot 16 and the table grows to 32.
    if (slot < 0)
    {
        slot = int32_t(m_CommandBlocks.size());
        m_CommandBlocks.reserve(m_CommandBlocks.size() + kCommandBlockGrowth, true);
        for (int32_t i = 0; i < kCommandBlockGrowth; ++i)
            m_CommandBlocks.push_back(TRELM_NEW(CommandBlock, kMemAudio)());
    }
    m_CommandBlocks[slot]->inUse = true;
    m_CommandBlocks[slot]->commands.clear();
    // The handle's payload is the slot index, which AddCommand and CompleteCommandBlock use to
    // find the block again.
    handle.SetPayload(slot);
    return handle;
}

// Commands run in the order they were added. The payload belongs to the graph from this call on,
// whatever the result, so the caller must not free it.
bool DSPGraph::AddCommand(const AudioHandle& block, uint32_t type, void* payload)
{
    // A negative payload becomes a huge size_t and fails the range check too.
    if (!block.IsValid() || size_t(block.GetPayload()) >= m_CommandBlocks.size() || !m_CommandBlocks[block.GetPayload()]->inUse)
    {
        TRELM_ERROR("Invalid DSP command block handle when adding a command");
        FreePayload(payload);
        return false;
    }
    m_CommandBlocks[block.GetPayload()]->commands.push_back({type, payload});
    return true;
}

void DSPGraph::CompleteCommandBlock(const AudioHandle& block)
{
    if (!block.IsValid() || size_t(block.GetPayload()) >= m_CommandBlocks.size() || !m_CommandBlocks[block.GetPayload()]->inUse)
    {
        TRELM_ERROR("Invalid DSP command block handle when completing it");
        return;
    }
    CommandBlock& slot = *m_CommandBlocks[block.GetPayload()];
    CommandBatch* batch = TRELM_NEW(CommandBatch, kMemAudio)();
    // Leaves the block with the new batch's empty array and gives the batch sole ownership of the
    // commands.
    batch->commands.swap(slot.commands);
    AtomicNode* entry = TakeEntry();
    entry->SetData(0, batch);
    // Once enqueued, the batch belongs to the side that dequeues it and must not be touched here
    // again.
    m_CommandQueue->Enqueue(entry);
    slot.inUse = false;
    m_Handles.Free(block);
}

// Only for commands without a payload. The block is opened and completed in one go, so the command
// travels as a batch of its own.
void DSPGraph::CompleteSingleCommand(uint32_t type)
{
    const AudioHandle block = CreateCommandBlock();
    AddCommand(block, type, nullptr);
    CompleteCommandBlock(block);
}

void DSPGraph::RequestCleanup()
{
    CompleteSingleCommand(kDSPCommandCleanupRequest);
}

void DSPGraph::Dispose()
{
    // This only queues the clear. The nodes go when ExecuteCommands next runs, not by the time
    // this method returns.
    CompleteSingleCommand(kDSPCommandClear);
    WaitForPublishedMix();
    ProcessEvents(true);
}

// ---- update requests -----------------------------------------------------------------------------

AudioHandle DSPGraph::CreateUpdateRequest(void (*callback)(void* userData, AudioHandle request), void* userData)
{
    AudioHandle handle = m_Handles.Allocate();
    int32_t slot = -1;
    for (size_t i = 0; i < m_UpdateRequests.size(); ++i)
    {
        // A null handle marks a free record.
        if (m_UpdateRequests[i].handle.IsNull())
        {
            slot = int32_t(i);
            break;
        }
    }
    if (slot < 0)
    {
        slot = int32_t(m_UpdateRequests.size());
        m_UpdateRequests.emplace_back();
    }
    // The reference is taken after the possible emplace_back, which may move the array.
    DSPNodeUpdateRequest& request = m_UpdateRequests[slot];
    request = DSPNodeUpdateRequest();
    request.handle = handle;
    request.callback = callback;
    request.userData = userData;
    handle.SetPayload(slot);
    return handle;
}

const void* DSPGraph::GetUpdateRequestData(const AudioHandle& request, bool* failed) const
{
    // On this path *failed is left as it was, so the caller should initialise it. A null result
    // also occurs for a live request whose outcome has not arrived.
    if (!request.IsValid() || size_t(request.GetPayload()) >= m_UpdateRequests.size())
        return nullptr;
    const DSPNodeUpdateRequest& record = m_UpdateRequests[request.GetPayload()];
    if (failed != nullptr)
        *failed = record.failed != 0;
    return record.updateData;
}

void DSPGraph::DisposeUpdateRequest(const AudioHandle& request)
{
    // An invalid handle is ignored without a log. HandleEvent relies on this in clearing mode,
    // where the request may already be gone.
    if (!request.IsValid() || size_t(request.GetPayload()) >= m_UpdateRequests.size())
        return;
    DSPNodeUpdateRequest& record = m_UpdateRequests[request.GetPayload()];
    if (record.updateData != nullptr)
        TRELM_FREE(kMemAudio, record.updateData);
    record = DSPNodeUpdateRequest();
    m_Handles.Free(request);
}

// ---- commands ------------------------------------------------------------------------------------

void DSPGraph::ExecuteCommands()
{
    while (AtomicNode* entry = m_CommandQueue->Dequeue())
    {
        CommandBatch* batch = static_cast<CommandBatch*>(entry->GetData(0));
        // The batch pointer was read first, so the entry can go back before the commands run.
        // Events posted by those commands may then reuse it.
        ReturnEntry(entry);
        for (const Command& command : batch->commands)
        {
            // Commands run one by one and in order, so a later command in a batch can use a node
            // that an earlier one created.
            ExecuteCommand(command.type, command.payload);
            // Frees only the payload struct. Anything it points to, such as job data, update data
            // or a provider, has to be taken over or released by ExecuteCommand.
            FreePayload(command.payload);
        }
        TRELM_DELETE(batch, kMemAudio);
    }
}

void DSPGraph::DiscardCommands()
{
    while (AtomicNode* entry = m_CommandQueue->Dequeue())
    {
        CommandBatch* batch = static_cast<CommandBatch*>(entry->GetData(0));
        ReturnEntry(entry);
        for (const Command& command : batch->commands)
            FreePayload(command.payload);
        TRELM_DELETE(batch, kMemAudio);
    }
}

// The returned pointer is good only until the node table grows, which a create command can cause.
DSPNode* DSPGraph::ResolveNode(const AudioHandle& node)
{
    if (!node.IsValid())
        return nullptr;
    const int32_t index = node.GetPayload();
    // A valid handle is not enough: its node may not have been created yet, or the index may
    // belong to a slot now holding another node. Comparing the stored handle rules out both.
    if (index < 0 || size_t(index) >= m_Nodes.size() || !(m_Nodes[index].handle == node))
        return nullptr;
    return &m_Nodes[index];
}

DSPConnection* DSPGraph::ResolveConnection(const AudioHandle& connection)
{
    if (!connection.IsValid())
        return nullptr;
    const int32_t index = connection.GetPayload();
    if (index < 0 || size_t(index) >= m_Connections.size() || !(m_Connections[index].handle == connection))
        return nullptr;
    return &m_Connections[index];
}

namespace
{
// The checks of the parameter commands: false (logged) when the command must be skipped.
bool CheckParameterTarget(DSPNode* node, const void* jobType, int32_t index)
{
    if (node == nullptr)
    {
        TRELM_ERROR("Invalid DSP node handle when updating DSPNode parameter keys");
        return false;
    }
    // Parameter indices have meaning only for one job type, so a command built for another type
    // could hit an unrelated parameter.
    if (jobType != node->jobType)
    {
        TRELM_ERROR("Using incorrect DSPNode for given IAudioJob implementation.");
        return false;
    }
    if (index < 0 || size_t(index) >= node->parameters.size())
    {
        TRELM_ERROR("DSPNode parameter index %d out of range (%d parameters)", index, int(node->parameters.size()));
        return false;
    }
    return true;
}

// Parameters store four values while parameter commands carry one, so 0.5 becomes 0.5 in all four
// places. Attenuation commands bring their own four values and skip this.
void Splat(float value, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = value;
}
} // namespace

void DSPGraph::ExecuteCommand(uint32_t type, void* payload)
{
    switch (type)
    {
    case kDSPCommandCreateNode:
    {
        DSPCreateNodeCommand& command = *static_cast<DSPCreateNodeCommand*>(payload);
        if (!command.node.Matches())
        {
            // Named and destroyed before it was made: the job data goes at once.
            if (command.jobData != nullptr)
            {
                command.functions->destroy(command.jobData);
                TRELM_FREE(kMemAudio, command.jobData);
            }
            return;
        }
        int32_t index = -1;
        // Reuses the lowest free slot. Slot 0 is the root and is not considered.
        for (size_t i = 1; i < m_Nodes.size(); ++i)
        {
            if (m_Nodes[i].handle.IsNull())
            {
                index = int32_t(i);
                break;
            }
        }
        if (index < 0)
        {
            // Adds 64 slots and takes the first. A new graph has only the root, so its first node
            // gets index 1 and the table grows to 65; the next growth comes when slots 1 to 64 are
            // all taken.
            index = int32_t(m_Nodes.size());
            m_Nodes.reserve(m_Nodes.size() + kNodeGrowth, true);
            for (int32_t i = 0; i < kNodeGrowth; ++i)
                m_Nodes.emplace_back().graph = this;
        }
        // Until now the handle named a node without a place. ResolveNode reads this index back to
        // find the slot.
        command.node.SetPayload(index);
        DSPNode& node = m_Nodes[index];
        node.handle = command.node;
        node.graph = this;
        node.jobData = command.jobData;
        node.jobType = command.jobType;
        node.functions = command.functions;
        node.jobRunCount = 0;
        // The job data joins the node's extra blocks, which is how DestroyNode frees its memory
        // after running the job's destroy function.
        if (command.jobData != nullptr)
            node.extraBlocks.push_back(command.jobData);
        node.parameterDescriptions.resize_uninitialized(command.parameterCount, true);
        if (command.parameterCount > 0)
            std::memcpy(node.parameterDescriptions.data(), command.parameters, sizeof(DSPParameterDescription) * command.parameterCount);
        // One parameter per description, each starting at its default value, so
        // CheckParameterTarget can use this array's size as the index limit.
        node.parameters.resize_initialized(command.parameterCount);
        for (int32_t p = 0; p < command.parameterCount; ++p)
            Splat(command.parameters[p].defaultValue, node.parameters[p].value);
        DSPSampleProviderSlots::Create(node, command.providerArrays, command.providerArrayCount);
        return;
    }
    case kDSPCommandSetParameter:
    {
        const DSPSetParameterCommand& command = *static_cast<DSPSetParameterCommand*>(payload);
        DSPNode* node = ResolveNode(command.node);
        if (!CheckParameterTarget(node, command.jobType, command.index))
            return;
        float value[4];
        Splat(command.value, value);
        SetParameter(node->parameters[command.index], value, command.interpolationLength);
        return;
    }
    case kDSPCommandAddParameterKey:
    {
        const DSPAddParameterKeyCommand& command = *static_cast<DSPAddParameterKeyCommand*>(payload);
        DSPNode* node = ResolveNode(command.node);
        if (!CheckParameterTarget(node, command.jobType, command.index))
            return;
        float value[4];
        Splat(command.value, value);
        AddKey(node->parameters[command.index], command.clock, value, command.sustain != 0);
        return;
    }
    case kDSPCommandUpdateNodeJob:
    {
        DSPUpdateNodeJobCommand& command = *static_cast<DSPUpdateNodeJobCommand*>(payload);
        // Stays true unless the update function really ran, so both an unresolved node and a wrong
        // job type are reported as failures.
        bool failed = true;
        if (DSPNode* node = ResolveNode(command.node))
        {
            if (command.jobType == node->jobType)
            {
                command.update(node->jobData, command.updateData);
                failed = false;
            }
            else
            {
                DebugStringToFileFormat("./Modules/Audio/Public/csas/DSPNodeUpdateRequest.cpp", __LINE__, LogMode::kError, 0,
                    "DSPNode passed to UpdateAudioJob does not match generic signature of method");
            }
        }
        else
        {
            TRELM_ERROR("Invalid DSP node handle when updating DSPNode job");
        }
        // The update data has one owner from here. With a live request it moves into the event and
        // later into the request record; without one, or if the request was disposed of meanwhile,
        // it is freed below.
        if (command.request.IsValid())
        {
            DSPUpdateEvent* event = static_cast<DSPUpdateEvent*>(TRELM_MALLOC(kMemAudio, sizeof(DSPUpdateEvent)));
            *event = {command.request, command.updateData, failed ? 1 : 0};
            PostEvent(kDSPEventUpdateRequestFinished, event);
        }
        else if (command.updateData != nullptr)
        {
            TRELM_FREE(kMemAudio, command.updateData);
        }
        return;
    }
    case kDSPCommandConnect:
    {
        const DSPConnectCommand& command = *static_cast<DSPConnectCommand*>(payload);
        Connect(command.source, command.outputPort, command.destination, command.inputPort, command.connection);
        // The order depends on the connections, so commands that change them empty it rather than
        // leave a stale one.
        m_TraversalOrder.clear();
        return;
    }
    case kDSPCommandDisconnect:
    {
        const DSPDisconnectCommand& command = *static_cast<DSPDisconnectCommand*>(payload);
        // A stale connection handle is passed over without a log, unlike in DisconnectNodes. The
        // pointer difference turns the record back into its index.
        if (DSPConnection* connection = ResolveConnection(command.connection))
            Disconnect(int32_t(connection - m_Connections.data()));
        m_TraversalOrder.clear();
        return;
    }
    case kDSPCommandDisconnectNodes:
    {
        const DSPDisconnectNodesCommand& command = *static_cast<DSPDisconnectNodesCommand*>(payload);
        DSPNode* source = ResolveNode(command.source);
        DSPNode* destination = ResolveNode(command.destination);
        // Indices are computed only when both ends resolve. Otherwise -1 takes the same error path
        // as a connection that was not found.
        const int32_t found = source != nullptr && destination != nullptr
            ? FindConnection(int32_t(source - m_Nodes.data()), command.outputPort, int32_t(destination - m_Nodes.data()), command.inputPort)
            : -1;
        if (found < 0)
            TRELM_ERROR("DisconnectNodes failed to do disconnection");
        else
            Disconnect(found);
        m_TraversalOrder.clear();
        return;
    }
    case kDSPCommandSetAttenuation:
    {
        const DSPSetAttenuationCommand& command = *static_cast<DSPSetAttenuationCommand*>(payload);
        DSPConnection* connection = ResolveConnection(command.connection);
        if (connection == nullptr)
        {
            TRELM_ERROR("Invalid DSP connection handle when updating attenuation");
            return;
        }
        SetParameter(connection->attenuation, command.value, command.interpolationLength);
        return;
    }
    case kDSPCommandAddAttenuationKey:
    {
        const DSPAddAttenuationKeyCommand& command = *static_cast<DSPAddAttenuationKeyCommand*>(payload);
        DSPConnection* connection = ResolveConnection(command.connection);
        if (connection == nullptr)
        {
            TRELM_ERROR("Invalid DSP connection handle when updating attenuation keys");
            return;
        }
        AddKey(connection->attenuation, command.clock, command.value, command.sustain != 0);
        return;
    }
    case kDSPCommandDestroyNode:
    {
        const DSPDestroyNodeCommand& command = *static_cast<DSPDestroyNodeCommand*>(payload);
        DSPNode* node = ResolveNode(command.node);
        // The root cannot be destroyed by a command, since the output is taken from it.
        if (node == nullptr || node == &m_Nodes[0])
        {
            TRELM_ERROR("Invalid DSP node handle when trying to destroy it");
            return;
        }
        // Tested before DestroyNode, which removes the connections. A node without any leaves the
        // traversal order as it is.
        if (node->firstInput >= 0 || node->firstOutput >= 0)
            m_TraversalOrder.clear();
        DestroyNode(int32_t(node - m_Nodes.data()));
        return;
    }
    case kDSPCommandAddPort:
    {
        const DSPAddPortCommand& command = *static_cast<DSPAddPortCommand*>(payload);
        DSPNode* node = ResolveNode(command.node);
        if (node == nullptr)
        {
            TRELM_ERROR("Invalid DSP node handle trying to add ports");
            return;
        }
        if (command.input)
        {
            node->inputPorts.push_back(command.port);
        }
        else
        {
            node->outputPorts.push_back(command.port);
            // Keeps the counts parallel to outputPorts; a new port starts with no connections.
            node->outputConnectionCounts.push_back(0);
        }
        return;
    }
    case kDSPCommandAddSampleProvider:
    {
        DSPAddSampleProviderCommand& command = *static_cast<DSPAddSampleProviderCommand*>(payload);
        if (DSPNode* node = ResolveNode(command.node))
        {
            if (command.insert)
                DSPSampleProviderSlots::Insert(*node, command.arrayIndex, command.index, command.provider);
            else
                DSPSampleProviderSlots::Set(*node, command.arrayIndex, command.index, command.provider);
        }
        else
        {
            TRELM_ERROR("Invalid DSP node handle when adding sample provider");
        }
        // Drops the reference the command carried, whether or not the node was found.
        if (command.provider != nullptr)
            SharedObject::Release(command.provider);
        return;
    }
    case kDSPCommandRemoveSampleProvider:
    {
        const DSPRemoveSampleProviderCommand& command = *static_cast<DSPRemoveSampleProviderCommand*>(payload);
        if (DSPNode* node = ResolveNode(command.node))
            DSPSampleProviderSlots::Remove(*node, command.arrayIndex, command.index);
        else
            TRELM_ERROR("Invalid DSP sample provider handle when trying to destroy it");
        return;
    }
    case kDSPCommandClear:
        ClearNodes(true);
        return;
    // First half of a round trip: the answer goes to the main thread, which queues the clear, so
    // the nodes disappear in a later ExecuteCommands. Commands queued before that clear still run
    // first.
    case kDSPCommandCleanupRequest:
        PostEvent(kDSPEventCleanupAnswer, nullptr);
        return;
    // Unknown types do nothing; ExecuteCommands still frees their payload.
    default:
        return;
    }
}

void DSPGraph::ClearNodes(bool warn)
{
    int32_t destroyed = 0;
    // Destroying a node frees its slot but does not shrink the table, so the indices of the others
    // stay valid during the loop.
    for (size_t i = 1; i < m_Nodes.size(); ++i)
    {
        if (m_Nodes[i].handle.IsNull())
            continue;
        DestroyNode(int32_t(i));
        ++destroyed;
    }
    if (destroyed > 0)
    {
        if (warn)
            TRELM_WARNING("Destroyed %d DSPNodes that were not cleaned up. Memory leak may result.", destroyed);
        m_TraversalOrder.clear();
    }
}

void DSPGraph::DestroyNode(int32_t index)
{
    DSPNode& node = m_Nodes[index];
    // Done first, while the ports still exist and other nodes may still be linked to this one.
    RemoveConnectionsOf(index, true, true);
    node.inputPorts.clear();
    node.outputPorts.clear();
    node.outputConnectionCounts.clear();
    // Keys live in a pool shared by the whole graph, so freeing the parameter array alone would
    // leave them taken.
    for (DSPParameter& parameter : node.parameters)
        ClearKeys(parameter);
    node.parameters.clear_dealloc();
    node.parameterDescriptions.clear_dealloc();
    DSPSampleProviderSlots::Destroy(node);
    // Must come before the extra blocks are freed, because the job data is itself one of them.
    if (node.jobData != nullptr && node.functions != nullptr)
        node.functions->destroy(node.jobData);
    for (void* block : node.extraBlocks)
        TRELM_FREE(kMemAudio, block);
    node.extraBlocks.clear_dealloc();
    if (node.jobMemory != nullptr)
        TRELM_FREE(kMemAudio, node.jobMemory);
    node.jobMemory = nullptr;
    std::memset(node.jobMemoryShape, 0, sizeof(node.jobMemoryShape));
    node.jobData = nullptr;
    node.jobType = nullptr;
    node.functions = nullptr;
    node.visitCount = 0;
    node.jobRunCount = 0;
    node.fence.Clear();
    // The null handle is what marks the slot as free for the next create command, so the old value
    // is copied out before it goes back to the allocator.
    const AudioHandle handle = node.handle;
    node.handle = AudioHandle();
    m_Handles.Free(handle);
}

// ---- events --------------------------------------------------------------------------------------

void DSPGraph::PostEvent(uint32_t type, void* payload)
{
    AtomicNode* entry = TakeEntry();
    // The type is stored as an integer in the first pointer slot and the payload in the second, so
    // an event needs no wrapper of its own.
    entry->SetData(0, reinterpret_cast<void*>(uintptr_t(type)));
    entry->SetData(1, payload);
    m_EventQueue->Enqueue(entry);
}

void DSPGraph::PostNodeEvent(const AudioHandle& node, int32_t key, const void* data, uint32_t size)
{
    // One allocation holds the header with the data right behind it, so a 12 byte payload takes
    // sizeof(DSPNodeEvent) + 12 and a single free releases both. With size 0, data is not read and
    // may be null.
    DSPNodeEvent* event = static_cast<DSPNodeEvent*>(TRELM_MALLOC(kMemAudio, sizeof(DSPNodeEvent) + size));
    event->node = node;
    event->key = key;
    event->size = size;
    if (size > 0)
        std::memcpy(event + 1, data, size);
    PostEvent(kDSPEventNode, event);
}

void DSPJobContext::PostEvent(int32_t key, const void* data, uint32_t size) const
{
    // Reaches the graph through the node's back pointer, which is why every slot gets its graph
    // set when it is added.
    node->graph->PostNodeEvent(node->handle, key, data, size);
}

void DSPGraph::AddNodeEventHandler(int32_t key, DSPNodeEventHandler handler, void* userData)
{
    // Kept sorted by key, each key's handlers in the order added.
    size_t at = m_NodeEventHandlers.size();
    // Steps back only past larger keys. With keys 1, 3, 3, 5, adding another 3 stops at index 3,
    // after the existing 3s and before the 5.
    while (at > 0 && m_NodeEventHandlers[at - 1].key > key)
        --at;
    m_NodeEventHandlers.insert(m_NodeEventHandlers.begin() + at, NodeEventHandler{key, handler, userData});
}

void DSPGraph::RemoveNodeEventHandler(int32_t key, DSPNodeEventHandler handler, void* userData)
{
    for (size_t i = 0; i < m_NodeEventHandlers.size(); ++i)
    {
        const NodeEventHandler& entry = m_NodeEventHandlers[i];
        // Removes the first exact match only, so a handler registered twice needs two removals. No
        // match is not an error.
        if (entry.key == key && entry.handler == handler && entry.userData == userData)
        {
            m_NodeEventHandlers.erase(m_NodeEventHandlers.begin() + i);
            return;
        }
    }
}

void DSPGraph::ProcessEvents(bool clearing)
{
    // A callback may destroy the graph: its handle (kept by the factory's pool) then fails.
    const AudioHandle own = m_OwnHandle;
    int32_t ignored = 0;
    // Runs until the queue is empty, so events posted while handlers run are handled in the same
    // call.
    while (AtomicNode* entry = m_EventQueue->Dequeue())
    {
        const uint32_t type = uint32_t(reinterpret_cast<uintptr_t>(entry->GetData(0)));
        void* payload = entry->GetData(1);
        ReturnEntry(entry);
        // False means the graph no longer exists. Nothing of it may be touched, not even the
        // queue.
        if (!HandleEvent(own, type, payload, clearing, ignored))
            return;
    }
    // The count covers finished update requests as well as node events, but not cleanup answers.
    if (clearing && ignored > 0)
        TRELM_WARNING("DSPGraph ignored %d node events while clearing.", ignored);
}

bool DSPGraph::HandleEvent(const AudioHandle& own, uint32_t type, void* payload, bool clearing, int32_t& ignored)
{
    switch (type)
    {
    case kDSPEventUpdateRequestFinished:
    {
        // Copied to the stack and freed right away, so nothing is left to release after the
        // callback, which may destroy the graph.
        DSPUpdateEvent event = *static_cast<DSPUpdateEvent*>(payload);
        TRELM_FREE(kMemAudio, payload);
        if (clearing)
        {
            ++ignored;
            DisposeUpdateRequest(event.request);
        }
        // Reached when the request was disposed of before its outcome arrived, and in clearing
        // mode right after the disposal above. No record can take the data then, so it is freed
        // here.
        if (!event.request.IsValid() || size_t(event.request.GetPayload()) >= m_UpdateRequests.size())
        {
            if (event.updateData != nullptr)
                TRELM_FREE(kMemAudio, event.updateData);
            return true;
        }
        DSPNodeUpdateRequest& request = m_UpdateRequests[event.request.GetPayload()];
        // A request can receive more than one outcome; the new one replaces the old, and pointers
        // from GetUpdateRequestData to the old data end here.
        if (request.updateData != nullptr)
            TRELM_FREE(kMemAudio, request.updateData);
        request.updateData = event.updateData;
        request.failed = event.failed;
        // The callback may dispose of the request (or the graph's other objects): nothing of the
        // record is used after it.
        if (request.callback != nullptr)
            request.callback(request.userData, event.request);
        return own.IsValid();
    }
    case kDSPEventNode:
    {
        DSPNodeEvent* event = static_cast<DSPNodeEvent*>(payload);
        if (clearing)
        {
            ++ignored;
        }
        else
        {
            // A handler may add or remove handlers: walk by index over a copy of the key's list.
            dynamic_array<NodeEventHandler> handlers(kMemTempAlloc);
            for (const NodeEventHandler& entry : m_NodeEventHandlers)
            {
                if (entry.key == event->key)
                    handlers.push_back(entry);
            }
            for (const NodeEventHandler& entry : handlers)
            {
                // Checked before each call, because an earlier handler or the mixing side may have
                // ended the node meanwhile.
                if (!event->node.IsValid())
                    break;
                entry.handler(entry.userData, event->node, event->Data());
                if (!own.IsValid())
                {
                    // The event has its own allocation and the handler list is a local copy, so
                    // both outlive the graph and can be released after it is gone.
                    TRELM_FREE(kMemAudio, event);
                    return false;
                }
            }
        }
        // Handlers get a pointer into this block, so event data they want to keep must be copied
        // during the call.
        TRELM_FREE(kMemAudio, event);
        return true;
    }
    case kDSPEventCleanupAnswer:
        // While clearing, the answer is dropped: Dispose has already queued a clear of its own.
        if (!clearing)
            CompleteSingleCommand(kDSPCommandClear);
        return true;
    default:
        return true;
    }
}

uint32_t DSPGraph::GetJobRunCount(int32_t nodeIndex) const
{
    // An index out of range counts as 0 runs. The count starts again when a slot is given to a new
    // node.
    return nodeIndex >= 0 && size_t(nodeIndex) < m_Nodes.size() ? m_Nodes[nodeIndex].jobRunCount : 0;
}
