/*
 * Serves script preferences by passing each request to an engine function bound by its managed
 * signature. A write takes two steps: a TrySet method turns the engine's one-byte answer into a
 * bool, and the matching Set method gives that to RaiseIfRefused, which raises
 * PreferenceWriteException on false. Reads and deletes have no such check. No value is cached
 * here, so each read asks the engine again.
 */
#include "Scripts/Engine/Core/PlayerPrefs.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// Booleans come back from the engine as one byte.
typedef unsigned char NativeBool;

// The text is the name the engine function is looked up by, and the template's parameters must
// agree with it: int32_t for System.Int32, float for System.Single. Change both together.
Tarnix::InternalCallSite<NativeBool(Tarnix::String*, int32_t)> s_TrySetInt("TrelmEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
Tarnix::InternalCallSite<NativeBool(Tarnix::String*, float)> s_TrySetFloat("TrelmEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
// The name with Set twice is the lookup name as well, so it cannot be changed here alone.
Tarnix::InternalCallSite<NativeBool(Tarnix::String*, Tarnix::String*)> s_TrySetSetString(
    "TrelmEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
Tarnix::InternalCallSite<int32_t(Tarnix::String*, int32_t)> s_GetInt("TrelmEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
Tarnix::InternalCallSite<float(Tarnix::String*, float)> s_GetFloat("TrelmEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
Tarnix::InternalCallSite<Tarnix::String*(Tarnix::String*, Tarnix::String*)> s_GetString(
    "TrelmEngine.PlayerPrefs::GetString(System.String,System.String)");
Tarnix::InternalCallSite<NativeBool(Tarnix::String*)> s_HasKey("TrelmEngine.PlayerPrefs::HasKey(System.String)");
Tarnix::InternalCallSite<void(Tarnix::String*)> s_DeleteKey("TrelmEngine.PlayerPrefs::DeleteKey(System.String)");
Tarnix::InternalCallSite<void()> s_DeleteAll("TrelmEngine.PlayerPrefs::DeleteAll()");

const char kRefusedMessage[] = "Could not store the preference: the store refused the value";

// Turns a refusal into an exception; a stored value passes through silently. The three Set methods
// share it, so they all raise the same type and message.
void RaiseIfRefused(bool stored)
{
    if (!stored)
        Tarnix::RaiseNew(PreferenceWriteException::StaticClass(), kRefusedMessage);
}
} // namespace

void PreferenceWriteException::Ctor(Tarnix::String* message)
{
    // The message is a managed reference inside a managed object, so it is stored through the
    // collector and not by plain assignment.
    Tarnix::Collector::StoreReference(&m_Message, message);
}

// Comparing with 0 makes a proper bool of the engine's byte: 1 and any other non-zero value both
// count as stored.
bool PlayerPrefs::TrySetInt(Tarnix::String* key, int32_t value) { return s_TrySetInt(key, value) != 0; }
bool PlayerPrefs::TrySetFloat(Tarnix::String* key, float value) { return s_TrySetFloat(key, value) != 0; }
bool PlayerPrefs::TrySetSetString(Tarnix::String* key, Tarnix::String* value) { return s_TrySetSetString(key, value) != 0; }
void PlayerPrefs::SetInt(Tarnix::String* key, int32_t value) { RaiseIfRefused(TrySetInt(key, value)); }
void PlayerPrefs::SetFloat(Tarnix::String* key, float value) { RaiseIfRefused(TrySetFloat(key, value)); }
void PlayerPrefs::SetString(Tarnix::String* key, Tarnix::String* value) { RaiseIfRefused(TrySetSetString(key, value)); }
int32_t PlayerPrefs::GetInt(Tarnix::String* key, int32_t defaultValue) { return s_GetInt(key, defaultValue); }
float PlayerPrefs::GetFloat(Tarnix::String* key, float defaultValue) { return s_GetFloat(key, defaultValue); }
Tarnix::String* PlayerPrefs::GetString(Tarnix::String* key, Tarnix::String* defaultValue) { return s_GetString(key, defaultValue); }
// Supplies a new empty string as the default, so a missing key reads as "" without the caller
// naming one.
Tarnix::String* PlayerPrefs::GetString(Tarnix::String* key) { return GetString(key, Tarnix::String::New("")); }
bool PlayerPrefs::HasKey(Tarnix::String* key) { return s_HasKey(key) != 0; }
void PlayerPrefs::DeleteKey(Tarnix::String* key) { s_DeleteKey(key); }
void PlayerPrefs::DeleteAll() { s_DeleteAll(); }

void RegisterPlayerPrefs(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Registered with its constructor, which takes the message text.
    ClassBuilder<PreferenceWriteException>(coreModule, "TrelmEngine", "PreferenceWriteException", TypeAttributes::Public | TypeAttributes::Serializable)
        .Method(".ctor", &PreferenceWriteException::Ctor, kConstructor);
    // GetInt, GetFloat and GetString each appear twice under one name; Static<...> picks the C++
    // overload by its signature, as the bare address would be ambiguous. The TrySet methods are
    // marked kInternal, while the raising setters take the default attributes.
    ClassBuilder<PlayerPrefs>(coreModule, "TrelmEngine", "PlayerPrefs", kStaticClass)
        .Method("TrySetInt", &PlayerPrefs::TrySetInt, kInternal)
        .Method("TrySetFloat", &PlayerPrefs::TrySetFloat, kInternal)
        .Method("TrySetSetString", &PlayerPrefs::TrySetSetString, kInternal)
        .Method("SetInt", &PlayerPrefs::SetInt)
        .Method("SetFloat", &PlayerPrefs::SetFloat)
        .Method("SetString", &PlayerPrefs::SetString)
        .Method("GetInt", Static<int32_t(String*, int32_t)>(&PlayerPrefs::GetInt))
        .Method("GetInt", Static<int32_t(String*)>(&PlayerPrefs::GetInt))
        .Method("GetFloat", Static<float(String*, float)>(&PlayerPrefs::GetFloat))
        .Method("GetFloat", Static<float(String*)>(&PlayerPrefs::GetFloat))
        .Method("GetString", Static<String*(String*, String*)>(&PlayerPrefs::GetString))
        .Method("GetString", Static<String*(String*)>(&PlayerPrefs::GetString))
        .Method("HasKey", &PlayerPrefs::HasKey)
        .Method("DeleteKey", &PlayerPrefs::DeleteKey)
        .Method("DeleteAll", &PlayerPrefs::DeleteAll);
}
} // namespace TrelmEngine
