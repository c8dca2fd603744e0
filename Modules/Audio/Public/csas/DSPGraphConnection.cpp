// The graph's connections: made with their port, duplicate and cycle checks, found, removed.
#include "Modules/Audio/Public/csas/DSPGraph.h"

#include "Modules/Audio/Public/csas/AtomicAudioHandleAllocator.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/csas/DSPGraphConnection.cpp"

namespace
{
// Connection slots are added this many at a time. The first Connect on an empty table makes slots
// 0 to 127 and takes slot 0; the scan for a free slot then finds the other 127 without growing.
constexpr int32_t kConnectionGrowth = 128;

// Puts a slot back to its unused state with all four gains at 1, so a new connection passes its
// signal unchanged until an attenuation is set. IsUnitGain in the mix looks for exactly this state
// when it decides whether a buffer can be handed on instead of copied.
void ResetConnection(DSPConnection& connection)
{
    connection = DSPConnection();
    connection.attenuation.value[0] = connection.attenuation.value[1] = connection.attenuation.value[2] = connection.attenuation.value[3] = 1.0f;
}
} // namespace

// Runs each check before it changes anything, so a refused connection leaves both nodes' lists as
// they were. A node that no longer resolves ends the call without an error; bad ports, mismatched
// formats, duplicates and cycles are logged.
void DSPGraph::Connect(const AudioHandle& sourceHandle, int32_t outputPort, const AudioHandle& destinationHandle, int32_t inputPort, const AudioHandle& connectionHandle)
{
    DSPNode* sourceNode = ResolveNode(sourceHandle);
    DSPNode* destinationNode = ResolveNode(destinationHandle);
    if (sourceNode == nullptr || destinationNode == nullptr)
        return;
    // Connections store node indices, not pointers, so they stay right when the node array moves.
    const int32_t source = int32_t(sourceNode - m_Nodes.data());
    const int32_t destination = int32_t(destinationNode - m_Nodes.data());
    if (outputPort < 0 || size_t(outputPort) >= sourceNode->outputPorts.size() || inputPort < 0 || size_t(inputPort) >= destinationNode->inputPorts.size())
    {
        TRELM_ERROR("Trying to connect DSP port %d of %d output ports to port %d of %d input ports, aborting!", outputPort,
            int(sourceNode->outputPorts.size()), inputPort, int(destinationNode->inputPorts.size()));
        return;
    }
    const DSPPortDescription& output = sourceNode->outputPorts[outputPort];
    const DSPPortDescription& input = destinationNode->inputPorts[inputPort];
    if (output.channels != input.channels || output.format != input.format)
    {
        TRELM_ERROR("Trying to connect incompatible DSP ports together, aborting!\n\nInput: %d channel%s, format=%d.\nOutput: %d channel%s, format=%d.\n",
            input.channels, input.channels == 1 ? "" : "s", input.format, output.channels, output.channels == 1 ? "" : "s", output.format);
        return;
    }
    if (FindConnection(source, outputPort, destination, inputPort) >= 0)
    {
        TRELM_ERROR("Trying to make DSPNode connection that already exists, aborting!");
        return;
    }
    // The new edge closes a loop when the destination already leads to the source. With A to B to
    // C in place, connecting C to A walks from A, reaches C and is refused. The mix order and
    // IsReachable both rely on this.
    if (source == destination || IsReachable(destination, source))
    {
        TRELM_ERROR("Trying to connect two nodes that would result in a DSP cycle, aborting!");
        return;
    }
    int32_t index = -1;
    // A null handle marks a free slot; the first one is reused before the table grows.
    for (size_t i = 0; i < m_Connections.size(); ++i)
    {
        if (m_Connections[i].handle.IsNull())
        {
            index = int32_t(i);
            break;
        }
    }
    if (index < 0)
    {
        index = int32_t(m_Connections.size());
        m_Connections.reserve(m_Connections.size() + kConnectionGrowth, true);
        for (int32_t i = 0; i < kConnectionGrowth; ++i)
            ResetConnection(m_Connections.emplace_back());
    }
    // Named and given up before it was made: nothing to make.
    if (!connectionHandle.SetPayload(index))
        return;
    // The reference is taken after the growth above, which may move the array.
    DSPConnection& connection = m_Connections[index];
    ResetConnection(connection);
    connection.handle = connectionHandle;
    connection.sourceNode = source;
    connection.sourcePort = outputPort;
    connection.destinationNode = destination;
    connection.destinationPort = inputPort;
    // The connection goes to the head of two singly linked lists, the destination's inputs and the
    // source's outputs. The newest input is therefore visited first when the mix walks a node's
    // inputs.
    connection.nextInput = m_Nodes[destination].firstInput;
    m_Nodes[destination].firstInput = index;
    connection.nextOutput = m_Nodes[source].firstOutput;
    m_Nodes[source].firstOutput = index;
}

bool DSPGraph::IsReachable(int32_t from, int32_t to) const
{
    // Depth-first along output connections; the graph has no cycles, so each path ends.
    dynamic_array<int32_t> pending(kMemTempAlloc);
    // Paths may split and join again, so a node can be pushed more than once. The marks make sure
    // its outputs are followed only once.
    dynamic_array<uint8_t> seen(m_Nodes.size(), kMemTempAlloc);
    std::fill(seen.begin(), seen.end(), 0);
    pending.push_back(from);
    while (!pending.empty())
    {
        const int32_t node = pending.back();
        pending.pop_back();
        if (node == to)
            return true;
        if (seen[node])
            continue;
        seen[node] = 1;
        for (int32_t c = m_Nodes[node].firstOutput; c >= 0; c = m_Connections[c].nextOutput)
            pending.push_back(m_Connections[c].destinationNode);
    }
    return false;
}

// Walks only the source's output list and returns the connection's index, or -1 when no connection
// joins these two ports. One pair of nodes may be joined several times through different ports.
int32_t DSPGraph::FindConnection(int32_t source, int32_t outputPort, int32_t destination, int32_t inputPort) const
{
    for (int32_t c = m_Nodes[source].firstOutput; c >= 0; c = m_Connections[c].nextOutput)
    {
        const DSPConnection& connection = m_Connections[c];
        if (connection.sourceNode == source && connection.sourcePort == outputPort && connection.destinationNode == destination && connection.destinationPort == inputPort)
            return c;
    }
    return -1;
}

// Unlinks the connection from both lists, releases its attenuation keys, empties the slot and
// frees the handle. The index must be that of a live connection, as its node indices are used
// unchecked.
void DSPGraph::Disconnect(int32_t index)
{
    DSPConnection& connection = m_Connections[index];
    // The pointer refers to the link that leads to a connection, first the node's own head and
    // then a nextInput field. Removing the head and removing a middle entry are thus the same
    // assignment.
    int32_t* link = &m_Nodes[connection.destinationNode].firstInput;
    while (*link >= 0 && *link != index)
        link = &m_Connections[*link].nextInput;
    if (*link == index)
        *link = connection.nextInput;
    link = &m_Nodes[connection.sourceNode].firstOutput;
    while (*link >= 0 && *link != index)
        link = &m_Connections[*link].nextOutput;
    if (*link == index)
        *link = connection.nextOutput;
    // The keys go first, because the reset drops the start of their chain.
    ClearKeys(connection.attenuation);
    // Copied out before the reset clears it, since the handle is freed last.
    const AudioHandle handle = connection.handle;
    ResetConnection(connection);
    m_Handles.Free(handle);
}

void DSPGraph::RemoveConnectionsOf(int32_t node, bool inputs, bool outputs)
{
    // Disconnect moves the head on to the next connection, so removing the head until it is
    // negative empties the list. Reading a next link from a removed connection would not work, as
    // its slot has been reset.
    while (inputs && m_Nodes[node].firstInput >= 0)
        Disconnect(m_Nodes[node].firstInput);
    while (outputs && m_Nodes[node].firstOutput >= 0)
        Disconnect(m_Nodes[node].firstOutput);
}
