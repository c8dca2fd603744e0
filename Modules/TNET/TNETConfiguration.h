#pragma once
// The transport's configuration records: the process-wide GlobalConfig, a connection's
// ConnectionConfig with its channels and shared-order groups, a host's HostTopology and the
// ConnectionSimulatorConfig this platform keeps unread. Scripts fill them through plain setters;
// the library copies and checks them at start (CopyGlobalConfig) and when a topology takes a
// configuration (CopyForTopology), and peers compare the checksum of a connection's settings when
// they connect (ComputeConfigurationChecksum). Times in milliseconds, bandwidths in bytes per
// second. Script thread; a record is not shared while it is being filled.
//
//   QoS .............. QosFlags, QosEntry, LookUpQos, kMaxQosType
//   GlobalConfig ..... GlobalConfig, CopyGlobalConfig
//   ConnectionConfig . ProtocolRequired, ProtocolOptional, ChannelEntry, ConnectionConfig
//   Host ............. HostTopology, CopyForTopology, ComputeConfigurationChecksum
//   Simulator ........ ConnectionSimulatorConfig
//   Records .......... the *Internal create and destroy calls the script bindings make

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace TNET
{
    // ---- QoS -----------------------------------------------------------------------------------

    enum QosFlags : uint8_t
    {
        kQosReliable = 1,
        kQosFragmented = 2,
        kQosStateUpdate = 4,     // only the newest message counts
        kQosSequenced = 8,
        kQosAllCost = 16,        // resent on its own short timeout
    };

    // One row of the QoS table: its flags and the bytes the packet builder reserves for one
    // message's channel id, length and channel header.
    struct QosEntry
    {
        uint8_t flags;
        uint8_t allowance;
    };

    constexpr uint8_t kMaxQosType = 10;

    // The row of type; a type above 10 logs "Error: wrong qos type: {%d} Unreliable will use
    // instead" and gives type 0's row.
    const QosEntry& LookUpQos(uint8_t type);

    // ---- GlobalConfig --------------------------------------------------------------------------

    typedef void (*NetworkEventCallback)(int hostId);
    typedef void (*ConnectionReadyForSendCallback)(int hostId, int connectionId);

    struct GlobalConfig
    {
        uint32_t m_ThreadAwakeTimeout = 10;                // longest wait of one network-thread pass
        uint8_t m_ReactorModel = 0;                        // 0 select, 1 fixed rate, 2 no thread; above 2 acts as 0
        uint16_t m_ReactorMaximumReceivedMessages = 1024;
        uint16_t m_ReactorMaximumSentMessages = 1024;
        uint16_t m_MaxPacketSize = 2000;
        uint16_t m_MaxHosts = 16;                          // at most 255
        uint8_t m_ThreadPoolSize = 1;                      // at most 1 on this platform
        uint32_t m_MinTimerTimeout = 1;                    // timer wheel tick
        uint32_t m_MaxTimerTimeout = 12000;                // timer wheel reach
        uint32_t m_MinNetSimulatorTimeout = 1;             // kept, not used
        uint32_t m_MaxNetSimulatorTimeout = 12000;         // kept, not used
        // Called on the network thread after each event queued for a host, and when a
        // connection's send queue has room again. Null means the do-nothing default.
        NetworkEventCallback m_NetworkEventCallback = nullptr;
        ConnectionReadyForSendCallback m_ConnectionReadyForSendCallback = nullptr;
    };

    // The configuration the library runs with: null callbacks become do-nothing ones, a thread
    // pool above 1 becomes 1 (warning), more than 255 hosts become 255 (error). A zero pool, a
    // zero timer tick and a reach below the tick, which the timer wheel and the workers cannot
    // run with, are refused with an error naming the field and their defaults used.
    GlobalConfig CopyGlobalConfig(const GlobalConfig& config);

    // ---- ConnectionConfig ----------------------------------------------------------------------

    // Members peers must agree on: every one enters the configuration checksum.
    struct ProtocolRequired
    {
        uint16_t m_FragmentSize = 500;             // payload bytes per fragment
        uint32_t m_ResendTimeout = 1200;           // upper bound of the reliable resend timeout
        uint32_t m_DisconnectTimeout = 2000;       // silence after which a connection is dropped
        uint32_t m_ConnectTimeout = 2000;          // interval between connect attempts
        uint32_t m_PingTimeout = 500;
        uint32_t m_ReducedPingTimeout = 100;       // while an accepted connection waits for its peer
        uint32_t m_AllCostTimeout = 20;            // resend timeout of all-cost messages
        uint8_t m_AcksType = 0;                    // 0 no acks; 1 .. 4: 32 .. 128 acknowledged messages
        uint8_t m_UsePlatformSpecificProtocols = 0; // any byte; enters the checksum only
    };

    // Members each side may choose for itself: none enters the checksum.
    struct ProtocolOptional
    {
        uint8_t m_NetworkDropThreshold = 5;                 // kept, not used
        uint8_t m_OverflowDropThreshold = 5;                // percent of the peer's overflow drops that slows sending
        uint8_t m_MaxConnectionAttempt = 10;
        uint32_t m_AckDelay = 33;
        uint32_t m_SendDelay = 10;                          // 0: queued messages go at once
        uint32_t m_MinUpdateTimeout = 10;
        uint16_t m_MaxCombinedReliableMessageSize = 100;    // kept, not used
        uint16_t m_MaxCombinedReliableMessageAmount = 10;   // kept, not used
        uint16_t m_MaxSentMessageQueueSize = 1024;          // also the most fragments of one message
        uint32_t m_InitialBandwidth = 150000;               // 0: PacketSize * 1000 / m_MinUpdateTimeout
        float m_BandwidthPeakFactor = 2.0f;                 // rate limiter bucket, in seconds of the rate
        uint16_t m_WebSocketReceiveBufferMaxSize = 0;       // kept, not used
        uint32_t m_UdpSocketReceiveBufferMaxSize = 0;       // non-zero: the host socket's receive buffer
    };

    // A channel is its index in the list (0 .. 253); 254 and 255 are packet markers.
    struct ChannelEntry
    {
        uint8_t qos;        // the type as given, even above 10
        uint8_t shared;     // 1 when the channel belongs to a shared-order group
    };

    constexpr size_t kMaxChannels = 254;
    // What AddChannel answers when it refuses: no channel has this id.
    constexpr uint8_t kInvalidChannel = 255;
    constexpr uint16_t kMinPacketSize = 38;
    // Longest path text, its terminating zero included.
    constexpr size_t kMaxPathLength = 1024;

    class ConnectionConfig
    {
    public:
        ConnectionConfig();

        // Stores a size of 38 or more; a smaller one logs "Packet size {%d} is too small, min MTU
        // {%d}" and changes nothing.
        bool SetPacketSize(uint16_t size);
        // The new channel's id; kInvalidChannel (logged) when 254 channels exist already.
        uint8_t AddChannel(uint8_t qos);
        // Groups plain reliable and plain unreliable channels so that they keep one order; false
        // (logged, nothing changed) for an empty list, an id out of range, another type or a
        // channel that is in a group already.
        bool MakeChannelsSharedOrder(const uint8_t* channelIds, size_t count);
        // 0 when stored (an empty text stores nothing); 1024 when the text and its zero do not fit
        // 1024 bytes (nothing stored).
        int SetSSLCertFilePath(const char* path) { return StorePath(m_SSLCertFilePath, path); }
        int SetSSLPrivateKeyFilePath(const char* path) { return StorePath(m_SSLPrivateKeyFilePath, path); }
        int SetSSLCAFilePath(const char* path) { return StorePath(m_SSLCAFilePath, path); }

        size_t GetChannelCount() const { return m_Channels.size(); }
        const ChannelEntry& GetChannel(size_t id) const { return m_Channels[id]; }
        const dynamic_array<dynamic_array<uint8_t>>& GetSharedOrderGroups() const { return m_SharedOrderGroups; }
        const core::string& GetSSLCertFilePath() const { return m_SSLCertFilePath; }
        const core::string& GetSSLPrivateKeyFilePath() const { return m_SSLPrivateKeyFilePath; }
        const core::string& GetSSLCAFilePath() const { return m_SSLCAFilePath; }

        // Whether any channel's type is reliable (types above 10 count as unreliable, logged).
        bool ComputeHasReliableChannel() const;

        uint16_t PacketSize = 1500;
        ProtocolRequired m_ProtocolRequired;
        uint32_t m_RelayConnectTimeout = 5000;     // no setter; in the checksum
        uint32_t m_RelayKeepAliveTimeout = 5000;   // no setter; in the checksum
        uint8_t m_HasReliableChannel = 0;          // kept by AddChannel, recomputed on copy
        ProtocolOptional m_ProtocolOptional;

    private:
        static int StorePath(core::string& field, const char* path);

        dynamic_array<ChannelEntry> m_Channels;
        dynamic_array<dynamic_array<uint8_t>> m_SharedOrderGroups;
        core::string m_SSLCertFilePath;            // kept, not used
        core::string m_SSLPrivateKeyFilePath;      // kept, not used
        core::string m_SSLCAFilePath;              // kept, not used
    };

    // The copy a topology keeps: m_HasReliableChannel recomputed, an m_AcksType above 4 refused
    // (logged, 0 used), and 0 raised to 1 when a channel is reliable; an m_FragmentSize of 0
    // refused (logged, 500 used).
    ConnectionConfig CopyForTopology(const ConnectionConfig& config);

    // The CRC-32 (zlib's) of the settings peers compare: the channels' types, PacketSize,
    // m_FragmentSize, the eight timeouts (relay ones included), m_AcksType (0 without a reliable
    // channel), whether m_AcksType is 2, and m_UsePlatformSpecificProtocols. Sent as its four
    // bytes in network order.
    uint32_t ComputeConfigurationChecksum(const ConnectionConfig& config);

    // ---- HostTopology --------------------------------------------------------------------------

    constexpr uint16_t kMaxSpecialConfigs = 65535;

    class HostTopology
    {
    public:
        // Keeps CopyForTopology(defaultConfig) for the connections without a configuration of
        // their own.
        HostTopology(const ConnectionConfig& defaultConfig, uint16_t defaultConnectionCount);

        // Configures the next connection id (1, 2, ...) and returns it. With 65,535 special
        // configurations already, logs the limit error and returns 65,535, adding nothing.
        uint16_t AddSpecialConnectionConfig(const ConnectionConfig& config);

        uint16_t GetDefaultConnectionCount() const { return m_DefaultConnectionCount; }
        const ConnectionConfig& GetDefaultConfig() const { return m_DefaultConfig; }
        size_t GetSpecialConfigCount() const { return m_SpecialConfigs.size(); }
        // id 1 .. GetSpecialConfigCount().
        const ConnectionConfig& GetSpecialConfig(size_t id) const { return m_SpecialConfigs[id - 1]; }

        uint16_t m_ReceivedMessagePoolSize = 1024;   // capacity of a host's received-event bus
        uint16_t m_SentMessagePoolSize = 1024;       // capacity of a host's sent-event bus
        float m_MessagePoolSizeGrowthFactor = 0.75f; // kept, not used

    private:
        uint16_t m_DefaultConnectionCount;
        ConnectionConfig m_DefaultConfig;
        dynamic_array<ConnectionConfig> m_SpecialConfigs;
    };

    // ---- Simulator -----------------------------------------------------------------------------

    // Stored unchanged; nothing on this platform reads it.
    struct ConnectionSimulatorConfig
    {
        int32_t m_OutMinDelay;
        int32_t m_OutAvgDelay;
        int32_t m_InMinDelay;
        int32_t m_InAvgDelay;
        float m_PacketLossPercentage;
    };

    // ---- Records the script bindings create and destroy ---------------------------------------

    struct GlobalConfigInternal
    {
        static GlobalConfig* InternalCreate();
        static void InternalDestroy(GlobalConfig* config);
    };

    struct ConnectionConfigInternal
    {
        static ConnectionConfig* InternalCreate();
        static void InternalDestroy(ConnectionConfig* config);
    };

    struct HostTopologyInternal
    {
        static HostTopology* InternalCreate(const ConnectionConfig& config, uint16_t maxDefaultConnections);
        static void InternalDestroy(HostTopology* topology);
    };

    struct ConnectionSimulatorConfigInternal
    {
        static ConnectionSimulatorConfig* InternalCreate(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay, float packetLossPercentage);
        static void InternalDestroy(ConnectionSimulatorConfig* config);
    };
}
