/*
 * Fills the networking script image by running one registration step per group of script types,
 * straight through and in a fixed order. The transport's types go in first, then the matchmaking
 * client, the wire format, the peers and, at the end, the networked objects and components. Some
 * groups take two steps: a class step early on, and a second step once the types in between have
 * been registered. Keep both halves of such a pair, and their order, when adding or moving a line.
 */
#include "Scripts/Engine/Networking/NetworkingScripts.h"

#include "Scripts/Engine/Networking/Components/ComponentsRegistration.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Objects/NetworkObjects.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ConnectionServer.h"
#include "Scripts/Engine/Networking/Peers/ConnectionTable.h"
#include "Scripts/Engine/Networking/Peers/NetworkTicker.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/MarkerAttributes.h"
#include "Scripts/Engine/Networking/Transport/SocketErrorCompat.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "Scripts/Engine/Networking/TransportApi/TransportInternals.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"
#include "Scripts/Engine/Networking/Wire/HandlerTable.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

// The caller creates the image and passes it in; nothing is returned. The test program calls this
// once, right after Image::Create.
void RegisterNetworkingScripts(Tarnix::Image* image)
{
    using namespace TrelmEngine::Networking;
    RegisterTransportTypes(image);
    RegisterConnectionConfig(image);
    RegisterHostTopology(image);
    RegisterTransportInternals(image);
    RegisterTransportEndPoints(image);
    RegisterNetworkTransport(image);
    RegisterTransportLayer(image);
    RegisterSocketErrorCompat(image);
    Match::RegisterMatchTypes(image);
    Match::RegisterMatchmakerClient(image);
    RegisterLogFilter(image);
    RegisterMarkerAttributes(image);
    RegisterMessageBuffer(image);
    RegisterNetIds(image);
    RegisterNetMessageKind(image);
    // The message body class goes in ahead of the packed writer and reader and of the concrete
    // bodies registered after them.
    RegisterMessageBodyClass(image);
    RegisterPackedIntWriter(image);
    RegisterPackedIntReader(image);
    RegisterMessageBodies(image);
    RegisterPeerMessages(image);
    RegisterReceivedMessage(image);
    RegisterHandlerTable(image);
    // First half of a pair: the class is registered here, and the step two lines down takes no
    // image because it works on a class that already has one.
    RegisterPeerConnectionClass(image);
    RegisterChannelSendBuffer(image);
    RegisterPeerConnection();
    RegisterConnectionServer(image);
    RegisterConnectionTable(image);
    RegisterClientPeer(image);
    RegisterNetworkTicker(image);
    // Both class steps run before either of the two steps that follow, so the object types and the
    // hub types can name each other whichever is completed first.
    RegisterNetworkObjectClasses(image);
    RegisterServerHubClasses(image);
    RegisterNetworkObjects(image);
    RegisterServerHub(image);
    RegisterNetworkComponents(image);
}
