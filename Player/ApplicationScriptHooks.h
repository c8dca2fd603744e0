#pragma once
// What the player's life cycle asks of the script methods of "TrelmEngine.Application". The
// script side's own (GetApplicationScriptMethods) are in place from the start: they go to the
// script side once it is ready; without it, or where the script API has only a placeholder of
// the method, a quit is never vetoed and the others do nothing. Hosts and tests may put others
// in place; a null member is not called (a quit then goes on). Main thread.

struct ApplicationScriptHooks
{
    bool (*wantsToQuit)() = nullptr;            // "Internal_ApplicationWantsToQuit"
    void (*quit)() = nullptr;                   // "Internal_ApplicationQuit"
    void (*focusChanged)(bool focus) = nullptr; // "InvokeFocusChanged"
    void (*lowMemory)() = nullptr;              // "CallLowMemory"
};

void SetApplicationScriptHooks(const ApplicationScriptHooks& hooks);
const ApplicationScriptHooks& GetApplicationScriptHooks();
// The script side's methods.
const ApplicationScriptHooks& GetApplicationScriptMethods();
