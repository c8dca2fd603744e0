#pragma once
// Texts of the core script classes that the script API leaves to us: exception messages and
// parameter names, fixed here once.
namespace TrelmEngine::CoreTexts
{
inline constexpr char kBootConfigNullHandle[] = "The boot configuration handle must not be null.";
inline constexpr char kEngineVersionHashesMissing[] = "An engine version without configuration hashes must be checked on its own.";
// The loader's stream calls.
inline constexpr char kStreamParameter[] = "stream";
inline constexpr char kStreamNotReadable[] = "The stream must be readable.";
inline constexpr char kStreamNotSeekable[] = "The stream must be seekable.";
inline constexpr char kStreamResultAddressParameter[] = "returnValueAddress";
inline constexpr char kStreamResultAddressZero[] = "The address for the result must not be zero.";
inline constexpr char kCubemapCreateFailed[] = "Failed to create cubemap because of invalid parameters.";
inline constexpr char kCubemapArrayCreateFailed[] = "Failed to create cubemap array because of invalid parameters.";
// The player connection's refusals and its message without listeners (followed by the ID).
inline constexpr char kPlayerConnectionEmptyMessageId[] = "Cannot use Guid.Empty as the message id.";
inline constexpr char kPlayerConnectionMessageIdParameter[] = "messageId";
inline constexpr char kPlayerConnectionNoSubscribers[] = "No actions found for messageId: ";
inline constexpr char kMoreThanOneMatch[] = "Sequence contains more than one matching element";
inline constexpr char kArithmeticOverflow[] = "Arithmetic operation resulted in an overflow.";
// An engine memory view's enumerator read before its first step or after its last.
inline constexpr char kEnumerationOutside[] = "Enumeration has either not started or has already finished.";

} // namespace TrelmEngine::CoreTexts
