#pragma once
// The client world's fixed log texts (the values they carry follow them).

namespace TrelmEngine
{
namespace Networking
{
namespace ClientWorldTexts
{
inline constexpr const char* kReconnectTarget = "Reconnection target: connection ";
inline constexpr const char* kNoLocalPlayer = "No local player under number ";
inline constexpr const char* kRecordPlayer = "Local player recorded under number ";
inline constexpr const char* kGrowPlayers = "The local players grow to number ";
inline constexpr const char* kNoServerForPlayer = "A local player without a ready server connection";
inline constexpr const char* kNegativePlayer = "A player number below 0: ";
inline constexpr const char* kPlayerTooHigh = "A player number above the limit: ";
inline constexpr const char* kPlayerLimit = " limit ";
inline constexpr const char* kHighPlayer = "A high player number: ";
inline constexpr const char* kNotReadyForPlayer = "A player needs a ready client";
inline constexpr const char* kPlayerInUse = "A live player already has number ";
inline constexpr const char* kRequestPlayer = "Requesting player ";
inline constexpr const char* kOnConnection = " on ";
inline constexpr const char* kReconnecting = "Reclaiming the players of former connection ";
inline constexpr const char* kNoReconnectPeers = "No peers of the former host to reconnect with";
inline constexpr const char* kReleasePlayer = "Releasing player ";
inline constexpr const char* kNoPlayerToRelease = "No player to release under number ";
inline constexpr const char* kAlreadyReady = "The client is already ready";
inline constexpr const char* kDeclareReady = "Ready on ";
inline constexpr const char* kReadyWithoutConnection = "Ready needs a connection";
inline constexpr const char* kUnknownHash = "unknown prefab";
inline constexpr const char* kSceneObjectWaits = "Scene object waits for its spawn: ";
inline constexpr const char* kNoSceneObjectsYet = "No scene objects are waiting before the first spawn phase: ";
inline constexpr const char* kClaimedOwner = "Own player arrived: ";
inline constexpr const char* kClaimWithoutServer = "An own player arrived without a server connection";
inline constexpr const char* kNoPrefabHash = "A spawn of object ";
inline constexpr const char* kNoPrefabHashEnd = " names no prefab";
inline constexpr const char* kSpawn = "Spawn of object ";
inline constexpr const char* kAt = " at ";
inline constexpr const char* kInstantiated = "Instantiated object ";
inline constexpr const char* kPrefabWithoutIdentity = "The prefab of hash ";
inline constexpr const char* kPrefabWithoutIdentityEnd = " has no NetworkIdentity";
inline constexpr const char* kHandlerMadeNothing = "The spawn handler of hash ";
inline constexpr const char* kHandlerMadeNothingEnd = " made no object";
inline constexpr const char* kHandlerWithoutIdentity = "The object the spawn handler of hash ";
inline constexpr const char* kHandlerWithoutIdentityEnd = " made has no NetworkIdentity";
inline constexpr const char* kNothingRegistered = "Nothing is registered for hash ";
inline constexpr const char* kForId = " object ";
inline constexpr const char* kSceneSpawn = "Scene spawn of object ";
inline constexpr const char* kSceneId = " scene id ";
inline constexpr const char* kNoSceneObject = "No scene object waits under scene id ";
inline constexpr const char* kSpawnPhase = "Spawn phase ";
inline constexpr const char* kDestroy = "Destroy of object ";
inline constexpr const char* kDestroyUnknown = "Destroy of an unknown object ";
inline constexpr const char* kHide = "Hide of object ";
inline constexpr const char* kState = "State of object ";
inline constexpr const char* kChannel = " channel ";
inline constexpr const char* kStateUnknown = "State for an unknown object ";
inline constexpr const char* kCall = "Client call ";
inline constexpr const char* kCallUnknown = "A client call for an unknown object ";
inline constexpr const char* kCallUnknownLabel = ": ";
inline constexpr const char* kEvent = "Event for object ";
inline constexpr const char* kEventUnknown = "An event for an unknown object ";
inline constexpr const char* kListChange = "List change for object ";
inline constexpr const char* kListChangeUnknown = "A list change for an unknown object ";
inline constexpr const char* kAuthority = "Authority from connection ";
inline constexpr const char* kOwnership = "Ownership from connection ";
} // namespace ClientWorldTexts
} // namespace Networking
} // namespace TrelmEngine
