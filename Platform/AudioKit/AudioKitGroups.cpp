/*
 * Implements the channel-group calls: building the group tree, setting mix values, adding DSP
 * units and releasing a group. Calls resolve their handle and run their body under the system's
 * lock through WithGroup. Setters change the group's main-side params and queue a full copy for
 * the mixer; getters read those same params, so a value reads back at once, before the mixer
 * applies it. The tree is held twice, as parent and children links and as node connections, and
 * Reparent changes both together.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
template <class Fn>
Result WithGroup(const HandleId& id, Fn fn)
{
    return WithRecord(id, [](SystemState& s, const HandleId& i) { return s.groups.Find(i); }, fn);
}

// The generation goes into the handle, so it stops resolving once the group leaves the table.
ChannelGroup HandleOf(SystemState& s, GroupRecord* group) { return ChannelGroup(HandleId{&s, group->index, group->generation}); }

// A group counts as its own ancestor, because the walk starts at the group itself.
bool IsAncestor(const GroupRecord* maybeAncestor, const GroupRecord* group)
{
    for (const GroupRecord* g = group; g != nullptr; g = g->params.parent)
        if (g == maybeAncestor)
            return true;
    return false;
}

// Expects the lock held and a parent that is not below child. The child goes to the end of the new
// parent's list.
void Reparent(SystemState& s, GroupRecord* child, GroupRecord* parent)
{
    GroupRecord* old = child->params.parent;
    if (old != nullptr)
    {
        // The child must be in this list: erasing the end iterator is undefined.
        old->children.erase(std::find(old->children.begin(), old->children.end(), child));
        if (ConnectionRecord* c = ConnectionInto(child->head, old->unit))
            Disconnect(s, c);
    }
    child->params.parent = parent;
    parent->children.push_back(child);
    // The link starts at the child's head, not its unit, so DSPs added to the child stay in the
    // signal path.
    Connect(s, child->head, parent->unit, nullptr);
    PushGroupParams(s, child);
}

Result SetFloat(const HandleId& id, float value, float GroupMix::*field, float min)
{
    // Tested before the minimum, since NaN compares false with everything and would pass that
    // test.
    if (!std::isfinite(value))
        return ResultInvalidFloat;
    if (value < min)
        return ResultInvalidParam;
    return WithGroup(id, [&](SystemState& s, GroupRecord& g, auto&) {
        g.params.*field = value;
        PushGroupParams(s, &g);
        return ResultOk;
    });
}

// Gives the group's own value, not the product with its parents' values.
Result GetFloat(const HandleId& id, float* value, float GroupMix::*field)
{
    if (value == nullptr)
        return ResultInvalidParam;
    return WithGroup(id, [&](SystemState&, GroupRecord& g, auto&) {
        *value = g.params.*field;
        return ResultOk;
    });
}
} // namespace

void PushGroupParams(SystemState& s, GroupRecord* group)
{
    Command command(CommandKind::GroupParams);
    command.groupParams.group = group;
    // Copies the whole GroupMix, parent included, so the mixer never reads params while a call
    // changes them.
    command.groupParams.params = group->params;
    s.Push(command);
}

Result ChannelGroup::AddGroup(ChannelGroup child)
{
    // Find checks only index and generation, so a handle from another system could match an
    // unrelated group here. Two null handles pass this test and are refused by WithGroup.
    if (child.Id().system != m_Id.system)
        return ResultInvalidHandle;
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& parent, auto&) {
        GroupRecord* g = s.groups.Find(child.Id());
        if (g == nullptr)
            return ResultInvalidHandle;
        // Refuses a cycle: with A above B, adding A to B would make the parent walk endless.
        // Adding a group to itself fails here too.
        if (g->isMaster || IsAncestor(g, &parent))
            return ResultInvalidParam;
        // Adding a child to its present parent succeeds and keeps its place in the list.
        if (g->params.parent != &parent)
            Reparent(s, g, &parent);
        return ResultOk;
    });
}

Result ChannelGroup::GetParentGroup(ChannelGroup* parent) const
{
    if (parent == nullptr)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& g, auto&) {
        *parent = g.params.parent != nullptr ? HandleOf(s, g.params.parent) : ChannelGroup();
        return ResultOk;
    });
}

Result ChannelGroup::GetNumGroups(int* count) const
{
    if (count == nullptr)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState&, GroupRecord& g, auto&) {
        *count = int(g.children.size());
        return ResultOk;
    });
}

Result ChannelGroup::GetGroup(int index, ChannelGroup* group) const
{
    if (group == nullptr)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& g, auto&) {
        if (index < 0 || size_t(index) >= g.children.size())
            return ResultInvalidParam;
        *group = HandleOf(s, g.children[size_t(index)]);
        return ResultOk;
    });
}

Result ChannelGroup::GetNumChannels(int* count) const
{
    if (count == nullptr)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState&, GroupRecord& g, auto&) {
        *count = g.channelCount;
        return ResultOk;
    });
}

Result ChannelGroup::GetName(char* name, int length) const
{
    if (name == nullptr || length <= 0)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState&, GroupRecord& g, auto&) {
        // strncpy writes no terminator when it truncates, so the last byte is set by hand: length
        // 4 turns "Music" into "Mus".
        std::strncpy(name, g.name, size_t(length) - 1);
        name[length - 1] = '\0';
        return ResultOk;
    });
}

Result ChannelGroup::GetDSPHead(Dsp* head) const
{
    if (head == nullptr)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& g, auto&) {
        *head = Dsp(HandleId{&s, g.head->index, g.head->generation});
        return ResultOk;
    });
}

Result ChannelGroup::AddDSP(Dsp dsp, DspConnection* connection)
{
    if (dsp.Id().system != m_Id.system)
        return ResultInvalidHandle;
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& g, auto&) {
        NodeRecord* unit = s.nodes.Find(dsp.Id());
        if (unit == nullptr || unit->released)
            return ResultInvalidHandle;
        if (unit->kind != NodeKind::Unit)
            return ResultInvalidParam;
        ConnectionRecord* made = nullptr;
        // InsertAbove gets the address of g.head so that it can move the head to the new unit.
        Result result = InsertAbove(s, &g.head, unit, &made);
        if (result == ResultOk && connection != nullptr)
            *connection = DspConnection(HandleId{&s, made->index, made->generation});
        return result;
    });
}

// There is no upper limit: 2.0 is accepted, while -0.5 gives ResultInvalidParam.
Result ChannelGroup::SetVolume(float volume) { return SetFloat(m_Id, volume, &GroupMix::volume, 0.0f); }
Result ChannelGroup::GetVolume(float* volume) const { return GetFloat(m_Id, volume, &GroupMix::volume); }
Result ChannelGroup::SetPitch(float pitch) { return SetFloat(m_Id, pitch, &GroupMix::pitch, 0.0f); }
Result ChannelGroup::GetPitch(float* pitch) const { return GetFloat(m_Id, pitch, &GroupMix::pitch); }
Result ChannelGroup::SetAudibilityFactor(float factor) { return SetFloat(m_Id, factor, &GroupMix::audibility, 0.0f); }
Result ChannelGroup::GetAudibilityFactor(float* factor) const { return GetFloat(m_Id, factor, &GroupMix::audibility); }

Result ChannelGroup::SetMute(bool mute)
{
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& g, auto&) {
        // The volume is left alone, so unmuting brings back the earlier level.
        g.params.mute = mute;
        PushGroupParams(s, &g);
        return ResultOk;
    });
}

Result ChannelGroup::GetMute(bool* mute) const
{
    if (mute == nullptr)
        return ResultInvalidParam;
    return WithGroup(m_Id, [&](SystemState&, GroupRecord& g, auto&) {
        *mute = g.params.mute;
        return ResultOk;
    });
}

// Hands children and channels to the parent, then takes the group apart. The master is refused, as
// it has no parent to take them.
Result ChannelGroup::Release()
{
    return WithGroup(m_Id, [&](SystemState& s, GroupRecord& g, auto&) {
        if (g.isMaster)
            return ResultInvalidParam;
        GroupRecord* parent = g.params.parent;
        // Each Reparent shortens the list, which ends the loop. Children A, B, C join the parent
        // in the order C, B, A.
        while (!g.children.empty())
            Reparent(s, g.children.back(), parent);
        // The group keeps only a channel count, so its channels are found by scanning the slots;
        // generation 0 marks a free one.
        for (int i = 0; i < s.maxChannels; ++i)
        {
            ChannelRecord& channel = s.channels[i];
            if (channel.generation != 0 && channel.params.group == &g)
                MoveChannelToGroup(s, &channel, parent);
        }
        parent->children.erase(std::find(parent->children.begin(), parent->children.end(), &g));
        // Units added to the group stay alive, out of any chain.
        for (NodeRecord* node = g.head; node != g.unit && node->kind == NodeKind::Unit;)
        {
            // Read before the disconnect, because the walk down the chain follows these
            // connections.
            NodeRecord* below = node->inputs.empty() ? g.unit : node->inputs.front()->input;
            DisconnectNode(s, node, true, true);
            node = below;
        }
        ReleaseNodeLocked(s, g.unit);
        s.groups.Remove(&g);
        // Queued commands may still hold a pointer to the group, so its memory is retired under
        // the pending epoch, not freed here.
        s.Retire(RetiredKind::Group, &g);
        return ResultOk;
    });
}
} // namespace AudioKit
