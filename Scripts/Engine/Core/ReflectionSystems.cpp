/*
 * Installs, ticks and replaces the system that refreshes realtime reflection probes. The settings
 * class holds one static wrapper, made by its type initialiser, and the wrapper holds the
 * installed system or null. A tick enters through the wrapper, which calls the system by
 * interface, so built-in and script systems take the same path; the built-in one ends in an
 * internal call. Replacing a system disposes the old one first, and the wrapper itself stays the
 * same object throughout.
 */
#include "Scripts/Engine/Core/ReflectionSystems.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Invocation.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace Experimental
{
namespace Rendering
{
namespace
{
using Tarnix::InternalCallSite;

// The string is the key of the internal call: namespace, class, method and parameter list have to
// match the engine's spelling exactly.
InternalCallSite<bool()> s_BuiltinUpdate("TrelmEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate()");
InternalCallSite<void()> s_DirtyInstance("TrelmEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance()");

// The interface's operation, dispatched on the object's class; what it raises goes on.
Tarnix::Object* CallInterface(Tarnix::Object* target, const char* name)
{
    // Checked before the lookup, so a null target raises a script exception rather than reaching
    // Invoke.
    if (target == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The first letter picks the interface that declares the operation: "Dispose" goes to
    // IDisposable and "TickRealtimeProbes" to IReflectionProbeSystem. Another operation whose name
    // starts with D would be looked up on IDisposable, so this test has to change if one is added.
    const Tarnix::Class* klass = name[0] == 'D' ? Tarnix::IDisposable::StaticClass() : IReflectionProbeSystem::StaticClass();
    // The 0 is the parameter count; both operations take none, which is also why no arguments are
    // passed below.
    const Tarnix::Method* method = klass->FindOwnMethod(name, 0);
    return Tarnix::Invoke(method, target, nullptr, nullptr);
}
} // namespace

// Filled by Cctor. The accessors below run EnsureInitialized before they read it.
ScriptableRuntimeReflectionSystemWrapper* ScriptableRuntimeReflectionSystemSettings::s_Instance;

bool BuiltinRuntimeReflectionSystem::TickRealtimeProbes()
{
    return BuiltinUpdate();
}

bool BuiltinRuntimeReflectionSystem::BuiltinUpdate()
{
    return s_BuiltinUpdate();
}

BuiltinRuntimeReflectionSystem* BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New()
{
    // A null result is taken as a failed allocation and turned into bad_alloc, so callers never
    // receive null.
    auto* system = static_cast<BuiltinRuntimeReflectionSystem*>(StaticClass()->NewObject());
    if (system == nullptr)
        throw std::bad_alloc();
    return system;
}

void ScriptableRuntimeReflectionSystemWrapper::SetImplementation(Tarnix::Object* implementation)
{
    // Stored through the collector, not by plain assignment, so that it learns of the new
    // reference held by this object.
    Tarnix::Collector::StoreReference(&m_Implementation, implementation);
}

void ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(bool& result)
{
    // Cleared before anything else, so the caller reads false when nothing is installed and also
    // when the system's tick raises.
    result = false;
    if (m_Implementation == nullptr)
        return;
    Tarnix::Object* changed = CallInterface(m_Implementation, "TickRealtimeProbes");
    // The interface call answers a boxed bool. A null box counts as no change and is not unboxed.
    result = changed != nullptr && Tarnix::UnboxAs<bool>(changed);
}

// Runs as the type initialiser. The wrapper starts without an implementation, so ticks answer
// false until a system is installed.
void ScriptableRuntimeReflectionSystemSettings::Cctor()
{
    auto* wrapper = static_cast<ScriptableRuntimeReflectionSystemWrapper*>(ScriptableRuntimeReflectionSystemWrapper::StaticClass()->NewObject());
    if (wrapper == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&s_Instance, wrapper);
}

void ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Tarnix::Object* system)
{
    StaticClass()->EnsureInitialized();
    ScriptableRuntimeReflectionSystemWrapper* wrapper = s_Instance;
    // The old system is disposed while it is still installed; if its Dispose raises, the exception
    // leaves here and the old system stays in place. Installing the same system again skips the
    // disposal, as it is about to remain in use. Passing null disposes the old system and then
    // stores null.
    if (wrapper->m_Implementation != nullptr && wrapper->m_Implementation != system)
        CallInterface(wrapper->m_Implementation, "Dispose");
    wrapper->SetImplementation(system);
}

ScriptableRuntimeReflectionSystemWrapper* ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
{
    // Without this a first call could read s_Instance before the type initialiser has made the
    // wrapper.
    StaticClass()->EnsureInitialized();
    return s_Instance;
}

void ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance()
{
    s_DirtyInstance();
}

void RegisterReflectionSystems(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr const char* kNamespace = "TrelmEngine.Experimental.Rendering";
    ClassBuilder<IReflectionProbeSystem>(coreModule, kNamespace, "IReflectionProbeSystem")
        .Interface<IDisposable>()
        .AbstractMethod<bool()>("TickRealtimeProbes");
    // Dispose is registered twice under one name: the public form without parameters serves
    // IDisposable, and the protected one takes a bool. Both are virtual.
    ClassBuilder<BuiltinRuntimeReflectionSystem>(coreModule, kNamespace, "BuiltinRuntimeReflectionSystem")
        .Method("TickRealtimeProbes", &BuiltinRuntimeReflectionSystem::TickRealtimeProbes, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Dispose", &BuiltinRuntimeReflectionSystem::Dispose, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Dispose", &BuiltinRuntimeReflectionSystem::DisposeWith, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("BuiltinUpdate", &BuiltinRuntimeReflectionSystem::BuiltinUpdate, kInternal | MethodAttributes::Static)
        .Method("Internal_BuiltinRuntimeReflectionSystem_New", &BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New, kInternal | MethodAttributes::Static)
        .Interface<IReflectionProbeSystem>()
        .Interface<IDisposable>();
    // The field is typed as the interface in the metadata, although the C++ member is a plain
    // Object pointer.
    ClassBuilder<ScriptableRuntimeReflectionSystemWrapper>(coreModule, kNamespace, "ScriptableRuntimeReflectionSystemWrapper")
        .FieldAs("<implementation>k__BackingField", &ScriptableRuntimeReflectionSystemWrapper::m_Implementation, GetClassType(IReflectionProbeSystem::StaticClass()),
                 FieldAttributes::Private)
        .Method("get_implementation", &ScriptableRuntimeReflectionSystemWrapper::GetImplementation, kInternal)
        .Method("set_implementation", &ScriptableRuntimeReflectionSystemWrapper::SetImplementation, kInternal)
        .Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
                &ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes, kInternal);
    // TypeInitializer ties Cctor to the class, which is what makes EnsureInitialized create the
    // wrapper.
    ClassBuilder<ScriptableRuntimeReflectionSystemSettings>(coreModule, kNamespace, "ScriptableRuntimeReflectionSystemSettings", kStaticClass)
        .StaticField("s_Instance", &ScriptableRuntimeReflectionSystemSettings::s_Instance, kPrivateStatic)
        .TypeInitializer<&ScriptableRuntimeReflectionSystemSettings::Cctor>()
        .Method("set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
                &ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system, kInternal)
        .Method("get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
                &ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance, kInternal)
        .Method("ScriptingDirtyReflectionSystemInstance", &ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance, kInternal);
}
} // namespace Rendering
} // namespace Experimental
} // namespace TrelmEngine
