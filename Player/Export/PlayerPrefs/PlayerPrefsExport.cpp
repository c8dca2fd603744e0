/*
 * Connects the script preferences class to the platform's preference store. Keys arrive as managed
 * strings, are checked by IsStorableKey and cross to the platform calls as pointer-and-size views
 * of converted text. A refused key never reaches the store: writes and HasKey report false, the
 * getters give the default, and DeleteKey does nothing. Deleting everything goes through
 * DeleteAllPlayerPrefsWithCallbacks, which is also open to native callers.
 */
#include "Player/Export/PlayerPrefs/PlayerPrefsExport.h"

#include "Runtime/Core/Callbacks/PreferencesCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

using Marshalling::ScriptingBool;

namespace
{
    // A null key is the empty key, a null text the empty text.
    PlatformText Text(Marshalling::StringArgument& argument)
    {
        const core::string& text = argument.ToCoreString();
        // The result holds a pointer and a size, not a copy of the characters, so the argument has
        // to outlive its use; the callers keep it in a local across the platform call.
        return PlatformText{ text.c_str(), text.size() };
    }

    // Keys are UTF-16 in script code and UTF-8 in the store, where an unpaired surrogate would
    // cross as U+FFFD and keys that differ in it would name one value: such a key is refused by
    // the writes (the script API raises its write exception) and never found by the reads.
    bool IsStorableKey(ScriptingStringPtr key)
    {
        if (key == nullptr)
            return true;
        const char16_t* units = Scripting::GetStringChars(key);
        const int length = Scripting::GetStringLength(key);
        for (int i = 0; i < length; ++i)
        {
            // Walks UTF-16 units, not characters. The units D83D DE00 form a pair and pass, while
            // D83D 0041, or DE00 without a high unit before it, is refused.
            const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF, low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
            // The length test comes before the look ahead, so a high surrogate in the last
            // position counts as unpaired. A complete pair advances the index once more, which
            // keeps its low half from being judged on its own.
            if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                ++i;
            else if (high || low)
                return false;
        }
        return true;
    }

    ScriptingBool Bind_PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
    {
        Marshalling::StringArgument name(key);
        // False covers both a refused key and a platform call that reports failure; script code
        // sees no difference between them here.
        return IsStorableKey(key) && PlatformSetPreferenceInt(Text(name), value);
    }

    ScriptingBool Bind_PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
    {
        Marshalling::StringArgument name(key);
        return IsStorableKey(key) && PlatformSetPreferenceFloat(Text(name), value);
    }

    ScriptingBool Bind_PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
    {
        Marshalling::StringArgument name(key);
        Marshalling::StringArgument text(value);
        // Only the key is checked for unpaired surrogates; the value goes to the store as
        // converted.
        return IsStorableKey(key) && PlatformSetPreferenceString(Text(name), Text(text));
    }

    int32_t Bind_PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
    {
        Marshalling::StringArgument name(key);
        return IsStorableKey(key) ? PlatformGetPreferenceInt(Text(name), defaultValue) : defaultValue;
    }

    float Bind_PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
    {
        Marshalling::StringArgument name(key);
        return IsStorableKey(key) ? PlatformGetPreferenceFloat(Text(name), defaultValue) : defaultValue;
    }

    void ReceiveText(void* context, PlatformText text)
    {
        // Copies the text into the string passed as context, so GetString no longer depends on the
        // platform's buffer once the call returns. The explicit size keeps any zero characters
        // inside the text.
        static_cast<core::string*>(context)->assign(text.data, text.size);
    }

    ScriptingStringPtr Bind_PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
    {
        Marshalling::StringArgument name(key);
        core::string stored(kMemString);
        // A stored empty text still counts as found, because the platform call's result decides
        // and not the length of the text.
        if (IsStorableKey(key) && PlatformGetPreferenceString(Text(name), &ReceiveText, &stored))
            return Marshalling::StringResult(stored);
        // The default is converted only when nothing was found, and the result is built from that
        // converted text instead of handing back the caller's string object.
        Marshalling::StringArgument fallback(defaultValue);
        return Marshalling::StringResult(fallback.ToCoreString());
    }

    ScriptingBool Bind_PlayerPrefs_HasKey(ScriptingStringPtr key)
    {
        Marshalling::StringArgument name(key);
        return IsStorableKey(key) && PlatformHasPreference(Text(name));
    }

    void Bind_PlayerPrefs_DeleteKey(ScriptingStringPtr key)
    {
        Marshalling::StringArgument name(key);
        if (IsStorableKey(key))
            PlatformDeletePreference(Text(name));
    }

    void Bind_PlayerPrefs_DeleteAll()
    {
        DeleteAllPlayerPrefsWithCallbacks();
    }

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

    const InternalCallBindingTable kPlayerPrefsBindingTable = {
        "Runtime/Export/PlayerPrefs/PlayerPrefsExport", kPlayerPrefsBindings, sizeof(kPlayerPrefsBindings) / sizeof(kPlayerPrefsBindings[0])};
}

const InternalCallBindingTable& GetPlayerPrefsBindings()
{
    return kPlayerPrefsBindingTable;
}

void DeleteAllPlayerPrefsWithCallbacks()
{
    // The order matters: preferences written by callbacks during the first round are deleted with
    // the rest, while those written during the second survive the deletion and come before the
    // sync.
    CallbackArray<bool>& callbacks = GetPreferencesDeleteAllCallbacks();
    callbacks.Invoke(false);
    PlatformDeleteAllPreferences();
    callbacks.Invoke(true);
    PlatformSyncPreferences();
}
