#pragma once
// The messages the JSON utility gives script code, shared with its tests.

namespace JSONUtilityMessages
{
// "JSON parse error: " then RapidJSON's English message (or kUnknownParseError).
constexpr const char* kParseErrorPrefix = "JSON parse error: ";
constexpr const char* kUnknownParseError = "Unknown error.";
constexpr const char* kNotAnObject = "JSON must represent an object type.";
// The class name, then ".".
constexpr const char* kCannotCreatePrefix = "JSON could not create an object of type ";
// RapidJSON's error codes with an English message of their own: 1 to 17.
constexpr int kLastKnownParseErrorCode = 17;
} // namespace JSONUtilityMessages
