/*
 * Holds one strong handle to a script-side object and a dirty flag, and moves calls between engine
 * callbacks and script methods. The callbacks install the built-in system and refresh the handle,
 * while GetInstance fetches only when the flag is set. Each script call is preceded by a slot
 * lookup, so a method that is not bound turns the operation into a no-op or a false result. The
 * handle and flag are plain statics without a lock, so these functions have to stay on one thread.
 */
#include "Runtime/Rendering/Probes/ScriptableRuntimeReflectionSystemSettings.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

namespace ScriptableRuntimeReflectionSystemSettingsDetail
{
    // The settings' wrapper, kept alive while held.
    ScriptingGCHandle s_Instance;
    // Starts true so that the first GetInstance fetches even if no reload callback has run yet.
    bool s_Dirty = true;

    // Null while scripts are not running or the slot is not bound.
    ScriptingMethodPtr ScriptMethod(size_t slot)
    {
        // Tested before the class table is touched, so no slot is looked up while there is no
        // script manager.
        if (GetMonoManagerPtr() == nullptr)
            return nullptr;
        ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(slot);
        // A placeholder counts as unbound, which lets callers rely on a single null test before
        // they invoke.
        return method != nullptr && !Scripting::IsPlaceholderMethod(method) ? method : nullptr;
    }

    void Install() { ScriptableRuntimeReflectionSystemSettings::InstallBuiltinSystem(); }
    void Refresh() { ScriptableRuntimeReflectionSystemSettings::RefreshInstance(); }
}


void ScriptableRuntimeReflectionSystemSettings::RegisterCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The IsRegistered tests make a repeated call harmless: a second RegisterCallbacks finds all
    // three entries and adds nothing.
    if (!callbacks.BeforeFirstSceneLoad().IsRegistered(&ScriptableRuntimeReflectionSystemSettingsDetail::Install))
        callbacks.BeforeFirstSceneLoad().Register(&ScriptableRuntimeReflectionSystemSettingsDetail::Install);
    if (!callbacks.BeforeScriptDomainUnload().IsRegistered(&ScriptableRuntimeReflectionSystemSettingsDetail::Install))
        callbacks.BeforeScriptDomainUnload().Register(&ScriptableRuntimeReflectionSystemSettingsDetail::Install);
    if (!callbacks.AfterScriptDomainReload().IsRegistered(&ScriptableRuntimeReflectionSystemSettingsDetail::Refresh))
        callbacks.AfterScriptDomainReload().Register(&ScriptableRuntimeReflectionSystemSettingsDetail::Refresh);
}

void ScriptableRuntimeReflectionSystemSettings::UnregisterCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // These must name the same functions that RegisterCallbacks passed, since the function address
    // identifies the entry.
    callbacks.BeforeFirstSceneLoad().Unregister(&ScriptableRuntimeReflectionSystemSettingsDetail::Install);
    callbacks.BeforeScriptDomainUnload().Unregister(&ScriptableRuntimeReflectionSystemSettingsDetail::Install);
    callbacks.AfterScriptDomainReload().Unregister(&ScriptableRuntimeReflectionSystemSettingsDetail::Refresh);
    ResetInstance();
}

void ScriptableRuntimeReflectionSystemSettings::InstallBuiltinSystem()
{
    ScriptingMethodPtr create = ScriptableRuntimeReflectionSystemSettingsDetail::ScriptMethod(CoreScriptingClassSlot::kBuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New);
    ScriptingMethodPtr install = ScriptableRuntimeReflectionSystemSettingsDetail::ScriptMethod(CoreScriptingClassSlot::kScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system);
    // Both methods are checked before either runs, so no system is created when there is no setter
    // to receive it.
    if (create == nullptr || install == nullptr)
        return;
    // Both invocations log their exceptions.
    ScriptingObjectPtr system = Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(nullptr);
    Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(system, nullptr);
}

void ScriptableRuntimeReflectionSystemSettings::RefreshInstance()
{
    // Cleared before the fetch, so a dirty mark made by script code during the fetch survives. A
    // failed fetch is not retried by each GetInstance either; it waits for the next mark, reset or
    // reload.
    ScriptableRuntimeReflectionSystemSettingsDetail::s_Dirty = false;
    // The old wrapper goes first, so the early return below leaves no instance rather than a stale
    // one.
    ScriptableRuntimeReflectionSystemSettingsDetail::s_Instance.ReleaseAndClear();
    ScriptingMethodPtr fetch = ScriptableRuntimeReflectionSystemSettingsDetail::ScriptMethod(CoreScriptingClassSlot::kScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance);
    if (fetch == nullptr)
        return;
    // Logged; an exception answers null, which leaves no instance.
    ScriptingObjectPtr instance = Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(nullptr);
    if (instance != nullptr)
        ScriptableRuntimeReflectionSystemSettingsDetail::s_Instance.AcquireStrong(instance);
}

ScriptingObjectPtr ScriptableRuntimeReflectionSystemSettings::GetInstance()
{
    // After start-up the first call fetches and clears the flag; a second call returns the kept
    // target without running script code.
    if (ScriptableRuntimeReflectionSystemSettingsDetail::s_Dirty)
        RefreshInstance();
    return ScriptableRuntimeReflectionSystemSettingsDetail::s_Instance.GetTarget();
}

// Works on the wrapper the caller passes and never looks at the dirty flag, so a caller that wants
// the current system gets it from GetInstance first.
bool ScriptableRuntimeReflectionSystemSettings::TickRealtimeProbes(ScriptingObjectPtr instance)
{
    if (instance == nullptr)
        return false;
    ScriptingMethodPtr tick = ScriptableRuntimeReflectionSystemSettingsDetail::ScriptMethod(CoreScriptingClassSlot::kScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes);
    if (tick == nullptr)
        return false;
    // Logged; the flag is what the method left in it, exception or not.
    bool changed = false;
    Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(instance, &changed, nullptr);
    return changed;
}

void ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance()
{
    // Only the flag changes: no script code runs here, and the old wrapper stays held until the
    // next refresh or reset.
    ScriptableRuntimeReflectionSystemSettingsDetail::s_Dirty = true;
}

bool ScriptableRuntimeReflectionSystemSettings::IsInstanceDirty()
{
    return ScriptableRuntimeReflectionSystemSettingsDetail::s_Dirty;
}

void ScriptableRuntimeReflectionSystemSettings::ResetInstance()
{
    ScriptableRuntimeReflectionSystemSettingsDetail::s_Instance.ReleaseAndClear();
    // Without this, GetInstance would skip the fetch and keep answering from the emptied handle.
    ScriptableRuntimeReflectionSystemSettingsDetail::s_Dirty = true;
}
