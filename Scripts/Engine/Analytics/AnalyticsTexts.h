#pragma once
// The fixed texts of the analytics script API: what a null parameter value is reported as, and
// the messages of its argument refusals.
namespace TrelmEngine::Analytics::AnalyticsTexts
{
inline constexpr const char* kNullValue = "null";
inline constexpr const char* kProductIdRequired = "A transaction needs a product id.";
inline constexpr const char* kCurrencyRequired = "A transaction needs a currency.";
inline constexpr const char* kEventNameRequired = "A custom event needs a name.";
// Followed by the value's type name and kUnsupportedTypeEnd.
inline constexpr const char* kUnsupportedTypeStart = "A custom event parameter cannot be of type ";
inline constexpr const char* kUnsupportedTypeEnd = ".";
} // namespace TrelmEngine::Analytics::AnalyticsTexts
