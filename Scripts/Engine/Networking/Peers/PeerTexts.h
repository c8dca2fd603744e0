/*
 * Holds pieces of log lines as compile-time string pointers; nothing is formatted here. A piece
 * that ends in a space is cut so that a value can be joined straight on, and one that starts with
 * a space fits between two values. Most pieces without a space at the end are complete lines. The
 * spacing lives in the literals, so trimming one would run words and numbers together. Being
 * inline, each name has one definition however many files include the header.
 */
#pragma once
// The connection server's and client's fixed log texts (the values they carry follow them).

namespace TrelmEngine
{
namespace Networking
{
namespace PeerTexts
{
inline constexpr const char* kServerPrepared = "Connection server prepared";
// The word "error" is already part of this text, so it takes the bare error number and not
// kEventError as well.
inline constexpr const char* kConnectFailed = "A connection failed to open, error ";
inline constexpr const char* kDataFailed = "Receiving failed, error ";
inline constexpr const char* kDisconnectFailed = "A connection closed with error ";
inline constexpr const char* kListening = "Listening on port ";
// Ends where an address can follow, with kPortSeparator between address and port. kListening
// differs from it only by the word "port", so a log search for this text finds both.
inline constexpr const char* kListeningOn = "Listening on ";
inline constexpr const char* kPortSeparator = ":";
inline constexpr const char* kRelayHost = "Relay host ";
inline constexpr const char* kRelaySlot = "Relay slot ";
inline constexpr const char* kStopListening = "Stopped listening";
inline constexpr const char* kRelayEvent = "Relay event ";
inline constexpr const char* kRelayDisconnected = "The relay disconnected";
inline constexpr const char* kRelayConnected = "The relay connected";
inline constexpr const char* kServerEvent = "Host ";
// Has a space on both sides, as has kEventError, so it reads correctly after a host number and
// before an event code whichever host text comes first.
inline constexpr const char* kEventCode = " event ";
inline constexpr const char* kEventError = " error ";
inline constexpr const char* kUnknownEvent = "Unknown transport event ";
inline constexpr const char* kConnected = "Connection opened: ";
inline constexpr const char* kDisconnected = "Connection disconnected: ";
inline constexpr const char* kDataForNone = "Data for a connection that is not there: ";
inline constexpr const char* kDisconnectError = "Connection closed with an error: ";
inline constexpr const char* kConnectionClosed = "Connection closed: ";
inline constexpr const char* kReceiveFailed = "A received packet failed on connection ";
// A middle piece: it opens with a semicolon to follow the connection directly and ends with a
// colon and space for the details of the failure.
inline constexpr const char* kReceiveFailedTail = "; the connection is closed: ";
inline constexpr const char* kTableNegative = "A connection cannot be filed at a negative index: ";
inline constexpr const char* kTableTaken = "A connection is already filed at index ";
inline constexpr const char* kTableOutside = "No connection index ";

inline constexpr const char* kClientVersion = "Client peer, protocol version ";
inline constexpr const char* kSimulatorHost = "Simulated host, timeouts ";
// Joins two values on one line and so carries both of its spaces.
inline constexpr const char* kAnd = " and ";
inline constexpr const char* kDialing = "Dialing ";
inline constexpr const char* kLookingUp = "Looking up ";
inline constexpr const char* kLookupFailed = "The address lookup failed: ";
inline constexpr const char* kLookupEmpty = "The address lookup found nothing for ";
inline constexpr const char* kLookedUp = "Looked up ";
// Starts with a space, since it continues a line after a value, as opposed to kLookedUp, which
// opens one.
inline constexpr const char* kLookedUpFor = " for ";
inline constexpr const char* kSimulatedDial = "Simulated dial, delays ";
inline constexpr const char* kDialEndPoint = "Dialing an end point";
inline constexpr const char* kNoEndPoint = "No end point to dial";
inline constexpr const char* kBadFamily = "The end point's address family is neither IPv4 nor IPv6";
inline constexpr const char* kBadEndPoint = "The end point is of no class a dial knows";
inline constexpr const char* kEndPointFailed = "Dialing the end point failed: ";
// Ends ready for an error number, while kEndPointFailed ends in a colon for a description;
// swapping them gives a line that reads wrongly.
inline constexpr const char* kEndPointError = "Dialing the end point failed, error ";
inline constexpr const char* kRelayDialError = "Dialing through the relay failed, error ";
inline constexpr const char* kRedialNotRunning = "Redial of a client that is not running";
inline constexpr const char* kRedialNoConnection = "Redial of a client without a connection";
inline constexpr const char* kRedialing = "Redialing ";
inline constexpr const char* kRedialingEndPoint = "Redialing an end point";
inline constexpr const char* kStopping = "Stopping the client of host ";
inline constexpr const char* kNotOnline = "Sending while not online: ";
inline constexpr const char* kNoConnection = "Sending without a connection: ";
inline constexpr const char* kNoConnectionDelay = "No connection to take a flush delay";
inline constexpr const char* kClientEvent = "Client host ";
inline constexpr const char* kClientConnected = "Connected to the server";
inline constexpr const char* kClientDisconnected = "Disconnected from the server";
inline constexpr const char* kPollCap = "Polled the most events of a frame: ";
inline constexpr const char* kClientFailure = "Network failure, error ";
// A complete sentence that names the setting and its range, both ends included: 65535 is the
// largest 16-bit port number.
inline constexpr const char* kLocalPort = "localPort must be from 0 to 65535";
} // namespace PeerTexts
} // namespace Networking
} // namespace TrelmEngine
