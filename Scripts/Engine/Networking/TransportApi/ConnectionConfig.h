#pragma once
// TrelmEngine.Networking.ChannelSpec and ConnectionConfig: what scripts fill in for a connection
// before a topology takes it (sizes in bytes, times in milliseconds). AddChannel, MinUpdateTimeout
// and UsePlatformSpecificProtocols check their values; Validate checks the whole record as a
// topology needs it. The native record is made from it by ConnectionConfigInternal. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class ChannelSpec : public Tarnix::Object
{
    TARNIX_CLASS(ChannelSpec, Tarnix::Object)
public:
    void Ctor() { m_Type = QosType::Unreliable; }
    void Ctor(QosType type) { m_Type = type; }
    // A null source raises NullReferenceException.
    void Ctor(ChannelSpec* source);
    static ChannelSpec* New(QosType type);
    QosType GetQos() { return m_Type; }

    QosType m_Type;
    bool m_BelongsSharedOrderChannel;
};

class ConnectionConfig : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionConfig, Tarnix::Object)
public:
    static constexpr int32_t kMaxChannels = 256;
    // The floor Validate holds PacketSize to, and the room a fragment leaves below it.
    static constexpr int32_t kMinPacketSize = 128;

    void Ctor();
    // A copy: an InitialBandwidth of 0 becomes PacketSize * 1000 / MinUpdateTimeout; channels are
    // new ChannelSpecs, the shared-order groups the source's own lists. A null source raises
    // NullReferenceException.
    void Ctor(ConnectionConfig* source);
    static ConnectionConfig* New();
    static ConnectionConfig* New(ConnectionConfig* source);

    // ArgumentOutOfRangeException for a PacketSize below 128, a FragmentSize not below PacketSize
    // - 128, or 256 channels or more.
    static void Validate(ConnectionConfig* config);

    // The new channel's id; ArgumentOutOfRangeException with 256 channels or an unknown type.
    uint8_t AddChannel(QosType value);
    // ArgumentOutOfRangeException for an index not below the count.
    QosType GetChannel(uint8_t index);
    // A copy of the group; ArgumentOutOfRangeException for an index not below the count.
    Tarnix::List<uint8_t>* GetSharedOrderChannels(uint8_t index);
    // Adds the ids as one group.
    void MakeChannelsSharedOrder(Tarnix::List<uint8_t>* channelIndices);
    int32_t GetChannelCount();
    int32_t GetSharedOrderChannelCount();
    Tarnix::List<ChannelSpec*>* GetChannels() { return m_Channels; }

    // 0 raises ArgumentOutOfRangeException.
    void SetMinUpdateTimeout(uint32_t value);
    // True raises ArgumentOutOfRangeException unless the platform is 25.
    void SetUsePlatformSpecificProtocols(bool value);

    uint16_t m_PacketSize;
    uint16_t m_FragmentSize;
    uint32_t m_ResendTimeout;
    uint32_t m_DisconnectTimeout;
    uint32_t m_ConnectTimeout;
    uint32_t m_MinUpdateTimeout;
    uint32_t m_PingTimeout;
    uint32_t m_ReducedPingTimeout;
    uint32_t m_AllCostTimeout;
    uint8_t m_NetworkDropThreshold;
    uint8_t m_OverflowDropThreshold;
    uint8_t m_MaxConnectionAttempt;
    uint32_t m_AckDelay;
    uint32_t m_SendDelay;
    uint16_t m_MaxCombinedReliableMessageSize;
    uint16_t m_MaxCombinedReliableMessageCount;
    uint16_t m_MaxSentMessageQueueSize;
    ConnectionAcksType m_AcksType;
    bool m_UsePlatformSpecificProtocols;
    uint32_t m_InitialBandwidth;
    float m_BandwidthPeakFactor;
    uint16_t m_WebSocketReceiveBufferMaxSize;
    uint32_t m_UdpSocketReceiveBufferMaxSize;
    Tarnix::String* m_SSLCertFilePath;
    Tarnix::String* m_SSLPrivateKeyFilePath;
    Tarnix::String* m_SSLCAFilePath;
    Tarnix::List<ChannelSpec*>* m_Channels;
    Tarnix::List<Tarnix::List<uint8_t>*>* m_SharedOrderChannels;
};

void RegisterConnectionConfig(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
