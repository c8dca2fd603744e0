#pragma once
// TrelmEngine.Experimental.Rendering's runtime reflection systems: the hook through which the
// engine refreshes realtime reflection probes each frame. The engine creates the built-in
// system, installs it in the settings' wrapper and ticks the wrapper once a frame; the built-in
// system's tick is the engine's own probe update. A script may install a system of its own.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Experimental
{
namespace Rendering
{
// Disposable; one operation, TickRealtimeProbes() -> true when a probe changed.
struct IReflectionProbeSystem
{
    TARNIX_INTERFACE(IReflectionProbeSystem)
};

class BuiltinRuntimeReflectionSystem : public Tarnix::Object
{
    TARNIX_CLASS(BuiltinRuntimeReflectionSystem, Tarnix::Object)
public:
    bool TickRealtimeProbes();
    void Dispose() {}
    void DisposeWith(bool) {}
    // The internal call: the engine's probe update of this frame.
    static bool BuiltinUpdate();
    static BuiltinRuntimeReflectionSystem* Internal_BuiltinRuntimeReflectionSystem_New();
};

class ScriptableRuntimeReflectionSystemWrapper : public Tarnix::Object
{
    TARNIX_CLASS(ScriptableRuntimeReflectionSystemWrapper, Tarnix::Object)
public:
    Tarnix::Object* GetImplementation() { return m_Implementation; }
    void SetImplementation(Tarnix::Object* implementation);
    // False without an implementation, else its tick.
    void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(bool& result);

    Tarnix::Object* m_Implementation;
};

class ScriptableRuntimeReflectionSystemSettings : public Tarnix::Object
{
    TARNIX_CLASS(ScriptableRuntimeReflectionSystemSettings, Tarnix::Object)
public:
    static void Cctor();
    // Disposes the installed system first when it is another one; null uninstalls.
    static void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Tarnix::Object* system);
    static ScriptableRuntimeReflectionSystemWrapper* get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    // The internal call: the engine fetches the wrapper again on its next tick.
    static void ScriptingDirtyReflectionSystemInstance();

    static ScriptableRuntimeReflectionSystemWrapper* s_Instance;
};

void RegisterReflectionSystems(Tarnix::Image* coreModule);
} // namespace Rendering
} // namespace Experimental
} // namespace TrelmEngine
