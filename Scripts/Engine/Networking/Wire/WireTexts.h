/*
 * Holds the wire layer's wording as inline constexpr pointers, so the files that include it share
 * one definition of each. Texts with a value in the middle are split into a head and a tail, and
 * the spaces at their ends keep the value apart from the words.
 */
#pragma once
// The wire layer's fixed texts: failure messages (the values they carry are appended) and log
// lines. One table, so the tests and the code read the same words.

namespace TrelmEngine
{
namespace Networking
{
namespace WireTexts
{
// The obsolete mark every class of the networking package carries.
inline constexpr const char* kDeprecated = "The high level API classes are deprecated and will be removed in the future.";

inline constexpr const char* kReadPastEnd = "Read past the end of the message buffer: ";
// Around a count of 8 the pair reads "Read of 8 bytes past the end of the message buffer: ", open
// for one more value at the end.
inline constexpr const char* kReadCountPastEnd = "Read of ";
inline constexpr const char* kReadCountPastEndTail = " bytes past the end of the message buffer: ";
inline constexpr const char* kGrowthWarning = "Message buffer grows to ";
inline constexpr const char* kGrowthWarningTail = " bytes: a message this large is not expected";
inline constexpr const char* kNullSource = "source is null";
inline constexpr const char* kOutOfMemory = "The message buffer cannot grow: out of memory";

inline constexpr const char* kTextTooLong = "Text too long for a message, characters: ";
inline constexpr const char* kReadTextTooLong = "Text too long to read, bytes: ";
inline constexpr const char* kNegativeCount = "Negative byte count: ";
inline constexpr const char* kBytesTooLong = "Byte array too long for a message: ";
// 65,535 is the largest unsigned 16-bit value.
inline constexpr const char* kBytesTooLongTail = " bytes (at most 65,535)";
// Complete as it stands: unlike its neighbours it leaves no place for a value.
inline constexpr const char* kDecimalFlags = "Decimal flags word holds bits outside the sign and the scale, or a scale above 28";
inline constexpr const char* kNoIdentityBefore = "Object reference to ";
inline constexpr const char* kNoIdentityAfter = " has no NetworkIdentity; written as none";
// With id 12 the pair reads "No networked object with id 12 here; read as none".
inline constexpr const char* kObjectNotFound = "No networked object with id ";
inline constexpr const char* kObjectNotFoundTail = " here; read as none";
inline constexpr const char* kTransformNotFound = "No spawned object for the transform of id ";

// With 90 in between, the pair reads "Kind 90 (unassigned)".
inline constexpr const char* kUnnamedKindBefore = "Kind ";
inline constexpr const char* kUnnamedKindAfter = " (unassigned)";
// ReceivedMessage::DumpBytes builds its result from these three, so a change here changes what it
// returns.
inline constexpr const char* kDumpOpen = "[";
inline constexpr const char* kDumpSeparator = " ";
inline constexpr const char* kDumpClose = "]";

inline constexpr const char* kNullHandler = "No handler given for message kind ";
// The limit of 32 is spelled out in the words and has to be kept in step by hand.
inline constexpr const char* kReservedKind = "Message kinds below 32 are the package's own; refused kind ";
inline constexpr const char* kReplacingHandler = "Replacing the handler of message kind ";
// Head, kind, tail, then a further text: kind 40 gives "Handler for message kind 40: ".
inline constexpr const char* kRegisteredHandler = "Handler for message kind ";
inline constexpr const char* kRegisteredHandlerTail = ": ";
} // namespace WireTexts
} // namespace Networking
} // namespace TrelmEngine
