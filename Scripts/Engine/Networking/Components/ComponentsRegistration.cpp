/*
 * Describes the networking components to the Tarnix runtime, so that scripts, saved scenes and
 * engine calls can find them by name. RegisterNetworkComponents is the entry point and works on a
 * single image: it calls the registration function of each component in turn, and the classes
 * built here are NetworkManager, through RegisterManager, and NetworkStartPosition. Each
 * ClassBuilder chain ties a name in text to a C++ member pointer, with flags for visibility,
 * saving and overriding. The text is the name the runtime sees, so renaming a C++ member leaves
 * scripts and saved data alone as long as the text stays.
 */
#include "Scripts/Engine/Networking/Components/ComponentsRegistration.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"
#include "Scripts/Engine/Networking/Components/NetworkDiscovery.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyManager.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyPlayer.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/NetworkManagerHUD.h"
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"
#include "Scripts/Engine/Networking/Components/NetworkProximityChecker.h"
#include "Scripts/Engine/Networking/Components/NetworkStartPosition.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformChild.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformVisualizer.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Describes NetworkManager and the StartPointOrder type to the image in a single chain: first the
// instance fields, then the static ones, the constructor, the overridable methods, the engine
// messages, the accessors and last the ordinary methods. A member left out here still works for
// C++ callers but cannot be found by name through the runtime. When a method is added to the
// class, choose its flags by who calls it: kVirtual for a hook that a derived manager replaces,
// kMessage for one that the engine calls, kAccessor for a property, and none for a plain public
// method.
void RegisterManager(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Awake, OnValidate and OnDestroy are found by the engine through their names, so they can
    // stay private to scripts and still be called.
    constexpr uint16_t kMessage = MethodAttributes::Private;
    // A local name for the shared kOverride flags. It marks BeginHost and the On... hooks, while
    // BeginServer, BeginClient and the End... methods are registered without it and are not
    // offered for overriding.
    constexpr uint16_t kVirtual = kOverride;
    // For values that belong to a running session, such as isRunning, clientPeer and roomList.
    // Scripts can read them, but they are not written into a scene, where a stale session would
    // otherwise come back on load.
    constexpr uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    // Keeps the member pointers below short. The alias has to name the class being built, as each
    // pointer and each Member signature is formed from it.
    typedef NetworkManager S;
    // Shortens the overload signatures below that take a joined room; it adds no type of its own.
    typedef Match::JoinedMatch Room;
    // The order type goes in ahead of the manager, which has a field called startPointOrder. It is
    // only named here and carries the Deprecated attribute like the other classes built in this
    // source.
    ClassBuilder<StartPointOrder>(image, WireObjects::kNamespace, "StartPointOrder").ClassAttribute(WireObjects::Deprecated{});
    // Settings are private yet carry SerializeField, so they are saved without being open to
    // scripts. Their texts are the keys of the saved data: changing "connectionPort" would make
    // existing scenes lose their port. tunnelEndPoint and sceneReadyOnClient are private and
    // marked NotSerialized, so they start fresh. BeginHost, BeginServer, BeginClient and
    // OnServerPlayerRequested are overloaded, so a bare member pointer would be ambiguous; Member
    // with a full signature picks one, for example ClientPeer*(Room*) for the host that starts
    // from a room. Each overload needs its own entry under the same text.
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkManager")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("connectionPort", &S::connectionPort, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("bindToServerAddress", &S::bindToServerAddress, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("serverListenAddress", &S::serverListenAddress, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("hostAddress", &S::hostAddress, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("keepAcrossScenes", &S::keepAcrossScenes, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("keepRunningInBackground", &S::keepRunningInBackground, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("verifyScriptChannels", &S::verifyScriptChannels, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("flushDelay", &S::flushDelay, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("logThreshold", &S::logThreshold, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("playerTemplate", &S::playerTemplate, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("spawnPlayerOnConnect", &S::spawnPlayerOnConnect, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("startPointOrder", &S::startPointOrder, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("disconnectedScene", &S::disconnectedScene, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("connectedScene", &S::connectedScene, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("spawnableTemplates", &S::spawnableTemplates, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("ownChannelSetup", &S::ownChannelSetup, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("connectionLimit", &S::connectionLimit, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("transportConfig", &S::transportConfig, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("transportGlobals", &S::transportGlobals, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("channelKinds", &S::channelKinds, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("serveOverWebSockets", &S::serveOverWebSockets, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("simulateConditions", &S::simulateConditions, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("simulatedDelay", &S::simulatedDelay, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("simulatedLossPercent", &S::simulatedLossPercent, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("pendingPacketLimit", &S::pendingPacketLimit)
        .Field("splitLargeMessages", &S::splitLargeMessages)
        .Field("roomServiceHost", &S::roomServiceHost, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("roomServicePort", &S::roomServicePort, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("roomName", &S::roomName)
        .Field("roomSize", &S::roomSize)
        .Field("hostMigration", &S::hostMigration, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("tunnelEndPoint", &S::tunnelEndPoint, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("sceneReadyOnClient", &S::sceneReadyOnClient, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("isRunning", &S::isRunning, kRunTime)
        .Field("clientPeer", &S::clientPeer, kRunTime)
        .Field("currentRoom", &S::currentRoom, kRunTime)
        .Field("roomService", &S::roomService, kRunTime)
        .Field("roomList", &S::roomList, kRunTime)
        .StaticField("currentSceneName", &S::s_CurrentSceneName)
        .StaticField("startPoints", &S::s_StartPoints, kPrivateStatic)
        .StaticField("nextStartPoint", &S::s_NextStartPoint, kPrivateStatic)
        .StaticField("current", &S::s_Current)
        .StaticField("joinBody", &S::s_JoinBody, kPrivateStatic)
        .StaticField("leaveBody", &S::s_LeaveBody, kPrivateStatic)
        .StaticField("faultBody", &S::s_FaultBody, kPrivateStatic)
        .StaticField("sceneLoad", &S::s_SceneLoad, kPrivateStatic)
        .StaticField("deferredClientConnection", &S::s_DeferredClientConnection, kPrivateStatic)
        .StaticField("lastHostAddress", &S::s_LastHostAddress, kPrivateStatic)
        .Constructor<&S::Ctor>()
        .Method("BeginHost", Member<S, ClientPeer*(ConnectionConfig*, int32_t)>(&S::BeginHost), kVirtual)
        .Method("BeginHost", Member<S, ClientPeer*(Room*)>(&S::BeginHost), kVirtual)
        .Method("BeginHost", Member<S, ClientPeer*()>(&S::BeginHost), kVirtual)
        .Method("SwitchServerScene", &S::SwitchServerScene, kVirtual)
        .Method("OnServerPeerConnected", &S::OnServerPeerConnected, kVirtual)
        .Method("OnServerPeerDisconnected", &S::OnServerPeerDisconnected, kVirtual)
        .Method("OnServerPeerReady", &S::OnServerPeerReady, kVirtual)
        .Method("OnServerPlayerRequested", Member<S, void(PeerConnection*, int16_t, PackedIntReader*)>(&S::OnServerPlayerRequested), kVirtual)
        .Method("OnServerPlayerRequested", Member<S, void(PeerConnection*, int16_t)>(&S::OnServerPlayerRequested), kVirtual)
        .Method("OnServerPlayerRemoval", &S::OnServerPlayerRemoval, kVirtual)
        .Method("OnServerPeerError", &S::OnServerPeerError, kVirtual)
        .Method("OnServerSceneSwitched", &S::OnServerSceneSwitched, kVirtual)
        .Method("OnClientLinked", &S::OnClientLinked, kVirtual)
        .Method("OnClientUnlinked", &S::OnClientUnlinked, kVirtual)
        .Method("OnClientFault", &S::OnClientFault, kVirtual)
        .Method("OnClientUnready", &S::OnClientUnready, kVirtual)
        .Method("OnClientSceneSwitched", &S::OnClientSceneSwitched, kVirtual)
        .Method("OnHostBegun", &S::OnHostBegun, kVirtual)
        .Method("OnServerBegun", &S::OnServerBegun, kVirtual)
        .Method("OnClientBegun", &S::OnClientBegun, kVirtual)
        .Method("OnServerEnded", &S::OnServerEnded, kVirtual)
        .Method("OnClientEnded", &S::OnClientEnded, kVirtual)
        .Method("OnHostEnded", &S::OnHostEnded, kVirtual)
        .Method("OnRoomCreated", &S::OnRoomCreated, kVirtual)
        .Method("OnRoomListReceived", &S::OnRoomListReceived, kVirtual)
        .Method("OnRoomJoined", &S::OnRoomJoined, kVirtual)
        .Method("OnRoomDestroyed", &S::OnRoomDestroyed, kVirtual)
        .Method("OnRoomConnectionDropped", &S::OnRoomConnectionDropped, kVirtual)
        .Method("OnRoomAttributesSet", &S::OnRoomAttributesSet, kVirtual)
        .Method("Awake", &S::Awake, kMessage)
        .Method("OnValidate", &S::OnValidate, kMessage)
        .Method("OnDestroy", &S::OnDestroy, kMessage)
        .Method("set_logThreshold", &S::SetLogThreshold, kAccessor)
        .Method("get_transportConfig", &S::GetTransportConfig, kAccessor)
        .Method("get_transportGlobals", &S::GetTransportGlobals, kAccessor)
        .Method("get_playerCount", &S::GetPlayerCount, kAccessor)
        .Method("get_startPointList", &S::GetStartPointList, kAccessor)
        .Method("get_defaultTransportLayer", &S::GetDefaultTransportLayer, kAccessor)
        .Method("get_transportLayer", &S::GetTransportLayer, kAccessor)
        .Method("set_transportLayer", &S::SetTransportLayer, kAccessor)
        .Method("get_announcePeers", &S::GetAnnouncePeers, kAccessor)
        .Method("set_announcePeers", &S::SetAnnouncePeers, kAccessor)
        .Method("BeginServer", Member<S, bool()>(&S::BeginServer))
        .Method("BeginServer", Member<S, bool(Room*)>(&S::BeginServer))
        .Method("BeginServer", Member<S, bool(ConnectionConfig*, int32_t)>(&S::BeginServer))
        .Method("BeginClient", Member<S, ClientPeer*()>(&S::BeginClient))
        .Method("BeginClient", Member<S, ClientPeer*(Room*)>(&S::BeginClient))
        .Method("BeginClient", Member<S, ClientPeer*(Room*, ConnectionConfig*)>(&S::BeginClient))
        .Method("EndServer", &S::EndServer)
        .Method("EndClient", &S::EndClient)
        .Method("EndHost", &S::EndHost)
        .Method("AdoptClient", &S::AdoptClient)
        .Method("AttachLocalClient", &S::AttachLocalClient)
        .Method("ClientIsConnected", &S::ClientIsConnected)
        .Method("ShutdownAll", &S::ShutdownAll)
        .Method("ResetAllIdentities", &S::ResetAllIdentities)
        .Method("InstallServerHandlers", &S::InstallServerHandlers)
        .Method("InstallClientHandlers", &S::InstallClientHandlers)
        .Method("StartRoomService", &S::StartRoomService)
        .Method("StopRoomService", &S::StopRoomService)
        .Method("SetRoomServiceHost", &S::SetRoomServiceHost)
        .Method("AttachMigration", &S::AttachMigration)
        .Method("HandleServerConnected", &S::HandleServerConnected, MethodAttributes::Private)
        .Method("HandleServerDisconnected", &S::HandleServerDisconnected, MethodAttributes::Private)
        .Method("HandleServerReady", &S::HandleServerReady, MethodAttributes::Private)
        .Method("HandleServerAddPlayer", &S::HandleServerAddPlayer, MethodAttributes::Private)
        .Method("HandleServerRemovePlayer", &S::HandleServerRemovePlayer, MethodAttributes::Private)
        .Method("HandleServerError", &S::HandleServerError, MethodAttributes::Private)
        .Method("HandleClientConnected", &S::HandleClientConnected, MethodAttributes::Private)
        .Method("HandleClientDisconnected", &S::HandleClientDisconnected, MethodAttributes::Private)
        .Method("HandleClientNotReady", &S::HandleClientNotReady, MethodAttributes::Private)
        .Method("HandleClientError", &S::HandleClientError, MethodAttributes::Private)
        .Method("HandleClientScene", &S::HandleClientScene, MethodAttributes::Private)
        .Method("SwitchClientScene", &S::SwitchClientScene)
        .Method("CompleteSceneSwitch", &S::CompleteSceneSwitch)
        .Method("PollSceneLoad", &S::PollSceneLoad)
        .Method("AddStartPoint", &S::AddStartPoint)
        .Method("RemoveStartPoint", &S::RemoveStartPoint)
        .Method("PickStartPoint", &S::PickStartPoint)
        .Method("SpawnRequestedPlayer", &S::SpawnRequestedPlayer);
}
} // namespace

// Adds every networking component of this group to the image. Call it once per image, before
// anything looks these classes up by name, since nothing here checks for a repeated call. The
// image must be valid, as it is passed on without a null test. A new component needs its own call
// here as well as its registration function; without the call the class exists in C++ but the
// runtime does not know it from this place.
void RegisterNetworkComponents(Tarnix::Image* image)
{
    using namespace Tarnix;
    // Migration is registered ahead of the manager, whose AttachMigration method connects the two
    // at run time.
    RegisterNetworkMigrationManager(image);
    // The one call in this list that goes to a function of this source. It sits in the unnamed
    // namespace, so no other source can call it and register the manager a second time.
    RegisterManager(image);
    RegisterNetworkLobbyPlayer(image);
    // Both lobby classes follow NetworkManager, the player before the lobby manager. Keep them
    // after the manager when this list is rearranged, so that the general session class is in the
    // image before its lobby relatives.
    RegisterNetworkLobbyManager(image);
    RegisterNetworkManagerHUD(image);
    RegisterNetworkDiscovery(image);
    RegisterNetworkProximityChecker(image);
    // The transform, its child variant and the animator each have a registration function of their
    // own, so a change to their fields or methods is made beside those classes and not in this
    // list.
    RegisterNetworkTransform(image);
    RegisterNetworkTransformChild(image);
    RegisterNetworkAnimator(image);
    RegisterNetworkTransformVisualizer(image);
    // Small enough to be described in place. Only its two engine messages are registered: Awake
    // runs when the component comes alive and OnDestroy when it goes, both private because the
    // engine finds them by name. No field is listed, so the component has no settings of its own
    // to save; a field added to the class later stays out of scenes until it gets an entry here.
    // The flags are written out in full because kMessage is local to RegisterManager.
    ClassBuilder<NetworkStartPosition>(image, WireObjects::kNamespace, "NetworkStartPosition")
        .ClassAttribute(WireObjects::Deprecated{})
        .Method("Awake", &NetworkStartPosition::Awake, MethodAttributes::Private)
        .Method("OnDestroy", &NetworkStartPosition::OnDestroy, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
