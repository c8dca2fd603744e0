/*
 * Makes the transport interface and its default layer known to the runtime, and holds the two
 * functions that do not sit inline in the headers. RegisterTransportLayer describes both classes
 * to an image, the interface first and then the layer that names it as parent. New creates a layer
 * through its runtime class. RaiseNotOverridden is where a call ends when a layer has left an
 * operation out.
 */
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Transport/EngineTransportLayer.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
// Never returns, which is why the base bodies of bool and int32_t operations can do without a
// return statement.
void ITransportLayer::RaiseNotOverridden(const char* operation)
{
    // For "Init" the text reads "TrelmEngine.Networking.ITransportLayer::Init is not overridden by
    // this layer". The joined string is a temporary that lives until this statement ends, so its
    // pointer is valid only during the call.
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(),
                     (std::string("TrelmEngine.Networking.ITransportLayer::") + operation + " is not overridden by this layer").c_str());
}

EngineTransportLayer* EngineTransportLayer::New()
{
    // The object comes from its runtime class and not from a C++ new expression, so Ctor has to be
    // called by hand once the pointer is known to be good.
    auto* layer = static_cast<EngineTransportLayer*>(StaticClass()->NewObject());
    if (layer == nullptr)
        throw std::bad_alloc();
    layer->Ctor();
    return layer;
}

void RegisterTransportLayer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ITransportLayer::Bytes Bytes;
    typedef Tarnix::String S;
    // The runtime sees these operations as abstract, although in C++ each has a body that raises.
    constexpr uint16_t kAbstract = MethodAttributes::Public | MethodAttributes::Virtual | MethodAttributes::Abstract;
    const char* const kNamespace = "TrelmEngine.Networking";
    // Each entry gives only a signature and a name, with no pointer to the C++ member, so the
    // compiler cannot notice a mismatch with the header. The entries follow the order of the
    // virtual functions there, from Init at 0 to SetPacketStat at 26; a new or changed operation
    // has to be edited in both places.
    ClassBuilder<ITransportLayer>(image, kNamespace, "ITransportLayer", TypeAttributes::Public | TypeAttributes::Abstract)
        .AbstractMethod<void()>("Init", kAbstract)
        .AbstractMethod<void(GlobalConfig*)>("InitWithConfig", kAbstract)
        .AbstractMethod<bool()>("IsStarted", kAbstract)
        .AbstractMethod<void()>("Shutdown", kAbstract)
        .AbstractMethod<int32_t(HostTopology*, int32_t, S*)>("AddHost", kAbstract)
        .AbstractMethod<int32_t(HostTopology*, int32_t, S*)>("AddWebSocketHost", kAbstract)
        .AbstractMethod<int32_t(int32_t, S*, int32_t, int32_t, uint8_t&, ConnectionSimulatorConfig*)>("ConnectWithSimulator", kAbstract)
        .AbstractMethod<int32_t(int32_t, S*, int32_t, int32_t, uint8_t&)>("Connect", kAbstract)
        .AbstractMethod<void(int32_t, S*, int32_t, NetworkId, SourceId, NodeId, uint8_t&)>("ConnectAsNetworkHost", kAbstract)
        .AbstractMethod<int32_t(int32_t, S*, int32_t, int32_t, int32_t, NetworkId, SourceId, NodeId, uint8_t&)>("ConnectToNetworkPeer", kAbstract)
        .AbstractMethod<int32_t(int32_t, TransportEndPoint*, int32_t, uint8_t&)>("ConnectEndPoint", kAbstract)
        .AbstractMethod<bool(TransportEndPoint*)>("EndPointUsesPlatformProtocols", kAbstract)
        .AbstractMethod<int32_t(HostTopology*, int32_t, int32_t, int32_t)>("AddHostWithSimulator", kAbstract)
        .AbstractMethod<bool(int32_t)>("RemoveHost", kAbstract)
        .AbstractMethod<bool(int32_t, int32_t, int32_t, Bytes*, int32_t, uint8_t&)>("Send", kAbstract)
        .AbstractMethod<TransportEventType(int32_t&, int32_t&, int32_t&, Bytes*, int32_t, int32_t&, uint8_t&)>("Receive", kAbstract)
        .AbstractMethod<TransportEventType(int32_t, int32_t&, int32_t&, Bytes*, int32_t, int32_t&, uint8_t&)>("ReceiveFromHost", kAbstract)
        .AbstractMethod<TransportEventType(int32_t, uint8_t&)>("ReceiveRelayEventFromHost", kAbstract)
        .AbstractMethod<int32_t(int32_t, int32_t, uint8_t&)>("GetCurrentRTT", kAbstract)
        .AbstractMethod<void(int32_t, int32_t, S*&, int32_t&, NetworkId&, NodeId&, uint8_t&)>("GetConnectionInfo", kAbstract)
        .AbstractMethod<bool(int32_t, int32_t, uint8_t&)>("Disconnect", kAbstract)
        .AbstractMethod<void(int32_t, int32_t, int32_t, int32_t, uint8_t&)>("SetBroadcastCredentials", kAbstract)
        .AbstractMethod<bool(int32_t, int32_t, int32_t, int32_t, int32_t, Bytes*, int32_t, int32_t, uint8_t&)>("StartBroadcastDiscovery", kAbstract)
        .AbstractMethod<void(int32_t, S*&, int32_t&, uint8_t&)>("GetBroadcastConnectionInfo", kAbstract)
        .AbstractMethod<void(int32_t, Bytes*, int32_t, int32_t&, uint8_t&)>("GetBroadcastConnectionMessage", kAbstract)
        .AbstractMethod<void()>("StopBroadcastDiscovery", kAbstract)
        .AbstractMethod<void(int32_t, int32_t, int32_t, int32_t)>("SetPacketStat", kAbstract);
    // Only the constructor is listed for the layer; its operations appear just once, as the
    // abstract entries of the parent above. Sealed matches the final on the C++ class.
    ClassBuilder<EngineTransportLayer>(image, kNamespace, "EngineTransportLayer", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", &EngineTransportLayer::Ctor, kConstructor);
}
} // namespace Networking
} // namespace TrelmEngine
