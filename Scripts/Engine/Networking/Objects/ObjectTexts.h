/*
 * Supplies the wording of the layer's log lines as constant fragments, with one helper, Of, that
 * turns an object into text to stand between them. A line is made by joining fragments and values
 * in order. The fragments carry their own spaces and punctuation, so nothing has to be added at
 * the joints, and trimming one would run two words together. They are plain character pointers, so
 * one side of each + has to be a std::string, such as the result of Of. Being inline, each
 * constant is one object shared by the source files that include it.
 */
#pragma once
// The objects layer's fixed log texts (the values they carry follow them), and the printing of
// the values they carry.
#include <string>

namespace Tarnix
{
// A declaration is enough here because Of takes only a pointer; the source file includes the full
// type to call ToString.
class Object;
}

namespace TrelmEngine
{
namespace Networking
{
namespace ObjectTexts
{
// The object's ToString in UTF-8; "null" for none.
std::string Of(Tarnix::Object* object);

// Registry.
inline constexpr const char* kStoreObject = "Stored object ";
// Has a space on both sides: kStoreObject, "7", this and "Door" join to "Stored object 7 as Door".
inline constexpr const char* kAs = " as ";
inline constexpr const char* kDumpEntry = "Object ";
inline constexpr const char* kDumpMissing = " (no object)";
inline constexpr const char* kNoIdentityOnPrefab = "Prefab ";
// Closes what kNoIdentityOnPrefab opens, with the value in between: "Prefab Crate has no
// NetworkIdentity".
inline constexpr const char* kNoIdentityOnPrefabEnd = " has no NetworkIdentity";
inline constexpr const char* kRegisteredPrefab = "Registered prefab ";
inline constexpr const char* kHash = " hash ";
// The same text as kNoIdentityOnPrefab and kZeroPrefabHash under its own name, so rewording one
// message leaves the other two as they are.
inline constexpr const char* kSecondIdentity = "Prefab ";
inline constexpr const char* kSecondIdentityEnd = " holds more than one NetworkIdentity; only the root may have one";
inline constexpr const char* kMissingHandler = "A spawn and an unspawn handler are both needed for hash ";
inline constexpr const char* kZeroPrefabHash = "Prefab ";
inline constexpr const char* kZeroPrefabHashEnd = " has no prefab hash; register spawn handlers by hash instead";
inline constexpr const char* kRegisteredHandlers = "Registered spawn handlers for hash ";
// With hash 12 and the values A and B, the three handler texts join to "Registered spawn handlers
// for hash 12 spawn A unspawn B".
inline constexpr const char* kHandlerSpawn = " spawn ";
inline constexpr const char* kHandlerUnspawn = " unspawn ";

// Scripts.
inline constexpr const char* kNoIdentity = "A network script needs a NetworkIdentity on its game object";
inline constexpr const char* kRegisteredInvoker = "Registered invoker ";
inline constexpr const char* kInvokerMethod = " method ";
// The next three texts are alternative endings for this one: with 1511 in between, the last gives
// "Invoker 1511 is not registered".
inline constexpr const char* kInvokerHash = "Invoker ";
inline constexpr const char* kOtherKind = " is registered under another kind";
inline constexpr const char* kNoEntry = " has no entry";
inline constexpr const char* kNotRegistered = " is not registered";
inline constexpr const char* kInvokerCount = "Registered invokers: ";
inline constexpr const char* kInvokerLine = "Invoker ";
inline constexpr const char* kInvokerKind = " kind ";
// A whole sentence that takes no value, so it has no space at either end.
inline constexpr const char* kCommandRefused = "A command needs the own player or authority over the object";
inline constexpr const char* kNoServerConnection = "No ready connection to the server for a command of ";
inline constexpr const char* kNoServerConnectionEnd = "";
inline constexpr const char* kClientCallRefused = "Client calls go out from the server only";
inline constexpr const char* kTargetedCallRefused = "Targeted calls go out from the server only";
inline constexpr const char* kEventRefused = "Events go out from an active server only";
// The four field texts take four values in turn: "Synced field of Door bit 1 from 5 to 7".
inline constexpr const char* kFieldChange = "Synced field of ";
inline constexpr const char* kFieldBit = " bit ";
inline constexpr const char* kFieldFrom = " from ";
inline constexpr const char* kFieldTo = " to ";
inline constexpr const char* kUnspawnedValue = "Synced object field given ";
// Starts with the comma, not a space, so that it sits right against the value before it.
inline constexpr const char* kUnspawnedValueEnd = ", which has no object id yet";
// This and the next three prefixes end in an underscore, so what follows joins into one word, as
// in "CommandInvoker_SetValue".
inline constexpr const char* kCommandShortPrefix = "CommandInvoker_";
inline constexpr const char* kClientCallShortPrefix = "ClientCallInvoker_";
inline constexpr const char* kEventShortPrefix = "EventInvoker_";
inline constexpr const char* kListShortPrefix = "ListInvoker_";

// Identity.
inline constexpr const char* kPrefabHashKept = "Prefab hash already ";
inline constexpr const char* kPrefabHashKeptEnd = "; the new one is ignored";
inline constexpr const char* kPresetId = "Object id ";
inline constexpr const char* kPresetIdOn = " already set on ";
inline constexpr const char* kServerStart = "Started on the server: ";
inline constexpr const char* kClientStart = "Started on a client: ";
inline constexpr const char* kObjectIdText = " id ";
inline constexpr const char* kOwnerAuthorityText = " owner authority ";
// Takes the callback, then the message, then the stack: "A network script's OnServerStarted
// failed: " and the message, with kCallbackFailedStack putting the rest on a new line.
inline constexpr const char* kCallbackFailed = "A network script's ";
inline constexpr const char* kCallbackFailedMessage = " failed: ";
inline constexpr const char* kCallbackFailedStack = "\n";
// With the values Door and 5 this gives "Network script Door on channel 5 is left out: that
// channel cannot carry its state".
inline constexpr const char* kScriptChannelRefused = "Network script ";
inline constexpr const char* kScriptChannelRefusedOn = " on channel ";
inline constexpr const char* kScriptChannelRefusedEnd = " is left out: that channel cannot carry its state";
// Starts with a space because it continues a line: after "Command SetValue" it reads "Command
// SetValue for a destroyed object: ".
inline constexpr const char* kDispatchGone = " for a destroyed object: ";
inline constexpr const char* kDispatchId = " id ";
inline constexpr const char* kDispatchNoInvoker = "No invoker for ";
inline constexpr const char* kDispatchOn = " on ";
inline constexpr const char* kDispatchNoScript = " found no script: ";
inline constexpr const char* kNoTargetScript = "No live script for ";
// This and kIdentityMenu are complete names, not pieces of a sentence, so they have no outer
// spaces.
inline constexpr const char* kTickerName = "NetworkTicker";
inline constexpr const char* kIdentityMenu = "Network/NetworkIdentity";
// The four leads each end in a space and name the kind of call, so one shared ending can serve
// them all.
inline constexpr const char* kCommandLead = "Command ";
inline constexpr const char* kClientCallLead = "Client call ";
inline constexpr const char* kEventLead = "Event ";
inline constexpr const char* kListChangeLead = "List change ";

// Watchers and authority.
inline constexpr const char* kNoWatchers = "No watchers before the server start of ";
inline constexpr const char* kWatcherTwice = "Already watching: ";
inline constexpr const char* kWatcherAdded = "Watcher ";
inline constexpr const char* kWatcherOf = " of ";
inline constexpr const char* kWatcherNotReady = "Watcher not ready for ";
inline constexpr const char* kWatcherShown = "Shown ";
inline constexpr const char* kWatcherHidden = "Hidden ";
inline constexpr const char* kWatcherTo = " to ";
inline constexpr const char* kAuthorityOwnerTwice = "The object already has an authority owner";
inline constexpr const char* kAuthorityRefused = "Authority refused for ";
inline constexpr const char* kGrantNotServer = "Authority can be granted on the server only";
inline constexpr const char* kGrantNoOwnerAuthority = "Authority can be granted only to objects with owner authority";
inline constexpr const char* kGrantOtherOwner = "Authority over ";
inline constexpr const char* kGrantOtherOwnerEnd = " is held by another connection";
inline constexpr const char* kGrantNoConnection = " has no connection to grant it to";
inline constexpr const char* kRevokeNotServer = "Authority can be revoked on the server only";
inline constexpr const char* kRevokePlayer = "A player object's authority cannot be revoked";
// Opens two messages: kRevokeNoOwnerEnd closes the one for an object without an owner,
// kRevokeOtherOwnerEnd the one for an object that another connection holds.
inline constexpr const char* kRevokeNoOwner = "Authority over ";
inline constexpr const char* kRevokeNoOwnerEnd = " is held by no connection";
inline constexpr const char* kRevokeOtherOwnerEnd = " is held by another connection";
inline constexpr const char* kReceiveAuthority = "Authority message for ";
inline constexpr const char* kReceiveAuthorityEnd = ", which has no owner authority";
// With 1500, Door and ProbeScript the three block texts join to "A state block of 1500 bytes for
// object Door exceeds the packet size: ProbeScript".
inline constexpr const char* kBigBlock = "A state block of ";
inline constexpr const char* kBigBlockBytes = " bytes for object ";
inline constexpr const char* kBigBlockScript = " exceeds the packet size: ";
} // namespace ObjectTexts
} // namespace Networking
} // namespace TrelmEngine
