#pragma once
// The sending side's per-channel counters of a connection: the 8-bit sequence of sequenced and
// state-update channels (the first message after a reset carries 1), the fragmented channels'
// message ids (skipping 0), and each shared-order group's order id and message counter, whose
// header a message carries at the start of its payload. The owning worker's thread, except the
// group header and message ids, which the script thread takes when it queues a message.

#include "Modules/TNET/TNETConfiguration.h"

#include <cstddef>
#include <cstdint>

namespace TNET
{
    class SendChannels
    {
    public:
        SendChannels() = default;
        ~SendChannels();
        SendChannels(const SendChannels&) = delete;
        SendChannels& operator=(const SendChannels&) = delete;

        void Reset(const ConnectionConfig& config);
        // The counters back to their start, the channels kept.
        void Restart();

        size_t GetChannelCount() const { return m_ChannelCount; }
        uint8_t GetFlags(uint8_t channel) const { return m_Channels[channel].flags; }
        bool IsShared(uint8_t channel) const { return m_Channels[channel].group >= 0; }
        // The sequence the next message of a sequenced or state-update channel carries.
        uint8_t NextSequence(uint8_t channel);
        // The id of the next message of a fragmented channel (1 .. 255).
        uint8_t NextMessageId(uint8_t channel);
        // The shared-order header of the next message of channel (a group member): a reliable
        // member moves the group's order id on and restarts its counter, an unreliable one
        // takes the order id and the next counter. Writes 1 or 3 bytes and returns how many.
        size_t WriteGroupHeader(uint8_t channel, uint8_t* out);
        // 0, or the size of the group header for a member.
        size_t GetGroupHeaderSize(uint8_t channel) const;

    private:
        struct Channel
        {
            uint8_t flags;
            int16_t group;
            uint8_t sequence;
            uint8_t messageId;
        };
        struct Group
        {
            uint8_t orderId;
            uint16_t counter;
        };

        void Free();

        Channel* m_Channels = nullptr;
        size_t m_ChannelCount = 0;
        Group* m_Groups = nullptr;
        size_t m_GroupCount = 0;
    };
}
