/*
 * Turns the settings that scripts fill in into ones the transport can run with. CopyGlobalConfig
 * and CopyForTopology work on a copy, replace values that cannot be used and log most of these
 * changes, leaving the caller's record untouched. HostTopology passes each configuration it takes
 * through CopyForTopology, so what it stores is already corrected. ComputeConfigurationChecksum
 * then reduces a connection's settings to one number that two peers can compare. LookUpQos
 * underlies the channel checks, as it gives the flags that decide what counts as reliable and what
 * may share order.
 */
#include "Modules/TNET/TNETConfiguration.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/TNET/TNETConfiguration"

namespace TNET
{
    namespace
    {
        // Indexed by QoS type.
        constexpr QosEntry kQosTable[kMaxQosType + 1] = {
            {0, 3},                                          // 0 unreliable
            {kQosFragmented, 6},                             // 1 unreliable fragmented
            {kQosSequenced, 4},                              // 2 unreliable sequenced
            {kQosReliable, 5},                               // 3 reliable
            {kQosReliable | kQosFragmented, 8},              // 4 reliable fragmented
            {kQosReliable | kQosSequenced, 6},               // 5 reliable sequenced
            {kQosStateUpdate, 4},                            // 6 state update
            {kQosReliable | kQosStateUpdate, 6},             // 7 reliable state update
            {kQosReliable | kQosAllCost, 5},                 // 8 all-cost
            {kQosFragmented | kQosSequenced, 6},             // 9 unreliable fragmented sequenced
            {kQosReliable | kQosFragmented | kQosSequenced, 8}, // 10 reliable fragmented sequenced
        };

        constexpr uint8_t kMaxAcksType = 4;
        constexpr uint8_t kMaxThreadPoolSize = 1;
        constexpr uint16_t kMaxHostsLimit = 255;
        // The timer wheel keeps reach / tick + 1 slots.
        constexpr uint32_t kMaxTimerTicks = 1u << 20;

        // These take the place of null callbacks, so code holding a copied configuration can call
        // the pointers without testing them.
        void DoNothingOnEvent(int) {}
        void DoNothingOnReadyForSend(int, int) {}

        // The bytes a configuration checksum runs over: a type per channel, then 39 bytes.
        struct ChecksumBytes
        {
            // The 39 bytes are two 16-bit sizes (4), eight 32-bit timeouts (32) and three single
            // bytes. Append does not check the room, so a new field in the checksum needs this
            // number raised too.
            uint8_t bytes[kMaxChannels + 39];
            size_t size = 0;

            void Append(uint8_t value) { bytes[size++] = value; }
            // The high byte goes first whatever the machine's own byte order: 1500 is 0x05DC and
            // gives 05, then DC.
            void AppendBigEndian16(uint16_t value)
            {
                Append(uint8_t(value >> 8));
                Append(uint8_t(value));
            }
            void AppendBigEndian32(uint32_t value)
            {
                // shift is signed so that it can reach -8 and end the loop after the bytes at 24,
                // 16, 8 and 0.
                for (int shift = 24; shift >= 0; shift -= 8)
                    Append(uint8_t(value >> shift));
            }
        };
    }

    const QosEntry& LookUpQos(uint8_t type)
    {
        // Without this test a type above 10 would read past the table. Row 0 has no flags, so such
        // a channel acts as plain unreliable.
        if (type > kMaxQosType)
        {
            // The lookup serves the host's packet paths; its message carries the host's tag.
            DebugStringToFileFormat("Modules/TNET/TNETHost", __LINE__, LogMode::kError, 0,
                                    "Error: wrong qos type: {%d} Unreliable will use instead", int(type));
            return kQosTable[0];
        }
        return kQosTable[type];
    }

    GlobalConfig CopyGlobalConfig(const GlobalConfig& config)
    {
        // Every correction below is made to this copy; the caller can go on changing its own
        // record without effect on the result.
        GlobalConfig copy = config;
        if (copy.m_NetworkEventCallback == nullptr)
            copy.m_NetworkEventCallback = DoNothingOnEvent;
        if (copy.m_ConnectionReadyForSendCallback == nullptr)
            copy.m_ConnectionReadyForSendCallback = DoNothingOnReadyForSend;
        if (copy.m_ThreadPoolSize > kMaxThreadPoolSize)
        {
            TRELM_WARNING("Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux");
            copy.m_ThreadPoolSize = kMaxThreadPoolSize;
        }
        else if (copy.m_ThreadPoolSize == 0)
        {
            // Every connection is bound to a worker: a library without one could run none.
            TRELM_ERROR("GlobalConfig m_ThreadPoolSize {0} is invalid, it should be at least 1; the default {1} is used");
            copy.m_ThreadPoolSize = 1;
        }
        if (copy.m_MaxHosts > kMaxHostsLimit)
        {
            TRELM_ERROR("maximum hosts should be <= %d", int(kMaxHostsLimit));
            copy.m_MaxHosts = kMaxHostsLimit;
        }
        // The timer wheel divides by its tick and keeps reach / tick + 1 slots.
        const GlobalConfig defaults;
        // The tick is repaired before the reach is looked at, because the checks below compare
        // with it and divide by it.
        if (copy.m_MinTimerTimeout == 0)
        {
            TRELM_ERROR("GlobalConfig m_MinTimerTimeout {0} is invalid, it should be at least 1; the default {%u} is used",
                        defaults.m_MinTimerTimeout);
            copy.m_MinTimerTimeout = defaults.m_MinTimerTimeout;
        }
        // Both values are replaced together, since one default might not fit the other value: with
        // a tick of 20000 and a reach of 15000, the default reach of 12000 would still be below
        // the tick.
        if (copy.m_MaxTimerTimeout < copy.m_MinTimerTimeout)
        {
            TRELM_ERROR("GlobalConfig m_MaxTimerTimeout {%u} is invalid, it should not be below m_MinTimerTimeout {%u}; the defaults {%u} and {%u} are used",
                        copy.m_MaxTimerTimeout, copy.m_MinTimerTimeout, defaults.m_MinTimerTimeout, defaults.m_MaxTimerTimeout);
            copy.m_MinTimerTimeout = defaults.m_MinTimerTimeout;
            copy.m_MaxTimerTimeout = defaults.m_MaxTimerTimeout;
        }
        else if (copy.m_MaxTimerTimeout / copy.m_MinTimerTimeout > kMaxTimerTicks)
        {
            // A reach of billions of ticks would ask the wheel for gigabytes (or wrap its count).
            TRELM_ERROR("GlobalConfig m_MaxTimerTimeout {%u} is invalid, it should be at most %u times m_MinTimerTimeout {%u}; the defaults {%u} and {%u} are used",
                        copy.m_MaxTimerTimeout, kMaxTimerTicks, copy.m_MinTimerTimeout, defaults.m_MinTimerTimeout, defaults.m_MaxTimerTimeout);
            // A tick of 1 with a reach of 2,000,000 ends here, being above 1,048,576 ticks, while
            // a tick of 10 with the same reach needs only 200,000 and is kept.
            copy.m_MinTimerTimeout = defaults.m_MinTimerTimeout;
            copy.m_MaxTimerTimeout = defaults.m_MaxTimerTimeout;
        }
        return copy;
    }

    ConnectionConfig::ConnectionConfig()
        : m_Channels(kMemDefault)
        , m_SharedOrderGroups(kMemDefault)
        , m_SSLCertFilePath(kMemDefault)
        , m_SSLPrivateKeyFilePath(kMemDefault)
        , m_SSLCAFilePath(kMemDefault)
    {
    }

    bool ConnectionConfig::SetPacketSize(uint16_t size)
    {
        if (size < kMinPacketSize)
        {
            TRELM_ERROR("Packet size {%d} is too small, min MTU {%d}", int(size), int(kMinPacketSize));
            return false;
        }
        PacketSize = size;
        return true;
    }

    uint8_t ConnectionConfig::AddChannel(uint8_t qos)
    {
        // The test comes before the insertion, so ids stay within 0 .. 253, the cast below loses
        // nothing and no channel can get the id that means refusal.
        if (m_Channels.size() >= kMaxChannels)
        {
            // Refused with an id no channel has: 0 would name the first channel.
            TRELM_ERROR("exceeded channel limit, maximum allowed channels is 255");
            return kInvalidChannel;
        }
        // The type is stored as given, even an unknown one, so it enters the checksum unchanged
        // and each later lookup logs it again.
        m_Channels.push_back(ChannelEntry{qos, 0});
        // The flag is only ever set here, as channels are not removed; adding an unreliable
        // channel leaves it alone.
        if ((LookUpQos(qos).flags & kQosReliable) != 0)
            m_HasReliableChannel = 1;
        return uint8_t(m_Channels.size() - 1);
    }

    bool ConnectionConfig::MakeChannelsSharedOrder(const uint8_t* channelIds, size_t count)
    {
        if (channelIds == nullptr || count == 0)
        {
            TRELM_ERROR("Empty channels list for order sharing channel");
            return false;
        }
        // The whole list is checked before anything is marked, so a refusal at the last id leaves
        // no channel half grouped.
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t id = channelIds[i];
            if (id >= m_Channels.size())
            {
                TRELM_ERROR("Channel num out of range max channel {%d} requested channel {%d}", int(m_Channels.size()) - 1, int(id));
                return false;
            }
            const uint8_t flags = LookUpQos(m_Channels[id].qos).flags;
            // The flags are compared whole, not by the reliable bit: type 5 is reliable and
            // sequenced, 1 + 8 = 9, and is refused. A type above 10 gets flags 0 and passes as
            // unreliable.
            if (flags != 0 && flags != kQosReliable)
            {
                TRELM_ERROR("Only reliable and unreliable channels are allowed to share order; but for channel {%d} qos is {%d}",
                            int(id), int(m_Channels[id].qos));
                return false;
            }
            if (m_Channels[id].shared != 0)
            {
                TRELM_ERROR("Channel {%d} has been already added", int(id));
                return false;
            }
        }
        // The group keeps its own copy of the ids, so the caller's array need not outlive the
        // call. The uninitialized bytes are all overwritten by the copy.
        dynamic_array<uint8_t> group(kMemDefault);
        group.resize_uninitialized(count);
        std::memcpy(group.data(), channelIds, count);
        for (size_t i = 0; i < count; ++i)
            m_Channels[channelIds[i]].shared = 1;
        m_SharedOrderGroups.push_back(std::move(group));
        return true;
    }

    int ConnectionConfig::StorePath(core::string& field, const char* path)
    {
        // A null or empty path counts as success and leaves a path stored earlier in place.
        if (path == nullptr || path[0] == '\0')
            return 0;
        const size_t length = std::strlen(path);
        // The terminating zero is counted: 1023 characters fit exactly, while 1024 are refused and
        // the limit itself is returned as the error value.
        if (length + 1 > kMaxPathLength)
            return int(kMaxPathLength);
        field.assign(path, length);
        return 0;
    }

    bool ConnectionConfig::ComputeHasReliableChannel() const
    {
        bool reliable = false;
        // The lookup stands left of the || so that it runs for every channel. With the operands
        // swapped, unknown types after the first reliable channel would no longer be logged.
        for (const ChannelEntry& channel : m_Channels)
            reliable = ((LookUpQos(channel.qos).flags & kQosReliable) != 0) || reliable;
        return reliable;
    }

    ConnectionConfig CopyForTopology(const ConnectionConfig& config)
    {
        ConnectionConfig copy = config;
        // The member is public and may have been changed by hand, so it is worked out again from
        // the channels, before the ack rule below relies on it.
        copy.m_HasReliableChannel = copy.ComputeHasReliableChannel() ? 1 : 0;
        // A reference into the copy: assigning to acks changes the configuration that is returned.
        uint8_t& acks = copy.m_ProtocolRequired.m_AcksType;
        if (acks > kMaxAcksType)
        {
            // The ack windows exist in four sizes only.
            TRELM_ERROR("ConnectionConfig m_AcksType {%d} is invalid, it should be at most %d; the default {0} is used",
                        int(acks), int(kMaxAcksType));
            acks = 0;
        }
        // This runs after the range check, so a refused type can still be raised: 9 becomes 0, and
        // then 1 if a channel is reliable. Type 0 means no acks, which reliable delivery cannot do
        // without.
        if (acks == 0 && copy.m_HasReliableChannel != 0)
            acks = 1;
        // A message is cut into pieces of this size: none cannot be.
        uint16_t& fragment = copy.m_ProtocolRequired.m_FragmentSize;
        if (fragment == 0)
        {
            // A default-constructed record supplies the value, so the default is written down only
            // in the struct.
            const ProtocolRequired defaults;
            TRELM_ERROR("ConnectionConfig m_FragmentSize {0} is invalid, it should be at least 1; the default {%d} is used", int(defaults.m_FragmentSize));
            fragment = defaults.m_FragmentSize;
        }
        return copy;
    }

    // Peers get equal sums only if they append the same fields in the same order and widths, so
    // moving or adding one here makes this side disagree with peers that do not have the change.
    // The configuration should come from CopyForTopology, since corrected values change the sum.
    uint32_t ComputeConfigurationChecksum(const ConnectionConfig& config)
    {
        const ProtocolRequired& required = config.m_ProtocolRequired;
        ChecksumBytes bytes;
        // One byte per channel in id order, so the same types added in another order generally
        // give another sum.
        for (size_t i = 0; i < config.GetChannelCount(); ++i)
            bytes.Append(config.GetChannel(i).qos);
        bytes.AppendBigEndian16(config.PacketSize);
        bytes.AppendBigEndian16(required.m_FragmentSize);
        bytes.AppendBigEndian32(required.m_ResendTimeout);
        bytes.AppendBigEndian32(required.m_DisconnectTimeout);
        bytes.AppendBigEndian32(required.m_ConnectTimeout);
        bytes.AppendBigEndian32(required.m_PingTimeout);
        bytes.AppendBigEndian32(required.m_ReducedPingTimeout);
        bytes.AppendBigEndian32(config.m_RelayConnectTimeout);
        bytes.AppendBigEndian32(config.m_RelayKeepAliveTimeout);
        bytes.AppendBigEndian32(required.m_AllCostTimeout);
        // Without a reliable channel the ack type is left out by writing 0, but the byte stays so
        // that later fields keep their place.
        bytes.Append(config.m_HasReliableChannel == 1 ? required.m_AcksType : uint8_t(0));
        // This byte depends on the ack type alone, even without a reliable channel: types 1 and 3
        // then give the same sum, and type 2 a different one.
        bytes.Append(required.m_AcksType == 2 ? 1 : 0);
        bytes.Append(required.m_UsePlatformSpecificProtocols);
        // Only the first size bytes are summed; the rest of the array was never written.
        return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), bytes.bytes, bytes.size));
    }

    HostTopology::HostTopology(const ConnectionConfig& defaultConfig, uint16_t defaultConnectionCount)
        : m_DefaultConnectionCount(defaultConnectionCount)
        , m_DefaultConfig(CopyForTopology(defaultConfig))
        , m_SpecialConfigs(kMemDefault)
    {
    }

    uint16_t HostTopology::AddSpecialConnectionConfig(const ConnectionConfig& config)
    {
        // At the limit the returned 65535 is also the id of the last configuration added, so the
        // value alone does not tell the caller that nothing was stored.
        if (m_SpecialConfigs.size() >= kMaxSpecialConfigs)
        {
            // One more would wrap the 16-bit id onto another configuration's connection.
            TRELM_ERROR("exceeded special config limit, maximum allowed channels is 65535");
            return uint16_t(m_SpecialConfigs.size());
        }
        m_SpecialConfigs.push_back(CopyForTopology(config));
        // The count after the insertion is the id, so the first configuration gets 1 and is read
        // back from index 0. Id 0 is never given out.
        return uint16_t(m_SpecialConfigs.size());
    }

    GlobalConfig* GlobalConfigInternal::InternalCreate()
    {
        // The caller owns the record and gives it back through InternalDestroy, which frees it
        // under the same memory label. The other pairs below work alike.
        GlobalConfig* config = TRELM_NEW(GlobalConfig, kMemDefault)();
        config->m_NetworkEventCallback = DoNothingOnEvent;
        config->m_ConnectionReadyForSendCallback = DoNothingOnReadyForSend;
        return config;
    }

    void GlobalConfigInternal::InternalDestroy(GlobalConfig* config) { TRELM_DELETE(config, kMemDefault); }

    ConnectionConfig* ConnectionConfigInternal::InternalCreate() { return TRELM_NEW(ConnectionConfig, kMemDefault)(); }

    void ConnectionConfigInternal::InternalDestroy(ConnectionConfig* config) { TRELM_DELETE(config, kMemDefault); }

    HostTopology* HostTopologyInternal::InternalCreate(const ConnectionConfig& config, uint16_t maxDefaultConnections)
    {
        // The topology makes its own corrected copy of config, so either record can be destroyed
        // first.
        return TRELM_NEW(HostTopology, kMemDefault)(config, maxDefaultConnections);
    }

    void HostTopologyInternal::InternalDestroy(HostTopology* topology) { TRELM_DELETE(topology, kMemDefault); }

    ConnectionSimulatorConfig* ConnectionSimulatorConfigInternal::InternalCreate(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay, float packetLossPercentage)
    {
        // The braces fill the struct in its declared order. Four of the members are plain 32-bit
        // integers, so reordering them there would mix up the delays without a compile error.
        return TRELM_NEW(ConnectionSimulatorConfig, kMemDefault)(ConnectionSimulatorConfig{outMinDelay, outAvgDelay, inMinDelay, inAvgDelay, packetLossPercentage});
    }

    void ConnectionSimulatorConfigInternal::InternalDestroy(ConnectionSimulatorConfig* config) { TRELM_DELETE(config, kMemDefault); }
}
