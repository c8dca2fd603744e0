#pragma once
// The kit's fixed names (the settings resource, the holders' key prefix, the default platforms)
// and its text helpers. Main thread.
//
// Other names callers may know these operations by:
//   pnroSystem::LoadResource<T> (by resource name)  is pnroSystem::LoadByKey<T>: the name is the load key;
//   pnroSystem::LoadResourceByKey<T>                is pnroSystem::LoadByName<T>: matched against assetName;
//   pnroResourceLink                                is pnroResourceHolder;
//   pnroSpriteCollectionData::GetSpriteIdByName     is FindEntryIndex (name, -1);
//   the valid-definition test                       is pnroSpriteCollectionData::IsUsableIndex.
#include <string>

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class Object;
}

namespace Pennaro
{
// The settings asset's resource path, and the prefix of every holder's path (prefix + key).
inline constexpr char kSettingsResourcePath[] = "PennaroSettings";
inline constexpr char kHolderPathPrefix[] = "PennaroAssets/";
// The default asset platforms, scales 1, 2 and 4.
inline constexpr char kPlatformName1x[] = "1x";
inline constexpr char kPlatformName2x[] = "2x";
inline constexpr char kPlatformName4x[] = "4x";

// Set, and its engine object alive.
bool IsLive(TrelmEngine::Object* object);
// Ordinal equality; two nulls are equal, null and empty are not.
bool SameText(Tarnix::String* a, Tarnix::String* b);
// "" for null.
std::string Utf8(Tarnix::String* text);
Tarnix::String* Text(const std::string& utf8);
// One error through the engine's log.
void LogError(const std::string& message);
[[noreturn]] void RaiseNullReference();
} // namespace Pennaro
