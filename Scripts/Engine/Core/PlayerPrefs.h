#pragma once
// TrelmEngine.PlayerPrefs: the script API of the engine's persistent preferences, integers,
// floats and texts under text keys in the platform's store. Static; each member forwards to its
// internal call. A setter the store refuses (too large, or it could not be written) raises
// PreferenceWriteException, and nothing is stored. Main thread.
#include "Platform/Tarnix/Exception.h"

namespace TrelmEngine
{
class PreferenceWriteException : public Tarnix::Exception
{
    TARNIX_CLASS(PreferenceWriteException, Tarnix::Exception)
public:
    // The one constructor: the message, chained to the base exception's.
    void Ctor(Tarnix::String* message);
};

class PlayerPrefs : public Tarnix::Object
{
    TARNIX_CLASS(PlayerPrefs, Tarnix::Object)
public:
    static void SetInt(Tarnix::String* key, int32_t value);
    static void SetFloat(Tarnix::String* key, float value);
    static void SetString(Tarnix::String* key, Tarnix::String* value);
    // A missing key, or one stored with another kind, reads as the default.
    static int32_t GetInt(Tarnix::String* key, int32_t defaultValue);
    static int32_t GetInt(Tarnix::String* key) { return GetInt(key, 0); }
    static float GetFloat(Tarnix::String* key, float defaultValue);
    static float GetFloat(Tarnix::String* key) { return GetFloat(key, 0.0f); }
    // Never null: a null default reads as "".
    static Tarnix::String* GetString(Tarnix::String* key, Tarnix::String* defaultValue);
    static Tarnix::String* GetString(Tarnix::String* key);
    static bool HasKey(Tarnix::String* key);
    static void DeleteKey(Tarnix::String* key);
    // Removes every key and writes the store at once.
    static void DeleteAll();

    static bool TrySetInt(Tarnix::String* key, int32_t value);
    static bool TrySetFloat(Tarnix::String* key, float value);
    static bool TrySetSetString(Tarnix::String* key, Tarnix::String* value);
};

void RegisterPlayerPrefs(Tarnix::Image* coreModule);
} // namespace TrelmEngine
