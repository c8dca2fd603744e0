#pragma once
// TrelmEngine.Networking.ITransportLayer: the networking package's one road to the transport, an
// operation per transport service in the order the package's callers fix (Receive and
// SetPacketStat, whose places no caller fixes, take 15 and 26). Host, connection and channel ids
// are signed 32-bit; errors come back as the transport's error byte. Replacing the network
// manager's object replaces the transport of the whole package. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
class ConnectionSimulatorConfig;
class GlobalConfig;
class HostTopology;
class TransportEndPoint;

// Every operation is overridden by a layer; the base's bodies only raise
// NotImplementedException naming the operation (the runtime's registration needs a class it can
// construct, so the interface is not abstract in C++).
class ITransportLayer : public Tarnix::Object
{
    TARNIX_CLASS(ITransportLayer, Tarnix::Object)
public:
    [[noreturn]] static void RaiseNotOverridden(const char* operation);

    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    typedef Tarnix::String String;

    virtual void Init() { RaiseNotOverridden("Init"); } // 0
    virtual void InitWithConfig(GlobalConfig* /*config*/) { RaiseNotOverridden("InitWithConfig"); } // 1
    virtual bool IsStarted() { RaiseNotOverridden("IsStarted"); } // 2
    virtual void Shutdown() { RaiseNotOverridden("Shutdown"); } // 3
    virtual int32_t AddHost(HostTopology* /*topology*/, int32_t /*port*/, String* /*ip*/) { RaiseNotOverridden("AddHost"); } // 4
    virtual int32_t AddWebSocketHost(HostTopology* /*topology*/, int32_t /*port*/, String* /*ip*/) { RaiseNotOverridden("AddWebSocketHost"); } // 5
    virtual int32_t ConnectWithSimulator(int32_t /*hostId*/, String* /*address*/, int32_t /*port*/, int32_t /*exceptionConnectionId*/, uint8_t& /*error*/,
                                         ConnectionSimulatorConfig* /*conf*/) { RaiseNotOverridden("ConnectWithSimulator"); } // 6
    virtual int32_t Connect(int32_t /*hostId*/, String* /*address*/, int32_t /*port*/, int32_t /*exceptionConnectionId*/, uint8_t& /*error*/) { RaiseNotOverridden("Connect"); } // 7
    virtual void ConnectAsNetworkHost(int32_t /*hostId*/, String* /*address*/, int32_t /*port*/, NetworkId /*network*/, SourceId /*source*/, NodeId /*node*/,
                                      uint8_t& /*error*/) { RaiseNotOverridden("ConnectAsNetworkHost"); } // 8
    virtual int32_t ConnectToNetworkPeer(int32_t /*hostId*/, String* /*address*/, int32_t /*port*/, int32_t /*exceptionConnectionId*/, int32_t /*relaySlotId*/,
                                         NetworkId /*network*/, SourceId /*source*/, NodeId /*node*/, uint8_t& /*error*/) { RaiseNotOverridden("ConnectToNetworkPeer"); } // 9
    virtual int32_t ConnectEndPoint(int32_t /*hostId*/, TransportEndPoint* /*endPoint*/, int32_t /*exceptionConnectionId*/, uint8_t& /*error*/) { RaiseNotOverridden("ConnectEndPoint"); } // 10
    virtual bool EndPointUsesPlatformProtocols(TransportEndPoint* /*endPoint*/) { RaiseNotOverridden("EndPointUsesPlatformProtocols"); } // 11
    virtual int32_t AddHostWithSimulator(HostTopology* /*topology*/, int32_t /*minTimeout*/, int32_t /*maxTimeout*/, int32_t /*port*/) { RaiseNotOverridden("AddHostWithSimulator"); } // 12
    virtual bool RemoveHost(int32_t /*hostId*/) { RaiseNotOverridden("RemoveHost"); } // 13
    virtual bool Send(int32_t /*hostId*/, int32_t /*connectionId*/, int32_t /*channelId*/, Bytes* /*buffer*/, int32_t /*size*/, uint8_t& /*error*/) { RaiseNotOverridden("Send"); } // 14
    virtual TransportEventType Receive(int32_t& /*hostId*/, int32_t& /*connectionId*/, int32_t& /*channelId*/, Bytes* /*buffer*/, int32_t /*bufferSize*/,
                                       int32_t& /*receivedSize*/, uint8_t& /*error*/) { RaiseNotOverridden("Receive"); } // 15
    virtual TransportEventType ReceiveFromHost(int32_t /*hostId*/, int32_t& /*connectionId*/, int32_t& /*channelId*/, Bytes* /*buffer*/, int32_t /*bufferSize*/,
                                               int32_t& /*receivedSize*/, uint8_t& /*error*/) { RaiseNotOverridden("ReceiveFromHost"); } // 16
    virtual TransportEventType ReceiveRelayEventFromHost(int32_t /*hostId*/, uint8_t& /*error*/) { RaiseNotOverridden("ReceiveRelayEventFromHost"); } // 17
    virtual int32_t GetCurrentRTT(int32_t /*hostId*/, int32_t /*connectionId*/, uint8_t& /*error*/) { RaiseNotOverridden("GetCurrentRTT"); } // 18
    virtual void GetConnectionInfo(int32_t /*hostId*/, int32_t /*connectionId*/, String*& /*address*/, int32_t& /*port*/, NetworkId& /*network*/, NodeId& /*dstNode*/,
                                   uint8_t& /*error*/) { RaiseNotOverridden("GetConnectionInfo"); } // 19
    virtual bool Disconnect(int32_t /*hostId*/, int32_t /*connectionId*/, uint8_t& /*error*/) { RaiseNotOverridden("Disconnect"); } // 20
    virtual void SetBroadcastCredentials(int32_t /*hostId*/, int32_t /*key*/, int32_t /*version*/, int32_t /*subversion*/, uint8_t& /*error*/) { RaiseNotOverridden("SetBroadcastCredentials"); } // 21
    virtual bool StartBroadcastDiscovery(int32_t /*hostId*/, int32_t /*broadcastPort*/, int32_t /*key*/, int32_t /*version*/, int32_t /*subversion*/, Bytes* /*buffer*/,
                                         int32_t /*size*/, int32_t /*timeout*/, uint8_t& /*error*/) { RaiseNotOverridden("StartBroadcastDiscovery"); } // 22
    virtual void GetBroadcastConnectionInfo(int32_t /*hostId*/, String*& /*address*/, int32_t& /*port*/, uint8_t& /*error*/) { RaiseNotOverridden("GetBroadcastConnectionInfo"); } // 23
    virtual void GetBroadcastConnectionMessage(int32_t /*hostId*/, Bytes* /*buffer*/, int32_t /*bufferSize*/, int32_t& /*receivedSize*/, uint8_t& /*error*/) { RaiseNotOverridden("GetBroadcastConnectionMessage"); } // 24
    virtual void StopBroadcastDiscovery() { RaiseNotOverridden("StopBroadcastDiscovery"); } // 25
    virtual void SetPacketStat(int32_t /*direction*/, int32_t /*packetStatId*/, int32_t /*numMsgs*/, int32_t /*numBytes*/) { RaiseNotOverridden("SetPacketStat"); } // 26
};

void RegisterTransportLayer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
