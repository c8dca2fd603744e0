/*
 * Answers the static calls of the script's Application class by forwarding each one to the
 * engine's global settings, managers or platform functions. As the methods are static, no script
 * object is resolved and none of the functions takes a self argument. Strings leave through
 * NewString and enter through StringArgument. Where the player settings or the input manager can
 * be absent, the call falls back to an empty string or does nothing.
 */
#include "Player/Export/Application/ApplicationExport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlatformIdentity.h"
#include "Player/Player.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

using Marshalling::ScriptingBool;

namespace
{
    // Passes the length along with the text, so the script string's size comes from the native
    // string and not from a search for its terminator.
    ScriptingStringPtr NewString(const core::string& text)
    {
        return Scripting::NewStringWithLength(text.c_str(), text.size());
    }

    // Without an input manager there is no player loop to end.
    void Bind_Application_Quit(int32_t exitCode)
    {
        // The exit code is dropped when there is no manager, and the script's call returns
        // normally.
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication(exitCode);
    }

    ScriptingBool Bind_Application_get_isPlaying() { return Object::IsWorldPlaying(); }
    int32_t Bind_Application_get_platform() { return GetRuntimePlatform(); }
    void Bind_Application_set_runInBackground(ScriptingBool run) { SetRunInBackground(Marshalling::BoolArgument(run)); }
    ScriptingStringPtr Bind_Application_get_dataPath() { return NewString(GetDataFolder()); }
    ScriptingStringPtr Bind_Application_get_persistentDataPath() { return NewString(GetPersistentDataPath()); }
    ScriptingStringPtr Bind_Application_get_trelmVersion() { return Scripting::NewString(SerializedFile::kEngineVersion); }

    // The version text the build gave the application.
    ScriptingStringPtr Bind_Application_get_version()
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // Without settings the script gets an empty string, not null. The conditional yields a
        // temporary copy, which lives until NewString has returned.
        return NewString(settings != nullptr ? settings->bundleVersion : core::string());
    }

    ScriptingStringPtr Bind_Application_get_cloudProjectId()
    {
        // The settings are looked up on each call and not cached, so a call made before they exist
        // does not affect later ones.
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return NewString(settings != nullptr ? settings->GetCloudProjectId() : core::string());
    }

    // A null url is the empty address; the platform decides what opening means.
    void Bind_Application_OpenURL(ScriptingStringPtr url)
    {
        // The address object must stay in scope until the platform call returns, because text is a
        // reference obtained from it and PlatformText is given only a pointer and a length.
        Marshalling::StringArgument address(url);
        const core::string& text = address.ToCoreString();
        PlatformOpenURL(PlatformText{ text.c_str(), text.size() });
    }

    void Bind_Application_set_targetFrameRate(int32_t framesPerSecond) { SetTargetFrameRate(framesPerSecond); }

    // Each text names the script method with its parameter types, and the function beside it must
    // take the same parameters in the same order; a mismatch would not be a compile error.
    const InternalCallBinding kApplicationBindings[] = {
        {"TrelmEngine.Application::Quit(System.Int32)", BindingFunction(&Bind_Application_Quit)},
        {"TrelmEngine.Application::get_isPlaying()", BindingFunction(&Bind_Application_get_isPlaying)},
        {"TrelmEngine.Application::get_platform()", BindingFunction(&Bind_Application_get_platform)},
        {"TrelmEngine.Application::set_runInBackground(System.Boolean)", BindingFunction(&Bind_Application_set_runInBackground)},
        {"TrelmEngine.Application::get_dataPath()", BindingFunction(&Bind_Application_get_dataPath)},
        {"TrelmEngine.Application::get_persistentDataPath()", BindingFunction(&Bind_Application_get_persistentDataPath)},
        {"TrelmEngine.Application::get_trelmVersion()", BindingFunction(&Bind_Application_get_trelmVersion)},
        {"TrelmEngine.Application::get_version()", BindingFunction(&Bind_Application_get_version)},
        {"TrelmEngine.Application::get_cloudProjectId()", BindingFunction(&Bind_Application_get_cloudProjectId)},
        {"TrelmEngine.Application::OpenURL(System.String)", BindingFunction(&Bind_Application_OpenURL)},
        {"TrelmEngine.Application::set_targetFrameRate(System.Int32)", BindingFunction(&Bind_Application_set_targetFrameRate)},
    };

    const InternalCallBindingTable kApplicationBindingTable = {"Runtime/Export/Application/ApplicationExport", kApplicationBindings,
                                                               sizeof(kApplicationBindings) / sizeof(kApplicationBindings[0])};
}

// The table has internal linkage, so other files reach it through this function.
const InternalCallBindingTable& GetApplicationBindings()
{
    return kApplicationBindingTable;
}
