#pragma once
// The synchronising components' fixed texts (transforms, child transforms, the visualiser, the
// animator): log lines, the values they carry appended. One table for the code and the tests.
namespace TrelmEngine
{
namespace Networking
{
namespace SyncTexts
{
// NetworkTransform.
inline constexpr const char* kMissingBody = "NetworkTransform: motionSource ";
inline constexpr const char* kMissingBodyNeeds = " needs a component of the type ";
inline constexpr const char* kMovementUnknownObject = "NetworkTransform: a movement message for an object the server does not know";
inline constexpr const char* kMovementNoTransform = "NetworkTransform: a movement message for an object without NetworkTransform";
inline constexpr const char* kMovementNoOwnerAuthority = "NetworkTransform: a movement message for an object that does not grant its owner authority";
inline constexpr const char* kMovementNoOwnedObjects = "NetworkTransform: a movement message from a connection that owns no objects";
inline constexpr const char* kMovementNotOwned = "NetworkTransform: a movement message for the object ";
inline constexpr const char* kMovementNotOwnedTail = " from a connection that does not own it; dropped";
inline constexpr const char* kNotFinite = "NetworkTransform: a record with a value that is not finite; not applied";
} // namespace SyncTexts
} // namespace Networking
} // namespace TrelmEngine
