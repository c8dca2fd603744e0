#pragma once
// The texts of TrelmEngine.JsonUtility's own results and argument errors, shared with its tests.

namespace TrelmEngine
{
namespace JsonUtilityMessages
{
// ToJson of null.
constexpr const char* kEmptyResult = "";
// The type's name comes between the prefix and the suffix.
constexpr const char* kCannotCreatePrefix = "Cannot deserialize JSON to new instances of type '";
constexpr const char* kCannotCreateSuffix = "'.";
constexpr const char* kRefusedObject = "JsonUtility only converts plain script objects, behaviour scripts and script-data assets.";
} // namespace JsonUtilityMessages
} // namespace TrelmEngine
