/*
 * Holds the words of the session components as compile-time constants: log lines, panel labels and
 * a few working values such as host names, URL schemes and the discovery key. A text that ends in
 * a space or an opening phrase is the left part of a line, and the caller puts the value after it;
 * texts that begin with a space or a comma go between or after values. The spacing is therefore
 * part of each constant. Being inline, each constant is one object for the whole program, however
 * many sources include the table. Changing a label alters what is read, while changing a working
 * value alters what the session does.
 */
#pragma once
// The session components' fixed texts: log lines (the values they carry are appended) and the
// literal texts a manager relies on. One table, so the tests and the code read the same words.
#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
namespace ComponentTexts
{
// The literal texts of a session.
inline constexpr const char* kLocalHostName = "localhost";
// The numeric form needs no name lookup, unlike kLocalHostName, which a resolver has to turn into
// an address first.
inline constexpr const char* kLoopbackAddress = "127.0.0.1";
// No service exists on this machine; a game names its own.
inline constexpr const char* kDefaultRoomServiceHost = "localhost";
inline constexpr const char* kDefaultRoomName = "default";
inline constexpr const char* kPlainScheme = "http://";
inline constexpr const char* kSecureScheme = "https://";
inline constexpr const char* kPortSeparator = ":";

// Instance claim and validation.
inline constexpr const char* kSecondManager = "NetworkManager: another manager is current; this one destroys its game object";
// This line and the next are alternatives for a manager that became current; they differ in
// whether it outlives a scene change.
inline constexpr const char* kClaimKept = "NetworkManager: current, kept across scenes";
inline constexpr const char* kClaimReplaced = "NetworkManager: current (not kept across scenes)";
inline constexpr const char* kDestroyed = "NetworkManager destroyed";
// The limit itself is appended, so the text ends in a space and names no number that could go
// stale.
inline constexpr const char* kPendingLimitTooHigh = "NetworkManager: pendingPacketLimit cannot be above ";
inline constexpr const char* kTemplateWithoutIdentity = "NetworkManager: the player template has no NetworkIdentity";
// The text, like the next one, reports a correction as done. It is true only if the code that logs
// it also stores 1; change the two together.
inline constexpr const char* kMinUpdateTimeoutZero = "NetworkManager: MinUpdateTimeout cannot be 0; set to 1";
inline constexpr const char* kThreadAwakeTimeoutZero = "NetworkManager: ThreadAwakeTimeout cannot be 0; set to 1";
inline constexpr const char* kLayerStarted = "The transport layer cannot be replaced while it is started";
// The name a C# property setter gives its argument, a bare word and not a sentence for the log.
inline constexpr const char* kLayerArgument = "value";

// Sessions.
inline constexpr const char* kListenFailed = "NetworkManager: the server could not listen on port ";
inline constexpr const char* kListenAddressFailed = "NetworkManager: the server could not listen on address ";
inline constexpr const char* kListenAddressTail = " (check the listen address)";
inline constexpr const char* kServerStarted = "NetworkManager: server started on port ";
inline constexpr const char* kNoHostAddress = "NetworkManager: the client has no host address to connect to";
// The three ways to reach a host have a line each: through a room, through a tunnel end point, or
// by address. The end point line takes no value, which is why it has no trailing space.
inline constexpr const char* kClientToRoom = "NetworkManager: client connects to the room ";
inline constexpr const char* kClientToEndPoint = "NetworkManager: client connects to the tunnel end point";
inline constexpr const char* kClientToHost = "NetworkManager: client connects to ";
// Sits between address and port, with a space on both sides: "client connects to localhost port
// 7777".
inline constexpr const char* kClientToHostPort = " port ";
inline constexpr const char* kLocalClient = "NetworkManager: local client on port ";
inline constexpr const char* kServerStopped = "NetworkManager: server stopped";
inline constexpr const char* kClientStopped = "NetworkManager: client stopped";

// Handlers.
inline constexpr const char* kServerConnected = "NetworkManager: server connected ";
inline constexpr const char* kServerDisconnected = "NetworkManager: server disconnected ";
inline constexpr const char* kServerReady = "NetworkManager: server ready ";
inline constexpr const char* kServerAddPlayer = "NetworkManager: server add player ";
inline constexpr const char* kServerRemovePlayer = "NetworkManager: server remove player ";
inline constexpr const char* kServerError = "NetworkManager: server error ";
inline constexpr const char* kClientConnected = "NetworkManager: client connected ";
inline constexpr const char* kClientDisconnected = "NetworkManager: client disconnected ";
inline constexpr const char* kClientNotReady = "NetworkManager: client not ready ";
inline constexpr const char* kClientError = "NetworkManager: client error ";
inline constexpr const char* kClientScene = "NetworkManager: client scene message";
// Used for a close that carries an error, with the error appended; the plain disconnect lines
// above say nothing about a cause.
inline constexpr const char* kServerClosedWithError = "NetworkManager: a client connection closed with the error ";
inline constexpr const char* kClientClosedWithError = "NetworkManager: the connection to the server closed with the error ";
inline constexpr const char* kReadyWithoutPlayers = "NetworkManager: a ready connection without players";

// Scenes.
inline constexpr const char* kEmptySceneName = "NetworkManager: a scene switch needs a scene name";
inline constexpr const char* kServerSwitch = "NetworkManager: server switches to the scene ";
inline constexpr const char* kClientSwitch = "NetworkManager: client switches to the scene ";
// Joins the new scene to the old one, new scene first: "client switches to the scene Arena from
// Lobby".
inline constexpr const char* kClientSwitchFrom = " from ";
inline constexpr const char* kSceneLoadDone = "NetworkManager: scene load done; deferred connection ";
inline constexpr const char* kNoClientAtSwitch = "NetworkManager: a scene switch completed without a client";

// Start points and players.
inline constexpr const char* kStartPointAdded = "NetworkManager: start point ";
inline constexpr const char* kStartPointRemoved = "NetworkManager: start point removed ";
inline constexpr const char* kStartPointAt = " at ";
inline constexpr const char* kNoPlayerTemplate = "NetworkManager: no player template to spawn";
// The number is the player's number on its connection, so the same number on two connections is no
// clash.
inline constexpr const char* kPlayerExists = "NetworkManager: the connection already has a player with the number ";

// Room service.
inline constexpr const char* kRoomServiceStarted = "NetworkManager: room service started";
inline constexpr const char* kRoomServiceAddress = "NetworkManager: room service at ";
// The result lines of this group end in "success " and take the outcome next. Details follow with
// the comma-led pieces below, for example "room list: success 1, info ok, rooms 3".
inline constexpr const char* kRoomCreated = "NetworkManager: room created: success ";
inline constexpr const char* kRoomListReceived = "NetworkManager: room list: success ";
inline constexpr const char* kRoomJoined = "NetworkManager: room joined: success ";
inline constexpr const char* kRoomDestroyed = "NetworkManager: room destroyed: success ";
inline constexpr const char* kRoomConnectionDropped = "NetworkManager: room connection dropped: success ";
inline constexpr const char* kRoomAttributesSet = "NetworkManager: room attributes set: success ";
// Begins with a comma and a space, so it can follow an outcome without further punctuation;
// kRoomDescription and kRoomCount work the same way.
inline constexpr const char* kRoomInfo = ", info ";
inline constexpr const char* kRoomDescription = ", room ";
inline constexpr const char* kRoomCount = ", rooms ";

// Host migration.
// The address a roster gives the host's own entry: nobody reconnects to the host that left.
inline constexpr const char* kHostMarker = "host";
inline constexpr const char* kMigrationAttached = "NetworkMigrationManager: client attached";
inline constexpr const char* kMigrationHostLost = "NetworkMigrationManager: the client lost its host on connection ";
inline constexpr const char* kMigrationHostShutdown = "NetworkMigrationManager: the host shut down";
inline constexpr const char* kMigrationUnsupported = "Host migration is not supported on this platform";
// This text and the next two name different missing conditions: a client attached, the feature
// switched on, a peer list received. Keeping them apart lets the log show which one stopped a
// migration.
inline constexpr const char* kMigrationNoClient = "NetworkMigrationManager: no client is attached";
inline constexpr const char* kMigrationOff = "NetworkMigrationManager: host migration is switched off";
inline constexpr const char* kMigrationNoPeers = "NetworkMigrationManager: no peer list was received";
inline constexpr const char* kMigrationRoster = "NetworkMigrationManager: peer list";
inline constexpr const char* kMigrationRosterPeer = "NetworkMigrationManager: peer ";
// Spaced on both sides because it falls in the middle of a roster line, after the peer's value and
// before the yes or no.
inline constexpr const char* kMigrationYou = " this peer ";
inline constexpr const char* kMigrationAuthority = "NetworkMigrationManager: authority change of object ";
inline constexpr const char* kMigrationAuthoritySent = "NetworkMigrationManager: authority change sent for object ";
inline constexpr const char* kMigrationFindHost = "NetworkMigrationManager: choosing the new host";
inline constexpr const char* kMigrationNewHost = "NetworkMigrationManager: the new host is ";
// A log prefix that takes the port. The panel has its own text for the same step in
// kMigrationBecomeHostButton; the similar names are easy to swap.
inline constexpr const char* kMigrationBecomeHost = "NetworkMigrationManager: becoming the new host on port ";
inline constexpr const char* kMigrationTakeoverFailed = "NetworkMigrationManager: becoming the new host failed";
inline constexpr const char* kMigrationNoManager = "NetworkMigrationManager: no NetworkManager";
inline constexpr const char* kMigrationDisable = "NetworkMigrationManager: disabling the player objects";
inline constexpr const char* kMigrationDisableEntry = "NetworkMigrationManager: disabling ";
inline constexpr const char* kMigrationMissingObject = "NetworkMigrationManager: no object to disable for peer ";
inline constexpr const char* kMigrationReclaim = "NetworkMigrationManager: reclaim request ";
// A reclaim can be refused in two ways: nothing is waiting for that peer, or, in the next text,
// the object was found but is already active.
inline constexpr const char* kMigrationNoPending = "NetworkMigrationManager: no pending object to reclaim for ";
inline constexpr const char* kMigrationAlreadyActive = "NetworkMigrationManager: the pending object is already active: ";
inline constexpr const char* kMigrationReclaimed = "NetworkMigrationManager: reclaimed ";
inline constexpr const char* kMigrationNoServer = "NetworkMigrationManager: no server is active";
inline constexpr const char* kMigrationReconnectObject = "NetworkMigrationManager: reconnecting an object of connection ";
inline constexpr const char* kMigrationReconnectPlayer = "NetworkMigrationManager: reconnecting a player of connection ";
inline constexpr const char* kMigrationSpawnFailed = "NetworkMigrationManager: spawning the reclaimed object failed for connection ";
inline constexpr const char* kMigrationPeers = "NetworkMigrationManager: peers ";
inline constexpr const char* kMigrationAuthorityUpdated = "NetworkMigrationManager: authority updated ";
inline constexpr const char* kMigrationOldHostChosen = "NetworkMigrationManager: the old host cannot be the new host";
// From here to the end of the group the texts are for the screen, so they drop the component name
// that the log lines carry. The old connection's number is appended to this one and the next.
inline constexpr const char* kMigrationPanelHost = "Host shut down; old connection ";
inline constexpr const char* kMigrationPanelClient = "Lost the host; old connection ";
inline constexpr const char* kMigrationReconnectAsClient = "Reconnect as client";
inline constexpr const char* kMigrationPickHost = "Pick the new host";
inline constexpr const char* kMigrationLeave = "Leave the game";
inline constexpr const char* kMigrationYouAreHost = "You are the new host";
inline constexpr const char* kMigrationBecomeHostButton = "Become the new host";
inline constexpr const char* kMigrationNewHostAt = "The new host is ";
inline constexpr const char* kMigrationReconnect = "Reconnect to the new host";

// The control panel.
inline constexpr const char* kHudHost = "Host (H)";
inline constexpr const char* kHudClient = "Client (C)";
inline constexpr const char* kHudServer = "Server only (S)";
// Brackets mark a notice and not a button caption, as in the other platform notices of the panels.
inline constexpr const char* kHudNoServer = "(no server on this platform)";
// Pieces of one label: this text, the host, kHudPort, the port and kHudEllipsis give "Connecting
// to localhost:7777 ...".
inline constexpr const char* kHudConnecting = "Connecting to ";
inline constexpr const char* kHudPort = ":";
inline constexpr const char* kHudEllipsis = " ...";
inline constexpr const char* kHudCancel = "Cancel";
inline constexpr const char* kHudServing = "Serving on port ";
// An optional ending: "Serving on port 7777" gains it when web sockets carry the session, so it
// starts with a space.
inline constexpr const char* kHudWebSockets = " over web sockets";
inline constexpr const char* kHudOnline = "Connected to ";
inline constexpr const char* kHudReady = "Ready";
inline constexpr const char* kHudStop = "Stop (X)";
inline constexpr const char* kHudNoRooms = "(no room service on this platform)";
inline constexpr const char* kHudEnableRooms = "Room service";
inline constexpr const char* kHudCreateRoom = "Create a room";
inline constexpr const char* kHudRoomName = "Room name:";
inline constexpr const char* kHudFindRooms = "Find rooms";
inline constexpr const char* kHudRoom = "Room: ";
inline constexpr const char* kHudBackToRooms = "Back to the room menu";
inline constexpr const char* kHudChangeHost = "Room service host";
// The picker's labels are kept apart from the host names they stand for; kHudServiceA and
// kHudServiceB go with kRoomServiceHostA and kRoomServiceHostB below.
inline constexpr const char* kHudLocalService = "Local";
inline constexpr const char* kHudServiceA = "Service A";
inline constexpr const char* kHudServiceB = "Service B";
inline constexpr const char* kHudServiceAddress = "Room service at ";
inline constexpr const char* kHudDisableRooms = "Stop the room service";
// The two secure choices of the panel's host picker: names that resolve to this machine.
inline constexpr const char* kRoomServiceHostA = "rooms-a.localhost";
inline constexpr const char* kRoomServiceHostB = "rooms-b.localhost";

// LAN discovery.
// The credential announcer and listener share by default.
inline constexpr int32_t kDiscoveryKey = 4731;
inline constexpr const char* kDiscoveryDefaultText = "HostHere";
// The first part of an announcement made from the network manager: "marker:address:port".
inline constexpr const char* kDiscoveryMarker = "TrelmSession";
// Two bytes make one character: the eight letters of HostHere take 16 bytes, and 15 could not be a
// whole text.
inline constexpr const char* kDiscoveryOddBytes = "An announcement's bytes come in pairs: the count is odd";
inline constexpr const char* kDiscoveryTextReplaced = "NetworkDiscovery: the announce text is made from the network manager when prepared";
inline constexpr const char* kDiscoveryTextTooLong = "NetworkDiscovery: the announce text must be shorter than ";
inline constexpr const char* kDiscoveryAnnounceText = "NetworkDiscovery: announcing ";
// The state errors follow the life of a discovery: prepare, start, stop. This one refuses a second
// start, kDiscoveryNotPrepared a listen without preparation, kDiscoveryNotStarted a stop with
// nothing running.
inline constexpr const char* kDiscoveryAlreadyStarted = "NetworkDiscovery: already started";
// Refusal to open the host and refusal to announce on it are separate failures; only the second
// line, kDiscoveryAnnounceFailed, takes an error code.
inline constexpr const char* kDiscoveryNoHost = "NetworkDiscovery: the transport refused the discovery host";
inline constexpr const char* kDiscoveryAnnouncing = "NetworkDiscovery: announcing started";
inline constexpr const char* kDiscoveryAnnounceFailed = "NetworkDiscovery: the transport refused to announce, error ";
inline constexpr const char* kDiscoveryNotPrepared = "NetworkDiscovery: listening needs Prepare first";
inline constexpr const char* kDiscoveryListening = "NetworkDiscovery: listening started";
inline constexpr const char* kDiscoveryNotStarted = "NetworkDiscovery: not started";
inline constexpr const char* kDiscoveryStopped = "NetworkDiscovery: stopped";
// Takes the sender after "from ", so a stray announcement can be traced; the text says it was
// ignored, which means listening goes on.
inline constexpr const char* kDiscoveryOddAnnouncement = "NetworkDiscovery: an announcement of odd length ignored from ";
inline constexpr const char* kDiscoveryTooManyHosts = "NetworkDiscovery: too many hosts heard; ignored ";
inline constexpr const char* kDiscoveryBadPort = "NetworkDiscovery: the announced port is not a port number, from ";
inline constexpr const char* kDiscoveryUnsupported = "(no discovery on this platform)";
inline constexpr const char* kDiscoveryPrepareButton = "Initialize broadcast";
// One of the three state words below completes it, giving for example "Discovery: idle".
inline constexpr const char* kDiscoveryState = "Discovery: ";
inline constexpr const char* kDiscoveryStateListening = "listening";
inline constexpr const char* kDiscoveryStateAnnouncing = "announcing";
inline constexpr const char* kDiscoveryStateIdle = "idle";
inline constexpr const char* kDiscoveryStopButton = "Stop discovery";
// The caption of a button for a host that was heard, finished with that host's address.
inline constexpr const char* kDiscoveryHostButton = "Game at ";
inline constexpr const char* kDiscoveryAnnounceButton = "Announce";
inline constexpr const char* kDiscoveryListenButton = "Listen";
} // namespace ComponentTexts
} // namespace Networking
} // namespace TrelmEngine
