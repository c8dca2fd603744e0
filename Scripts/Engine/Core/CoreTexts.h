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

} // namespace TrelmEngine::CoreTexts
