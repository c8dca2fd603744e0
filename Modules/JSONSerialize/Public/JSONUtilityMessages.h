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
// A stored reference whose object is not of the field's class (once per field class and read):
// the object's class, then the field's.
constexpr const char* kRefusedReference = "JSON: an object of class %s cannot be stored in a field of class %s; the field is left null";
// RapidJSON's error codes with an English message of their own: 1 to 17.
constexpr int kLastKnownParseErrorCode = 17;
} // namespace JSONUtilityMessages
