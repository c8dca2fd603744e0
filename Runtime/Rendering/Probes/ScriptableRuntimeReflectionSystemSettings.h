#pragma once
// The native side of the script-replaceable system that refreshes realtime reflection probes
// each frame: it installs the built-in system through the script layer, keeps the script
// settings' wrapper (fetched again once scripts mark it dirty) and ticks it. Without scripts
// there is no instance and a tick reports false. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace ScriptableRuntimeReflectionSystemSettings
{
    // At reflection-probe start-up: install before the first scene load (and before a script
    // domain unload), refresh after a reload.
    void RegisterCallbacks();
    void UnregisterCallbacks();
    // "Internal_BuiltinRuntimeReflectionSystem_New" handed to the settings' system setter;
    // exceptions are logged.
    void InstallBuiltinSystem();
    // The wrapper fetched again (null without scripts or after an exception); clears the flag.
    void RefreshInstance();
    // Refreshes first when dirty.
    ScriptingObjectPtr GetInstance();
    // False for no instance; else the wrapper's tick result (false after an exception).
    bool TickRealtimeProbes(ScriptingObjectPtr instance);
    // The internal call "ScriptingDirtyReflectionSystemInstance".
    void ScriptingDirtyReflectionSystemInstance();
    bool IsInstanceDirty();
    // Drops the kept wrapper; the next GetInstance fetches it again (clean-up, tests).
    void ResetInstance();
}
