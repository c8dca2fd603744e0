/*
 * Keeps the control side of the audio graph: nodes joined by connection records, each connection
 * listed both in its input node's outputs and in its output node's inputs. A public call resolves
 * its handle through WithUnit or WithConnection, edits the records under the system's lock, and
 * pushes a command where the mixer has to follow the change. Records taken out of the graph are
 * retired, not freed, because queued commands may still point at them; CollectRetired frees them
 * once the applied epoch has caught up. Released units take one step more, through
 * FinishReleasedUnits, which runs their release callback. The helpers that take a SystemState lock
 * nothing themselves and rely on their caller for that.
 */
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitEffects.h"
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AudioKit
{
namespace
{
// Indexed directly by type value, so the order of the rows is part of the contract: a new type
// needs its row at exactly its own number. Each parameter reads name, minimum, maximum, default.
// The fifteen rows answer types 0 to 14.
const DspTypeInfo kTypes[] = {
    {"Pass-through", 0, {}},
    {"Mixer", 0, {}},
    {"Gain", 1, {{"Gain", 0.0f, 10.0f, 1.0f}}},
    {"Low-pass", 1, {{"Cutoff", 10.0f, 22000.0f, 5000.0f}}},
    {"High-pass", 1, {{"Cutoff", 10.0f, 22000.0f, 5000.0f}}},
    {"Oscillator", 1, {{"Frequency", 1.0f, 22000.0f, 220.0f}}},
    {"Echo", 4, {{"Delay", 1.0f, 5000.0f, 500.0f}, {"Decay", 0.0f, 1.0f, 0.5f}, {"Dry", 0.0f, 1.0f, 1.0f}, {"Wet", 0.0f, 1.0f, 1.0f}}},
    {"Distortion", 1, {{"Level", 0.0f, 1.0f, 0.5f}}},
    {"Normalise", 3, {{"Fade time", 0.0f, 20000.0f, 5000.0f}, {"Threshold", 0.0f, 1.0f, 0.1f}, {"Maximum gain", 1.0f, 100000.0f, 20.0f}}},
    {"Parametric EQ", 3, {{"Centre", 20.0f, 22000.0f, 8000.0f}, {"Octaves", 0.2f, 5.0f, 1.0f}, {"Gain", 0.05f, 3.0f, 1.0f}}},
    {"Compressor", 5,
        {{"Threshold", -60.0f, 0.0f, 0.0f}, {"Ratio", 1.0f, 50.0f, 2.5f}, {"Attack", 0.1f, 1000.0f, 20.0f}, {"Release", 10.0f, 5000.0f, 100.0f},
            {"Make-up gain", 0.0f, 30.0f, 0.0f}}},
    {"Chorus", 5,
        {{"Dry", 0.0f, 1.0f, 0.5f}, {"Wet", 0.0f, 1.0f, 0.5f}, {"Delay", 0.1f, 100.0f, 40.0f}, {"Rate", 0.0f, 20.0f, 0.8f}, {"Depth", 0.0f, 1.0f, 0.03f}}},
    {"Flange", 4, {{"Dry", 0.0f, 1.0f, 0.45f}, {"Wet", 0.0f, 1.0f, 0.55f}, {"Depth", 0.01f, 1.0f, 1.0f}, {"Rate", 0.0f, 20.0f, 0.1f}}},
    {"Pitch shift", 2, {{"Pitch", 0.5f, 2.0f, 1.0f}, {"Window", 10.0f, 100.0f, 40.0f}}},
    {"Reverb", 3, {{"Decay time", 0.1f, 20.0f, 1.5f}, {"Dry", 0.0f, 1.0f, 1.0f}, {"Wet", 0.0f, 1.0f, 0.3f}}},
};

// Depth-first walk up the input lists. With a -> b -> c in place, asking whether c can reach a
// goes c, b, a and answers true, so an edge from c back into a is refused. It keeps no visited
// set: it ends because Connect never lets a loop form, and a node shared by several paths is
// simply walked once per path.
bool IsReachableInput(const NodeRecord* from, const NodeRecord* target)
{
    // Is target among from's inputs, transitively? (A new edge target->from would close a loop.)
    if (from == target)
        return true;
    for (const ConnectionRecord* connection : from->inputs)
        if (IsReachableInput(connection->input, target))
            return true;
    return false;
}

// Removes the first match only. The value has to be in the list, since erasing the end iterator is
// undefined; callers keep this by updating both ends of a connection together.
template <class T>
void Erase(KitVector<T>& list, T value)
{
    list.erase(std::find(list.begin(), list.end(), value));
}

// Resolves a handle to a live node, or null. It dereferences id.system unchecked, so the caller
// must already know that the system is valid, and must hold its lock while using the result.
NodeRecord* FindUnit(const HandleId& id)
{
    NodeRecord* node = id.system->nodes.Find(id);
    return node != nullptr && !node->released ? node : nullptr;
}

// Shared entry for the Dsp methods. The callback receives the system, the node and the held lock;
// most callers leave the lock unnamed, and those that run a user callback hand it on to CallOut.
template <class Fn>
Result WithUnit(const HandleId& id, Fn fn)
{
    return WithRecord(id, [](SystemState&, const HandleId& i) { return FindUnit(i); }, fn);
}

// Takes a unit out of its chain: each input feeds each output. A unit at the head of a group's
// chain leaves its first input as the head.
void RemoveLocked(SystemState& s, NodeRecord* node)
{
    // The neighbours are copied before disconnecting, since DisconnectNode empties both lists that
    // they are read from.
    KitVector<NodeRecord*> ins, outs;
    for (ConnectionRecord* c : node->inputs)
        ins.push_back(c->input);
    for (ConnectionRecord* c : node->outputs)
        outs.push_back(c->output);
    DisconnectNode(s, node, true, true);
    // Two inputs and one output give two new connections, in the old input order. These start at
    // the default level; the levels of the connections just dropped are not carried over. A node
    // with no inputs or no outputs leaves nothing to join.
    for (NodeRecord* in : ins)
        for (NodeRecord* out : outs)
            Connect(s, in, out, nullptr);
    // Only added units are listed in a channel's chain, so other kinds of node keep their channel
    // pointer. The pointer is cleared with the erase, so a second removal does not look for the
    // node in the chain again.
    if (node->channel != nullptr && node->kind == NodeKind::Unit)
    {
        Erase(node->channel->chain, node);
        node->channel = nullptr;
    }
    // A group's head pointer must not outlive the node's place in the chain. When the head had no
    // inputs, the group falls back to its own unit.
    s.groups.ForEach([&](GroupRecord* group) {
        if (group->head == node)
            group->head = ins.empty() ? group->unit : ins.front();
    });
}

// A handle carries index and generation instead of a pointer, so it can be looked up again later
// and refused once its record has gone.
Dsp HandleOf(SystemState& s, NodeRecord* node) { return Dsp(HandleId{&s, node->index, node->generation}); }
DspConnection HandleOf(SystemState& s, ConnectionRecord* c) { return DspConnection(HandleId{&s, c->index, c->generation}); }
} // namespace

const DspTypeInfo* DspTypeInfoOf(int32_t type)
{
    // Both ends are inclusive, and the check has to come before the indexing: -1 and 15 both
    // answer null, which CreateDSPByType turns into ResultUnsupported.
    if (type >= DspTypeUnknown && type <= DspTypeReverb)
        return &kTypes[type];
    return nullptr;
}

// Makes a node that is registered and known to the mixer but not yet connected. Both allocations
// happen before registration, so a failure has nothing to undo beyond the record itself and
// returns null. Once this has returned, a node must be given up through ReleaseNodeLocked, because
// a queued command already points at it.
NodeRecord* NewNode(SystemState& s, NodeKind kind)
{
    NodeRecord* node = KitNew<NodeRecord>();
    if (node == nullptr)
        return nullptr;
    // Room for the longest pull: a unit played at another rate (kUnitPullBlocks blocks).
    size_t floats = size_t(s.blockLength) * kUnitPullBlocks * size_t(s.outputChannels);
    // For blocks of 256 frames in stereo this is 512 floats per block, times kUnitPullBlocks. The
    // factors are widened to size_t before multiplying, so the product is not computed in a
    // narrower type.
    node->buffer = static_cast<float*>(KitAllocate(floats * sizeof(float), MemoryOther));
    if (node->buffer == nullptr)
    {
        KitDelete(node);
        return nullptr;
    }
    // A unit that is read before it has written anything yields silence.
    std::memset(node->buffer, 0, floats * sizeof(float));
    node->kind = kind;
    node->generation = s.NextGeneration();
    node->state.system = s.api;
    s.nodes.Add(&s, node);
    // Built after Add, because the handle is made from the node's index and generation and both
    // have to be final by then.
    node->state.unit = HandleOf(s, node);
    PushNodeParams(s, node);
    return node;
}

// Final step for a node: no queued command, list or callback may refer to it any more. The effect
// block is optional and exists only for built-in effect types, while the buffer is present on
// every node that NewNode returned.
void FreeNode(NodeRecord* node)
{
    if (node->effect != nullptr)
        KitFree(node->effect, MemoryOther);
    KitFree(node->buffer, MemoryOther);
    KitDelete(node);
}

// Sends the full set of parameters, not just the one that changed, so any setter can call it after
// editing node->params. The command holds its own copy, and later edits need a push of their own.
void PushNodeParams(SystemState& s, NodeRecord* node)
{
    Command command(CommandKind::NodeParams);
    command.nodeParams.node = node;
    command.nodeParams.params = node->params;
    s.Push(command);
}

// Joins input to output and reports the new connection through made, which may be null. The loop
// check runs first, so a refused call changes nothing. It does not look for an existing connection
// between the two nodes, so a pair can be joined more than once.
Result Connect(SystemState& s, NodeRecord* input, NodeRecord* output, ConnectionRecord** made)
{
    if (IsReachableInput(input, output))
        return ResultDspLoop;
    ConnectionRecord* connection = KitNew<ConnectionRecord>();
    if (connection == nullptr)
        return ResultMemory;
    connection->generation = s.NextGeneration();
    connection->input = input;
    connection->output = output;
    s.connections.Add(&s, connection);
    // Both lists must gain the record together, as Disconnect later erases it from both.
    input->outputs.push_back(connection);
    output->inputs.push_back(connection);
    Command command(CommandKind::Connect);
    command.connection.connection = connection;
    command.connection.level = connection->level;
    s.Push(command);
    if (made != nullptr)
        *made = connection;
    return ResultOk;
}

// Unlinks the record at both ends and drops it from the table, so its handle stops resolving at
// once. The record's memory stays: the command just pushed points at it, and Retire keeps it until
// the mixer is past that command.
void Disconnect(SystemState& s, ConnectionRecord* connection)
{
    Erase(connection->input->outputs, connection);
    Erase(connection->output->inputs, connection);
    s.connections.Remove(connection);
    Command command(CommandKind::Disconnect);
    command.connection.connection = connection;
    s.Push(command);
    s.Retire(RetiredKind::Connection, connection);
}

// Disconnect shrinks the list being tested, so each loop ends with it empty. Taking from the back
// spares the vector from shifting its remaining entries.
void DisconnectNode(SystemState& s, NodeRecord* node, bool inputs, bool outputs)
{
    while (inputs && !node->inputs.empty())
        Disconnect(s, node->inputs.back());
    while (outputs && !node->outputs.empty())
        Disconnect(s, node->outputs.back());
}

// Takes the node away from its users without freeing it. Connections go first, so no live
// connection is left pointing at a retired node. Chain and group head pointers are not touched
// here; Dsp::Release runs RemoveLocked beforehand for those.
void ReleaseNodeLocked(SystemState& s, NodeRecord* node)
{
    DisconnectNode(s, node, true, true);
    node->released = true;
    s.nodes.Remove(node);
    s.Retire(RetiredKind::Node, node);
}

// Puts unit between the current head and whatever the head feeds, then makes it the new head. The
// unit must not feed anything yet, must not be the head already, and must not lie among the head's
// inputs, where the new edge would close a loop.
Result InsertAbove(SystemState& s, NodeRecord** head, NodeRecord* unit, ConnectionRecord** made)
{
    if (unit == *head || !unit->outputs.empty() || IsReachableInput(*head, unit))
        return ResultDspLoop;
    // The head's outputs move to the unit, keeping their levels.
    while (!(*head)->outputs.empty())
    {
        // Takes the front entry until none is left, so the targets are moved in their old order.
        // The target and level are copied out first, since they are needed after the old
        // connection has been disconnected.
        ConnectionRecord* old = (*head)->outputs.front();
        NodeRecord* target = old->output;
        float level = old->level;
        Disconnect(s, old);
        ConnectionRecord* moved = nullptr;
        // A new connection starts at level 1, so only another level needs a command of its own. An
        // old level of 0.5 is written to the record for later readers and sent to the mixer as
        // well.
        if (Connect(s, unit, target, &moved) == ResultOk && level != 1.0f)
        {
            moved->level = level;
            Command command(CommandKind::ConnectionLevel);
            command.connection.connection = moved;
            command.connection.level = level;
            s.Push(command);
        }
    }
    // The head pointer moves only if this last edge was made, so it never names a unit that the
    // old head does not feed.
    Result result = Connect(s, *head, unit, made);
    if (result == ResultOk)
        *head = unit;
    return result;
}

// Frees retired records that the mixer has finished with and keeps the rest. The everything flag
// skips the epoch test but not the voice test. Units are handed back to the caller in place of
// being freed, because their release callback has to run first.
void CollectRetired(SystemState& s, KitVector<NodeRecord*>& releasedUnits, bool everything)
{
    // The acquire load orders the frees below after the work that was published with this epoch.
    uint64_t applied = s.appliedEpoch.load(std::memory_order_acquire);
    // Compacts the list in place. With epoch 4 applied and entries at 3, 5 and 4, the first and
    // last are freed, the middle one moves to slot 0, and the list is cut to one entry. Since kept
    // never runs ahead of i, no unread entry is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < s.retired.size(); ++i)
    {
        Retired entry = s.retired[i];
        // A voice also waits for the loader to let it go (its decoder closed).
        if ((!everything && entry.epoch > applied) ||
            (entry.kind == RetiredKind::Voice && !VoiceFreeable(s, static_cast<DecodeVoice*>(entry.record))))
        {
            s.retired[kept++] = entry;
            continue;
        }
        switch (entry.kind)
        {
        case RetiredKind::Node:
        {
            NodeRecord* node = static_cast<NodeRecord*>(entry.record);
            if (node->kind == NodeKind::Unit)
                releasedUnits.push_back(node);
            else
                FreeNode(node);
            break;
        }
        case RetiredKind::Connection:
            KitDelete(static_cast<ConnectionRecord*>(entry.record));
            break;
        case RetiredKind::Group:
            KitDelete(static_cast<GroupRecord*>(entry.record));
            break;
        case RetiredKind::Sound:
            FreeSound(static_cast<SoundRecord*>(entry.record));
            break;
        case RetiredKind::Voice:
            FreeVoice(static_cast<DecodeVoice*>(entry.record));
            break;
        }
    }
    s.retired.resize(kept);
}

// Second half of a unit's release. The node is freed only after its callback, which still receives
// the unit's state; what the callback returns is ignored. Clearing the list at the end leaves the
// caller no pointers to freed nodes.
void FinishReleasedUnits(SystemState& s, KitVector<NodeRecord*>& units)
{
    for (NodeRecord* node : units)
    {
        if (node->description.release != nullptr)
        {
            // The scope covers the callback alone and has ended before the node is freed.
            CallbackScope running(s);
            node->description.release(&node->state);
        }
        FreeNode(node);
    }
    units.clear();
}

// ---- creation -----------------------------------------------------------------------------------
Result System::CreateDSP(const DspDescription* description, Dsp* dsp)
{
    // A null parameter array is fine as long as the count is zero. A negative count must be
    // refused here, before it is widened to an unsigned number below.
    if (description == nullptr || dsp == nullptr || description->numParameters < 0 ||
        (description->numParameters > 0 && description->parameters == nullptr))
        return ResultInvalidParam;
    // The parameters are copied into one kit block, which holds at most 4 GiB.
    if (uint64_t(description->numParameters) * sizeof(DspParameterDescription) > UINT32_MAX)
        return ResultMemory;
    SystemState& s = *m_State;
    std::unique_lock<std::mutex> held(s.lock);
    if (!s.initialized)
        return ResultNotInitialized;
    NodeRecord* node = NewNode(s, NodeKind::Unit);
    if (node == nullptr)
        return ResultMemory;
    try
    {
        // Copied before the description is stored, so a failure here still finds the unit without
        // callbacks.
        node->parameters.assign(description->parameters, description->parameters + description->numParameters);
    }
    catch (const std::bad_alloc&)
    {
        // Refused by the memory hooks; the unit has no callbacks yet, so its release runs none.
        ReleaseNodeLocked(s, node);
        return ResultMemory;
    }
    node->description = *description;
    // The caller's name may fill its array without a terminator, so the last byte is forced to
    // zero and later readers can treat it as a string.
    node->description.name[sizeof(node->description.name) - 1] = '\0';
    // Points at the kit's own copy, so the caller's array need not outlive this call.
    node->description.parameters = node->parameters.data();
    node->state.pluginData = description->userData;
    // Taken before the callback runs, so that the unit can be looked up again afterwards by
    // handle.
    Dsp made = HandleOf(s, node);
    if (description->create != nullptr)
    {
        // The create callback may call the kit; the unit is complete already.
        Result result = CallOut(s, held, [&] { return description->create(&node->state); });
        if (result != ResultOk)
        {
            // The callback could have released the unit itself, and then a second release must not
            // happen. The description is in place by now, so a unit whose create failed still has
            // its release callback run by FinishReleasedUnits. The caller's dsp is left unwritten.
            if (FindUnit(made.Id()) == node)
                ReleaseNodeLocked(s, node);
            return result;
        }
    }
    *dsp = made;
    return ResultOk;
}

// Builds a unit from the type table. It has no callbacks: its parameters live in parameterValues,
// and a type other than 0 is what sends SetParameter and GetParameter there. DspTypeNone is a bad
// argument, while a number outside the table is unsupported, so callers can tell the two apart.
Result System::CreateDSPByType(int32_t type, Dsp* dsp)
{
    if (dsp == nullptr || type == DspTypeNone)
        return ResultInvalidParam;
    const DspTypeInfo* info = DspTypeInfoOf(type);
    if (info == nullptr)
        return ResultUnsupported;
    SystemState& s = *m_State;
    std::lock_guard<std::mutex> held(s.lock);
    if (!s.initialized)
        return ResultNotInitialized;
    // An effect's state (its delay line at the longest delay) is made here, never on the mixer.
    void* effect = nullptr;
    if (IsEffectType(type))
    {
        // Allocated ahead of the node, so running out of memory here leaves no registered node to
        // withdraw. Until the node takes it over, this function owns the block.
        effect = KitAllocate(EffectStateBytes(type, s.sampleRate, s.outputChannels), MemoryOther);
        if (effect == nullptr)
            return ResultMemory;
    }
    NodeRecord* node = NewNode(s, NodeKind::Unit);
    if (node == nullptr)
    {
        if (effect != nullptr)
            KitFree(effect, MemoryOther);
        return ResultMemory;
    }
    node->type = type;
    if (effect != nullptr)
        node->effect = MakeEffectState(effect, type, s.sampleRate, s.outputChannels);
    std::snprintf(node->description.name, sizeof(node->description.name), "%s", info->name);
    for (int i = 0; i < info->numParameters; ++i)
    {
        const DspParameterInfo& from = info->parameters[i];
        DspParameterDescription parameter;
        parameter.min = from.min;
        parameter.max = from.max;
        parameter.defaultValue = from.defaultValue;
        std::snprintf(parameter.name, sizeof(parameter.name), "%s", from.name);
        node->parameters.push_back(parameter);
        // Kept in step with parameters, one value per description, as both are reached with the
        // same index.
        node->parameterValues.push_back(from.defaultValue);
    }
    node->description.numParameters = info->numParameters;
    // Set after the loop, since a growing vector may move its storage.
    node->description.parameters = node->parameters.data();
    *dsp = HandleOf(s, node);
    return ResultOk;
}

// ---- units ----------------------------------------------------------------------------------
Result Dsp::GetNumInputs(int* count) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (count)
            *count = int(node.inputs.size());
        return ResultOk;
    });
}

// Either out pointer may be null when only the other is wanted. The index is a position in the
// current list, so it can name another connection after a disconnect.
Result Dsp::GetInput(int index, Dsp* input, DspConnection* connection) const
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        if (index < 0 || size_t(index) >= node.inputs.size())
            return ResultInvalidParam;
        ConnectionRecord* c = node.inputs[size_t(index)];
        if (input)
            *input = HandleOf(s, c->input);
        if (connection)
            *connection = HandleOf(s, c);
        return ResultOk;
    });
}

Result Dsp::GetNumOutputs(int* count) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (count)
            *count = int(node.outputs.size());
        return ResultOk;
    });
}

Result Dsp::GetOutput(int index, Dsp* output, DspConnection* connection) const
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        if (index < 0 || size_t(index) >= node.outputs.size())
            return ResultInvalidParam;
        ConnectionRecord* c = node.outputs[size_t(index)];
        if (output)
            *output = HandleOf(s, c->output);
        if (connection)
            *connection = HandleOf(s, c);
        return ResultOk;
    });
}

// Makes input feed this unit. Both must belong to one system, since WithUnit works on this unit's
// system alone. An output node is refused as a source, and a connection that would close a loop
// comes back as ResultDspLoop.
Result Dsp::AddInput(Dsp input, DspConnection* connection)
{
    if (input.Id().system != m_Id.system)
        return ResultInvalidHandle;
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        NodeRecord* from = FindUnit(input.Id());
        if (from == nullptr)
            return ResultInvalidHandle;
        if (from->kind == NodeKind::Output)
            return ResultInvalidParam;
        ConnectionRecord* made = nullptr;
        Result result = Connect(s, from, &node, &made);
        if (result == ResultOk && connection)
            *connection = HandleOf(s, made);
        return result;
    });
}

// Drops every connection between the two units, whichever way it runs, and answers
// ResultDspConnection when there was none.
Result Dsp::DisconnectFrom(Dsp other)
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        NodeRecord* peer = other.Id().system == m_Id.system ? FindUnit(other.Id()) : nullptr;
        if (peer == nullptr)
            return ResultInvalidHandle;
        bool found = false;
        // Runs backwards because Disconnect erases from this same list. For inputs p, q, p it
        // removes index 2, passes q, then removes index 0; a forward walk would skip the entry
        // that slides into a freed place.
        for (size_t i = node.inputs.size(); i-- > 0;)
            if (node.inputs[i]->input == peer)
            {
                Disconnect(s, node.inputs[i]);
                found = true;
            }
        for (size_t i = node.outputs.size(); i-- > 0;)
            if (node.outputs[i]->output == peer)
            {
                Disconnect(s, node.outputs[i]);
                found = true;
            }
        return found ? ResultOk : ResultDspConnection;
    });
}

Result Dsp::DisconnectAll(bool inputs, bool outputs)
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        DisconnectNode(s, &node, inputs, outputs);
        return ResultOk;
    });
}

// Takes the unit out and joins its neighbours to each other. The unit stays alive and can be
// connected again, unlike after Release.
Result Dsp::Remove()
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        RemoveLocked(s, &node);
        return ResultOk;
    });
}

Result Dsp::GetInfo(char* name, uint32_t* version, int* channels, int* configWidth, int* configHeight) const
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        // Copies the whole name array whatever the length of the text, so the caller's buffer has
        // to be at least that large.
        if (name)
            std::memcpy(name, node.description.name, sizeof(node.description.name));
        if (version)
            *version = node.description.version;
        if (channels)
            *channels = s.outputChannels;
        if (configWidth)
            *configWidth = 0;
        if (configHeight)
            *configHeight = 0;
        return ResultOk;
    });
}

// Changes the control side's copy and queues it for the mixer. GetBypass reads that copy, so it
// shows the new value even before the mixer has applied the command; SetActive and GetActive work
// the same way.
Result Dsp::SetBypass(bool bypass)
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        node.params.bypass = bypass;
        PushNodeParams(s, &node);
        return ResultOk;
    });
}

Result Dsp::GetBypass(bool* bypass) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (bypass)
            *bypass = node.params.bypass;
        return ResultOk;
    });
}

Result Dsp::SetActive(bool active)
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        node.params.active = active;
        PushNodeParams(s, &node);
        return ResultOk;
    });
}

Result Dsp::GetActive(bool* active) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (active)
            *active = node.params.active;
        return ResultOk;
    });
}

Result Dsp::GetNumParameters(int* count) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (count)
            *count = int(node.parameters.size());
        return ResultOk;
    });
}

Result Dsp::GetParameterInfo(int index, DspParameterDescription* description) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (index < 0 || size_t(index) >= node.parameters.size() || description == nullptr)
            return ResultInvalidParam;
        *description = node.parameters[size_t(index)];
        return ResultOk;
    });
}

Result Dsp::SetParameter(int index, float value)
{
    // This has to precede the range test: NaN compares false against both limits and would pass
    // it.
    if (!std::isfinite(value))
        return ResultInvalidFloat;
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto& held) {
        if (index < 0 || size_t(index) >= node.parameters.size())
            return ResultInvalidParam;
        const DspParameterDescription& p = node.parameters[size_t(index)];
        // Limits are inclusive. A gain of 10 is accepted and 10.5 is refused with the old value
        // kept, as nothing is clamped.
        if (value < p.min || value > p.max)
            return ResultInvalidParam;
        if (node.type != 0)
        {
            // Built-in parameters are read by the mixer as whole words.
            std::atomic_ref<float>(node.parameterValues[size_t(index)]).store(value, std::memory_order_relaxed);
            return ResultOk;
        }
        // A unit without the callback accepts a valid value and drops it, whereas GetParameter
        // answers ResultUnsupported when its callback is absent.
        if (node.description.setParameter == nullptr)
            return ResultOk;
        auto callback = node.description.setParameter;
        DspState* state = &node.state;
        return CallOut(s, held, [&] { return callback(state, index, value); });
    });
}

Result Dsp::GetParameter(int index, float* value, char* valueText, int valueTextLength) const
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto& held) {
        if (index < 0 || size_t(index) >= node.parameters.size())
            return ResultInvalidParam;
        if (node.type != 0)
        {
            // Pairs with the atomic store in SetParameter. Relaxed order is enough because each
            // value stands alone and guards no other data.
            float v = std::atomic_ref<float>(node.parameterValues[size_t(index)]).load(std::memory_order_relaxed);
            if (value)
                *value = v;
            if (valueText && valueTextLength > 0)
                std::snprintf(valueText, size_t(valueTextLength), "%g", double(v));
            return ResultOk;
        }
        if (node.description.getParameter == nullptr)
            return ResultUnsupported;
        auto callback = node.description.getParameter;
        DspState* state = &node.state;
        // The callback writes here and not into the caller's buffer, so it has at most 31
        // characters plus the terminator. The copy below is then cut to the caller's length. Value
        // and text are passed on even when the callback fails, and read 0 and empty if it wrote
        // nothing.
        char text[32] = {};
        float v = 0.0f;
        Result result = CallOut(s, held, [&] { return callback(state, index, &v, text); });
        if (value)
            *value = v;
        if (valueText && valueTextLength > 0)
            std::snprintf(valueText, size_t(valueTextLength), "%s", text);
        return result;
    });
}

// Stored apart from state.pluginData, which is where CreateDSP puts the description's userData.
// Setting one does not change the other.
Result Dsp::SetUserData(void* userData)
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        node.userData = userData;
        return ResultOk;
    });
}

Result Dsp::GetUserData(void** userData) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (userData == nullptr)
            return ResultInvalidParam;
        *userData = node.userData;
        return ResultOk;
    });
}

Result Dsp::GetType(int32_t* type) const
{
    return WithUnit(m_Id, [&](SystemState&, NodeRecord& node, auto&) {
        if (type)
            *type = node.type;
        return ResultOk;
    });
}

Result Dsp::Reset()
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto& held) {
        if (node.description.reset == nullptr)
            return ResultOk;
        auto callback = node.description.reset;
        DspState* state = &node.state;
        return CallOut(s, held, [&] { return callback(state); });
    });
}

Result Dsp::Release()
{
    return WithUnit(m_Id, [&](SystemState& s, NodeRecord& node, auto&) {
        // Only units may be released by the user; the nodes that the kit makes for itself answer
        // ResultInvalidCall.
        if (node.kind != NodeKind::Unit)
            return ResultInvalidCall;
        // Must come first: it closes the gap between the neighbours and clears the chain and group
        // head pointers while the connections still exist. The second call then has only the node
        // itself to retire.
        RemoveLocked(s, &node);
        ReleaseNodeLocked(s, &node);
        return ResultOk;
    });
}

// ---- connections -----------------------------------------------------------------------------
namespace
{
// Counterpart of WithUnit for connections. Disconnect removes the record from the table, so no
// released flag is needed here.
template <class Fn>
Result WithConnection(const HandleId& id, Fn fn)
{
    return WithRecord(id, [](SystemState& s, const HandleId& i) { return s.connections.Find(i); }, fn);
}
} // namespace

Result DspConnection::SetMix(float level)
{
    if (!std::isfinite(level))
        return ResultInvalidFloat;
    return WithConnection(m_Id, [&](SystemState& s, ConnectionRecord& c, auto&) {
        // Stored as well as sent: GetMix and InsertAbove read the record, while the mixer follows
        // the command. Any finite level is taken, with no range check.
        c.level = level;
        Command command(CommandKind::ConnectionLevel);
        command.connection.connection = &c;
        command.connection.level = level;
        s.Push(command);
        return ResultOk;
    });
}

Result DspConnection::GetMix(float* level) const
{
    return WithConnection(m_Id, [&](SystemState&, ConnectionRecord& c, auto&) {
        if (level)
            *level = c.level;
        return ResultOk;
    });
}

Result DspConnection::GetInputUnit(Dsp* unit) const
{
    return WithConnection(m_Id, [&](SystemState& s, ConnectionRecord& c, auto&) {
        if (unit)
            *unit = HandleOf(s, c.input);
        return ResultOk;
    });
}

Result DspConnection::GetOutputUnit(Dsp* unit) const
{
    return WithConnection(m_Id, [&](SystemState& s, ConnectionRecord& c, auto&) {
        if (unit)
            *unit = HandleOf(s, c.output);
        return ResultOk;
    });
}
} // namespace AudioKit
