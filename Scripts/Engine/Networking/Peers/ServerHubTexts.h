#pragma once
// The server hub's fixed log texts (the values they carry follow them).
#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
namespace ServerHubTexts
{
inline constexpr const char* kCreated = "Server hub created, version ";
inline constexpr const char* kNoRoom = "No room to listen for";
inline constexpr const char* kPeerOpened = "Server connection opened: ";
inline constexpr const char* kPeerClosed = "Server connection closed: ";
inline constexpr const char* kPlayerLeftBehind = "A player of a closed connection is still in the scene: ";
inline constexpr const char* kConnectFailed = "A connection to the server failed, error ";
inline constexpr const char* kDataFailed = "Receiving on the server failed, error ";
inline constexpr const char* kDisconnectFailed = "A server connection closed with error ";
inline constexpr const char* kConnectionText = " connection ";
inline constexpr const char* kConnectionId = " id ";
inline constexpr const char* kReady = "Ready: connection ";
inline constexpr const char* kAlreadyReady = "Already ready: connection ";
inline constexpr const char* kReadyWithoutPlayers = "Ready without players: connection ";
inline constexpr const char* kLocalReady = "The host's own client is ready";
inline constexpr const char* kLocalStart = "Starting on the host's client: ";
inline constexpr const char* kReadyObjects = "Showing objects: ";
inline constexpr const char* kReadyObjectsTo = " to connection ";
inline constexpr const char* kEmptyEntry = "An empty object entry";
inline constexpr const char* kShowingObject = "Showing ";
inline constexpr const char* kUnready = "Not ready: connection ";
inline constexpr const char* kReadyRequest = "Ready request from connection ";
inline constexpr const char* kNoPlayerToRemove = "No player to remove under number ";
inline constexpr const char* kCommandNoObject = "A command for an unknown object id ";
inline constexpr const char* kCommandNoIdentity = "A command for an object without an identity, id ";
inline constexpr const char* kCommandNotOwned = "A command for an object the sender does not own, id ";
inline constexpr const char* kCommand = "Command for object ";
inline constexpr const char* kFromConnection = " from connection ";
inline constexpr const char* kNoPlayerIdentity = "The player object has no NetworkIdentity";
inline constexpr const char* kPlayerWithoutConnection = "The player object has no connection";
inline constexpr const char* kConnectionNotReady = "The connection is not ready";
inline constexpr const char* kInactiveHub = "The server is not active; cannot publish ";
inline constexpr const char* kNoIdentityPublish = "No NetworkIdentity on ";
inline constexpr const char* kNoIdentityPublishAgain = ": cannot publish ";
inline constexpr const char* kPublished = "Published object ";
inline constexpr const char* kUnpublishNull = "Unpublish of no object";
inline constexpr const char* kRetired = "Retired object ";
inline constexpr const char* kDestroyOwnedNoPlayers = "The connection has no players to destroy";
inline constexpr const char* kSceneObject = "Scene object ";
inline constexpr const char* kNoIdentity = "No NetworkIdentity on ";
inline constexpr const char* kNoLocalHandler = "The server does not handle kind ";
inline constexpr const char* kFromLocal = " from connection ";
inline constexpr const char* kAdoptTaken = "The connection id is taken: ";
inline constexpr const char* kAdopted = "Adopted connection ";
inline constexpr const char* kNotAdopted = "The connection id was never adopted: ";
inline constexpr const char* kReleased = "Released connection ";
inline constexpr const char* kSendKind = "Sending kind ";
inline constexpr const char* kBytesFailed = "Sending bytes to the ready connections failed";
inline constexpr const char* kBytesFailedFor = "Sending bytes to the watchers failed for ";
inline constexpr const char* kWriterTooBig = "The writer's used buffer is too big to send";
inline constexpr const char* kNoClientOfPlayer = "No connection owns the player ";
inline constexpr const char* kNoClient = "No connection under id ";
inline constexpr const char* kNegativePlayer = "A player number below 0: ";
inline constexpr const char* kPlayerTooHigh = "A player number above the limit: ";
inline constexpr const char* kPlayerLimit = " limit ";
inline constexpr const char* kHighPlayer = "A high player number: ";
inline constexpr const char* kPlayerWithoutIdentity = "A player without a NetworkIdentity: ";
inline constexpr const char* kPlayerTaken = "A live player already has number ";
inline constexpr const char* kAddedPlayer = "Added player object ";
inline constexpr const char* kSecondLocalClient = "The server already has its own client";
inline constexpr const char* kStoreServerObject = "Server object ";
inline constexpr const char* kAs = " as ";
inline constexpr const char* kNothingToDeliver = "Nothing to deliver to the server: a count of ";
inline constexpr const char* kLocalPlayer = "Local player ";
inline constexpr const char* kHostWhileActive = "Cannot become the host: a server is already active";
inline constexpr const char* kHostWithoutClient = "Cannot become the host: no client is running";
inline constexpr const char* kHostOnPort = "Becoming the host on port ";
inline constexpr const char* kHostListenFailed = "Becoming the host failed to listen on port ";
inline constexpr const char* kOldClientNotListed = "The former client was not among the clients";

// The transport's name of an error code, or its number.
const char* ErrorName(int32_t error);
} // namespace ServerHubTexts
} // namespace Networking
} // namespace TrelmEngine
