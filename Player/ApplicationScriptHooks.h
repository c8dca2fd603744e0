#pragma once
// The script methods of "TrelmEngine.Application" that the player's life cycle calls. By
// default they go to the script side once it is ready; without it, or where the script API has
// only a placeholder of the method, a quit is never vetoed and the others do nothing. Hosts and
// tests may replace them. Main thread.

struct ApplicationScriptCalls
{
    bool (*wantsToQuit)();            // "Internal_ApplicationWantsToQuit"
    void (*quit)();                   // "Internal_ApplicationQuit"
    void (*focusChanged)(bool focus); // "InvokeFocusChanged"
    void (*lowMemory)();              // "CallLowMemory"
};

const ApplicationScriptCalls& GetApplicationScriptCalls();
// Null: the default calls again.
void SetApplicationScriptCalls(const ApplicationScriptCalls* calls);
