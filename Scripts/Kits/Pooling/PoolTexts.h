#pragma once
// The pooling kit's fixed texts (the suffix CreatePool appends and the pool's Awake strips, the
// notice names) and its text and log helpers: script strings from and to UTF-8, and the three
// log levels through the script API's Debug. Main thread.
#include <string>

namespace Tarnix
{
class Class;
class String;
}

namespace TrelmEngine
{
class Object;
}

namespace Pooling
{
// Appended by SpawnPoolsDict::CreatePool (name) to the new game object's name; every occurrence
// is removed from a container's name when its pool names itself, and from a name CreatePool
// (name, owner) is asked to validate.
inline constexpr char kPoolSuffix[] = "Pool";
// Removed after the suffix from a container's name: the mark a cloned pool object carries.
inline constexpr char kCloneMark[] = "(Clone)";
// The notices broadcast to an instance and its children, with the spawn pool as the argument.
inline constexpr char kOnPoolSpawn[] = "OnPoolSpawn";
inline constexpr char kOnPoolDespawn[] = "OnPoolDespawn";
// Between the names of the ToString forms.
inline constexpr char kNameSeparator[] = ", ";

// Not null and not destroyed (the engine's truth test).
bool IsLive(TrelmEngine::Object* object);
// "" for null.
std::string Utf8(Tarnix::String* text);
Tarnix::String* Text(const std::string& utf8);
// The object's name, "null" when it equals null (a destroyed object too).
std::string NameOf(TrelmEngine::Object* object);
// Every occurrence of what removed from text.
std::string RemoveAll(std::string text, const std::string& what);

void LogInfo(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);
// Raises a new exception of the class with the message.
[[noreturn]] void RaiseWith(Tarnix::Class* exceptionClass, const std::string& message);
// NotImplementedException for the read-only views' mutators; a null message gives the
// core library's own.
[[noreturn]] void RaiseReadOnly(const char* message);
// NullReferenceException for a null prefab, as a script's member access on it raises.
[[noreturn]] void RaiseNullPrefab();
// The prefab a spawn or a pool is given, refused before anything is touched when null.
template<class T>
T* RequirePrefab(T* prefab)
{
    if (prefab == nullptr)
        RaiseNullPrefab();
    return prefab;
}
} // namespace Pooling
