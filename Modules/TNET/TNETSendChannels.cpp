/*
 * Hands out the numbers that outgoing messages carry, from two arrays that Reset builds out of a
 * connection's configuration: one entry per channel, one per shared-order group. A channel entry
 * holds its group's index or -1, which is how several channels come to share one group's counters.
 * Reset has to run before any call that takes a channel, because the index goes straight into the
 * array without a range check.
 */
#include "Modules/TNET/TNETSendChannels.h"

#include "Modules/TNET/TNETUtility.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace TNET
{
    SendChannels::~SendChannels() { Free(); }

    void SendChannels::Free()
    {
        TRELM_FREE(kMemTNET, m_Channels);
        TRELM_FREE(kMemTNET, m_Groups);
        m_Channels = nullptr;
        m_Groups = nullptr;
        // Zeroed together with the pointers, so loops over either array do nothing until the next
        // Reset.
        m_ChannelCount = 0;
        m_GroupCount = 0;
    }

    void SendChannels::Reset(const ConnectionConfig& config)
    {
        Free();
        m_ChannelCount = config.GetChannelCount();
        const auto& groups = config.GetSharedOrderGroups();
        m_GroupCount = groups.size();
        if (m_ChannelCount != 0)
            m_Channels = static_cast<Channel*>(TRELM_MALLOC(kMemTNET, sizeof(Channel) * m_ChannelCount));
        if (m_GroupCount != 0)
            m_Groups = static_cast<Group*>(TRELM_MALLOC(kMemTNET, sizeof(Group) * m_GroupCount));
        for (size_t i = 0; i < m_ChannelCount; ++i)
        {
            Channel& channel = m_Channels[i];
            channel.flags = LookUpQos(config.GetChannel(i).qos).flags;
            channel.group = -1;
            // The first group that lists the channel wins and ends the scan; a channel in no group
            // keeps -1.
            for (size_t g = 0; g < groups.size() && channel.group < 0; ++g)
                for (uint8_t id : groups[g])
                    if (id == i)
                        channel.group = int16_t(g);
            channel.sequence = 0;
            channel.messageId = 0;
        }
        for (size_t g = 0; g < m_GroupCount; ++g)
            m_Groups[g] = Group{0, 0};
    }

    void SendChannels::Restart()
    {
        for (size_t i = 0; i < m_ChannelCount; ++i)
        {
            m_Channels[i].sequence = 0;
            m_Channels[i].messageId = 0;
        }
        for (size_t g = 0; g < m_GroupCount; ++g)
            m_Groups[g] = Group{0, 0};
    }

    uint8_t SendChannels::NextSequence(uint8_t channel)
    {
        // Unlike the message ids, the sequence does pass through 0 after 255.
        return ++m_Channels[channel].sequence;
    }

    uint8_t SendChannels::NextMessageId(uint8_t channel)
    {
        uint8_t& id = m_Channels[channel].messageId;
        if (++id == 0)
            id = 1;
        return id;
    }

    // Has to agree with the byte count WriteGroupHeader returns for the same channel.
    size_t SendChannels::GetGroupHeaderSize(uint8_t channel) const
    {
        const Channel& c = m_Channels[channel];
        if (c.group < 0)
            return 0;
        return (c.flags & kQosReliable) != 0 ? 1 : 3;
    }

    size_t SendChannels::WriteGroupHeader(uint8_t channel, uint8_t* out)
    {
        const Channel& c = m_Channels[channel];
        if (c.group < 0)
            return 0;
        // From a fresh group, a reliable message writes {1}, two unreliable ones then write {1, 0,
        // 1} and {1, 0, 2}, and the next reliable one writes {2}. An unreliable message sent
        // before any reliable one carries order id 0.
        Group& group = m_Groups[c.group];
        if ((c.flags & kQosReliable) != 0)
        {
            group.orderId = uint8_t(group.orderId + 1);
            group.counter = 0;
            out[0] = group.orderId;
            return 1;
        }
        ++group.counter;
        out[0] = group.orderId;
        WriteBigEndian16(out + 1, group.counter);
        return 3;
    }
}
