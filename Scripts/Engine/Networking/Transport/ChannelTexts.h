/*
 * Supplies the wording of the networking log lines as fragments to be joined with numbers and
 * other values. A line is usually a head, a value and a tail, so the spaces and punctuation at a
 * fragment's edges are part of the finished sentence. There is no formatting here: changing a
 * fragment means checking how it reads next to its neighbours.
 */
#pragma once
// The channel buffers' and connections' fixed log texts (the values they carry follow them).

namespace TrelmEngine
{
namespace Networking
{
namespace ChannelTexts
{
// Reads with the next fragment as, for example, "Sending a packet failed on channel 2, bytes:
// 1000".
inline constexpr const char* kPushFailed = "Sending a packet failed on channel ";
inline constexpr const char* kPushFailedBytes = ", bytes: ";
inline constexpr const char* kPushError = "Sending a packet failed with ";
inline constexpr const char* kPushErrorChannel = " on channel ";
inline constexpr const char* kPendingLimit = "The pending packet limit of channel ";
// The upper bound is exclusive: a bound of 512 allows 511 at most.
inline constexpr const char* kPendingLimitTail = " must be from 0 to below ";
inline constexpr const char* kPacketSizeBusy = "The packet size cannot change while bytes are buffered";
inline constexpr const char* kPacketSizeZero = "The packet size must be above 0";
inline constexpr const char* kPacketSizeTooLarge = "The packet size can only shrink from ";
inline constexpr const char* kPacketSizeTooLargeTail = " bytes";
inline constexpr const char* kMessageTooLarge = "A message of ";
inline constexpr const char* kMessageTooLargeTail = " bytes or more cannot be sent";
inline constexpr const char* kMessageEmpty = "A message of no bytes cannot be sent";
// Same words as kMessageTooLarge but another sentence: this one goes on to name the packet size
// and the channel.
inline constexpr const char* kMessageTooLong = "A message of ";
inline constexpr const char* kMessageTooLongMax = " bytes does not fit a packet of ";
inline constexpr const char* kMessageTooLongChannel = " bytes on channel ";
// The bracket opened here is closed by kQueueFullTail, so the two belong together.
inline constexpr const char* kQueueFull = "The pending packet queue is full (";
inline constexpr const char* kQueueFullTail = " packets); the message is dropped";
inline constexpr const char* kQueueDrained = "The pending packet queue has drained";
inline constexpr const char* kUnreliablePushFailed = "Sending a packet failed on unreliable channel ";
// The 65,535 is written into the text instead of being joined in, so it does not follow a change
// of the limit in code.
inline constexpr const char* kReassemblyTooLarge = "A split message grew past 65,535 bytes; dropped, and the connection closed; channel ";

inline constexpr const char* kNoChannels = "The connection has no channels; channel ";
inline constexpr const char* kBadChannel = "No channel ";
inline constexpr const char* kBadChannelTail = " on a connection of channels: ";
inline constexpr const char* kNoHandler = "No handler for message kind ";
inline constexpr const char* kNoHandlerConnection = " on connection ";
inline constexpr const char* kEmptyHandler = "An empty handler for message kind ";
inline constexpr const char* kNoPlayerSlot = "No player slot of number ";
inline constexpr const char* kTraceReceived = "Received on connection ";
inline constexpr const char* kTraceSent = "Sent on connection ";
// The trace fields carry a space on both sides, so each can stand between two values.
inline constexpr const char* kTraceLength = " length ";
inline constexpr const char* kTraceKind = " kind ";
inline constexpr const char* kTraceBytes = " bytes ";
inline constexpr const char* kReceiveFailed = "A received packet failed on connection ";
inline constexpr const char* kReceiveFailedTail = "; the connection is closed: ";
} // namespace ChannelTexts
} // namespace Networking
} // namespace TrelmEngine
