#pragma once
// Texts of the core script classes that the script API leaves to us: exception messages and
// parameter names, fixed here once.
namespace TrelmEngine::CoreTexts
{
inline constexpr char kBootConfigNullHandle[] = "The boot configuration handle must not be null.";
inline constexpr char kEngineVersionHashesMissing[] = "An engine version without configuration hashes must be checked on its own.";

} // namespace TrelmEngine::CoreTexts
