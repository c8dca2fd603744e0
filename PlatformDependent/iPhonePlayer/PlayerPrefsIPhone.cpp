/*
 * Routes the engine's preference calls to the one shared user defaults store. Fill hands out
 * pointers to the file-local functions, and each keyed call passes its key through PlatformKey
 * before it reaches the store. Setters store the value under its own type; getters test that type
 * and convert nothing, so a mismatch reads like a missing key.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <algorithm>
#include <string>

namespace
{
    std::string PlatformKey(PlatformText key)
    {
        std::string text(key.data, key.size);
        std::replace(text.begin(), text.end(), '@', '_');
        return text;
    }

    NSUserDefaults& Defaults()
    {
        return NSUserDefaults::standardUserDefaults();
    }

    bool SetInt(PlatformText key, int32_t value)
    {
        return Defaults().setInteger(PlatformKey(key), value);
    }

    bool SetFloat(PlatformText key, float value)
    {
        return Defaults().setFloat(PlatformKey(key), value);
    }

    bool SetString(PlatformText key, PlatformText value)
    {
        return Defaults().setString(PlatformKey(key), std::string(value.data, value.size));
    }

    int32_t GetInt(PlatformText key, int32_t defaultValue)
    {
        // The narrowing keeps small values intact: a stored -1 is 64 one bits, whose low 32 bits
        // are -1 again.
        const UserDefaultsValue* value = Defaults().objectForKey(PlatformKey(key));
        // As a number's intValue: the low 32 bits.
        return value != nullptr && value->IsInteger() ? int32_t(uint32_t(uint64_t(value->integer))) : defaultValue;
    }

    float GetFloat(PlatformText key, float defaultValue)
    {
        const UserDefaultsValue* value = Defaults().objectForKey(PlatformKey(key));
        // An entry written by SetInt is no real, so it answers defaultValue here.
        return value != nullptr && value->IsReal() ? float(value->number) : defaultValue;
    }

    // On false the receiver has not been called, so the caller's own fallback stays untouched.
    bool GetString(PlatformText key, PlatformTextReceiver receive, void* context)
    {
        const UserDefaultsValue* value = Defaults().objectForKey(PlatformKey(key));
        if (value == nullptr || !value->IsText())
            return false;
        // The text points into the store's value; a receiver that needs it later must copy it.
        receive(context, PlatformText{ value->text.data(), value->text.size() });
        return true;
    }

    // The type does not matter: true can go with a default from each typed getter, as for a
    // registered array.
    bool HasKey(PlatformText key)
    {
        return Defaults().objectForKey(PlatformKey(key)) != nullptr;
    }

    void DeleteKey(PlatformText key)
    {
        Defaults().removeObjectForKey(PlatformKey(key));
    }

    // Every key either layer reports; only the application's values go, so registered defaults
    // read again.
    void DeleteAll()
    {
        NSUserDefaults& defaults = Defaults();
        // Names go back exactly as the store reports them, without PlatformKey, so that each
        // matches its entry.
        for (const auto& entry : defaults.dictionaryRepresentation())
            defaults.removeObjectForKey(entry.first);
    }

    bool Sync()
    {
        return Defaults().synchronize();
    }
}

void PlayerPrefsIPhone::Fill(PlatformPreferenceCalls& calls)
{
    calls.setInt = &SetInt;
    calls.setFloat = &SetFloat;
    calls.setString = &SetString;
    calls.getInt = &GetInt;
    calls.getFloat = &GetFloat;
    calls.getString = &GetString;
    calls.hasKey = &HasKey;
    calls.deleteKey = &DeleteKey;
    calls.deleteAll = &DeleteAll;
    calls.sync = &Sync;
}
