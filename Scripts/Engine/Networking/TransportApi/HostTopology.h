#pragma once
// TrelmEngine.Networking.HostTopology, GlobalConfig and ConnectionSimulatorConfig: a host's
// connections (a default configuration for 1 .. 65,534 of them and special configurations by
// 1-based id), the process-wide transport settings with its two event delegates, and the
// simulator values this platform passes through unread. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class ConnectionConfig;

class HostTopology : public Tarnix::Object
{
    TARNIX_CLASS(HostTopology, Tarnix::Object)
public:
    // A null configuration raises NullReferenceException; a count outside 1 .. 65,534
    // ArgumentOutOfRangeException; then the configuration is validated and copied.
    void Ctor(ConnectionConfig* defaultConfig, int32_t maxDefaultConnections);
    static HostTopology* New(ConnectionConfig* defaultConfig, int32_t maxDefaultConnections);
    // The new special configuration's id (from 1); it is added as given.
    int32_t AddSpecialConnectionConfig(ConnectionConfig* config);
    int32_t GetSpecialConnectionConfigsCount();
    // id 1 .. the count; anything else raises ArgumentException.
    ConnectionConfig* GetSpecialConnectionConfig(int32_t i);

    ConnectionConfig* m_DefConfig;
    int32_t m_MaxDefConnections;
    Tarnix::List<ConnectionConfig*>* m_SpecialConnections;
    uint16_t m_ReceivedMessagePoolSize;
    uint16_t m_SentMessagePoolSize;
    float m_MessagePoolSizeGrowthFactor;
};

class GlobalConfig : public Tarnix::Object
{
    TARNIX_CLASS(GlobalConfig, Tarnix::Object)
public:
    typedef Events::TrelmAction<int32_t> EventAvailable;
    typedef Events::TrelmAction<int32_t, int32_t> ReadyForSend;

    void Ctor();
    static GlobalConfig* New();
    // 0 raises ArgumentOutOfRangeException.
    void SetThreadAwakeTimeout(uint32_t value);

    uint32_t m_ThreadAwakeTimeout;
    ReactorModel m_ReactorModel;
    uint16_t m_ReactorMaximumReceivedMessages;
    uint16_t m_ReactorMaximumSentMessages;
    uint16_t m_MaxPacketSize;
    uint16_t m_MaxHosts;
    uint8_t m_ThreadPoolSize;
    uint32_t m_MinTimerTimeout;
    uint32_t m_MaxTimerTimeout;
    uint32_t m_MinNetSimulatorTimeout;
    uint32_t m_MaxNetSimulatorTimeout;
    // Called on the transport's thread: a host has events to pop; a connection can send again.
    EventAvailable* m_NetworkEventAvailable;
    ReadyForSend* m_ConnectionReadyForSend;
};

class ConnectionSimulatorConfig : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionSimulatorConfig, Tarnix::Object)
public:
    void Ctor(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay, float packetLossPercentage);
    static ConnectionSimulatorConfig* New(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay, float packetLossPercentage);
    void Dispose() {}

    int32_t m_OutMinDelay;
    int32_t m_OutAvgDelay;
    int32_t m_InMinDelay;
    int32_t m_InAvgDelay;
    float m_PacketLossPercentage;
};

void RegisterHostTopology(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
