/*
 * Connects the script calls of PlayerPrefs to the platform's preference functions. Each keyed call
 * wraps its script strings in local arguments, passes them on as pointer and length, and returns
 * the platform's answer. Deleting everything takes a longer path through a shared callback list,
 * so native listeners hear of it before and after. The table at the end pairs each script
 * signature with its function.
 */
#include "Runtime/Export/PlayerPrefs/PlayerPrefsExport.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/Export/Marshalling/Marshalling.h"
#include "Runtime/Export/Marshalling/StringArgument.h"
#include "Runtime/Interfaces/PlatformCalls.h"

using Marshalling::ScriptingBool;

namespace
{
    // A null key is the empty key, a null text the empty text.
    PlatformText Text(Marshalling::StringArgument& argument)
    {
        // The result is only a pointer and a length, so the characters must outlive the platform
        // call. Callers keep the argument in a named local, and the non-const reference refuses a
        // temporary.
        const core::string& text = argument.ToCoreString();
        return PlatformText{ text.c_str(), text.size() };
    }

    ScriptingBool Bind_PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
    {
        Marshalling::StringArgument name(key);
        return PlatformSetPreferenceInt(Text(name), value);
    }

    ScriptingBool Bind_PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
    {
        Marshalling::StringArgument name(key);
        return PlatformSetPreferenceFloat(Text(name), value);
    }

    // Key and value each need their own argument, because both views are in use during the same
    // platform call.
    ScriptingBool Bind_PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
    {
        Marshalling::StringArgument name(key);
        Marshalling::StringArgument text(value);
        return PlatformSetPreferenceString(Text(name), Text(text));
    }

    // The default travels to the platform call, which picks between it and the stored number.
    // GetString makes that choice itself.
    int32_t Bind_PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
    {
        Marshalling::StringArgument name(key);
        return PlatformGetPreferenceInt(Text(name), defaultValue);
    }

    float Bind_PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
    {
        Marshalling::StringArgument name(key);
        return PlatformGetPreferenceFloat(Text(name), defaultValue);
    }

    // The context is the core::string that GetString passes along. Assigning by length copies the
    // text, so the platform's buffer need not last beyond this call.
    void ReceiveText(void* context, PlatformText text)
    {
        static_cast<core::string*>(context)->assign(text.data, text.size);
    }

    ScriptingStringPtr Bind_PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
    {
        Marshalling::StringArgument name(key);
        core::string stored(kMemString);
        // The return value decides, not the length of the text: if an empty text is reported as
        // found, the script gets that and not its default.
        if (PlatformGetPreferenceString(Text(name), &ReceiveText, &stored))
            return Marshalling::StringResult(stored);
        // The default is converted only on a miss.
        Marshalling::StringArgument fallback(defaultValue);
        return Marshalling::StringResult(fallback.ToCoreString());
    }

    ScriptingBool Bind_PlayerPrefs_HasKey(ScriptingStringPtr key)
    {
        Marshalling::StringArgument name(key);
        return PlatformHasPreference(Text(name));
    }

    void Bind_PlayerPrefs_DeleteKey(ScriptingStringPtr key)
    {
        Marshalling::StringArgument name(key);
        PlatformDeletePreference(Text(name));
    }

    // Going through the shared function, not straight to the platform, is what makes the callbacks
    // run for script calls too.
    void Bind_PlayerPrefs_DeleteAll()
    {
        DeleteAllPlayerPrefsWithCallbacks();
    }

    // Each signature must agree with its function's parameters, such as System.Single with float
    // and System.Int32 with int32_t.
    const InternalCallBinding kPlayerPrefsBindings[] = {
        {"TrelmEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", BindingFunction(&Bind_PlayerPrefs_TrySetInt)},
        {"TrelmEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", BindingFunction(&Bind_PlayerPrefs_TrySetFloat)},
        {"TrelmEngine.PlayerPrefs::TrySetSetString(System.String,System.String)", BindingFunction(&Bind_PlayerPrefs_TrySetSetString)},
        {"TrelmEngine.PlayerPrefs::GetInt(System.String,System.Int32)", BindingFunction(&Bind_PlayerPrefs_GetInt)},
        {"TrelmEngine.PlayerPrefs::GetFloat(System.String,System.Single)", BindingFunction(&Bind_PlayerPrefs_GetFloat)},
        {"TrelmEngine.PlayerPrefs::GetString(System.String,System.String)", BindingFunction(&Bind_PlayerPrefs_GetString)},
        {"TrelmEngine.PlayerPrefs::HasKey(System.String)", BindingFunction(&Bind_PlayerPrefs_HasKey)},
        {"TrelmEngine.PlayerPrefs::DeleteKey(System.String)", BindingFunction(&Bind_PlayerPrefs_DeleteKey)},
        {"TrelmEngine.PlayerPrefs::DeleteAll()", BindingFunction(&Bind_PlayerPrefs_DeleteAll)},
    };

    // The count is computed from the array, so a new row needs no second edit.
    const InternalCallBindingTable kPlayerPrefsBindingTable = {
        "Runtime/Export/PlayerPrefs/PlayerPrefsExport", kPlayerPrefsBindings, sizeof(kPlayerPrefsBindings) / sizeof(kPlayerPrefsBindings[0])};
}

const InternalCallBindingTable& GetPlayerPrefsBindings()
{
    return kPlayerPrefsBindingTable;
}

// The list is built on the first call, so code that runs during static initialisation can already
// register with it.
CallbackArray<bool>& GetPlayerPrefsDeleteAllCallbacks()
{
    static CallbackArray<bool> s_Callbacks;
    return s_Callbacks;
}

// Callbacks get false while the preferences still exist and true once they are deleted. The sync
// comes last, so it also covers whatever the callbacks write.
void DeleteAllPlayerPrefsWithCallbacks()
{
    CallbackArray<bool>& callbacks = GetPlayerPrefsDeleteAllCallbacks();
    callbacks.Invoke(false);
    PlatformDeleteAllPreferences();
    callbacks.Invoke(true);
    PlatformSyncPreferences();
}
