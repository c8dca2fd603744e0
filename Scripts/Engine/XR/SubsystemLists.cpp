/*
 * Keeps the script-side lists of subsystem descriptors and instances, and sets or zeroes the
 * native pointer in the integrated ones as they come and go. Each entry method first makes sure
 * its class is initialised, because the type initialisers create the lists and the static pointers
 * are null before that. Objects are then checked and cast by AsEntry, updated, and added or
 * removed. Adding a standalone descriptor also passes its id on to SubsystemManager.
 */
#include "Scripts/Engine/XR/SubsystemLists.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/XR/IntegratedSubsystem.h"
#include "Scripts/Engine/XR/SubsystemManager.h"

namespace TrelmEngine::Experimental
{
namespace
{
// Turns a list entry or an argument into the type needed. Null is rejected first with its own
// exception, so StrictCast sees only real objects.
template<class T>
T* AsEntry(Tarnix::Object* entry)
{
    if (entry == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return StrictCast<T>(entry);
}
} // namespace

Tarnix::List<IntegratedSubsystemDescriptor*>* Internal_SubsystemDescriptors::s_IntegratedDescriptors = nullptr;
Tarnix::List<StandaloneSubsystemDescriptor*>* Internal_SubsystemDescriptors::s_StandaloneDescriptors = nullptr;
Tarnix::List<Tarnix::Object*>* Internal_SubsystemInstances::s_IntegratedInstances = nullptr;
Tarnix::List<Tarnix::Object*>* Internal_SubsystemInstances::s_StandaloneInstances = nullptr;

void Internal_SubsystemDescriptors::Cctor()
{
    // The lists are collected objects held by static fields, so they are written through
    // Collector::Store and not by plain assignment.
    Tarnix::Collector::Store(&s_IntegratedDescriptors, Tarnix::List<IntegratedSubsystemDescriptor*>::New());
    Tarnix::Collector::Store(&s_StandaloneDescriptors, Tarnix::List<StandaloneSubsystemDescriptor*>::New());
}

bool Internal_SubsystemDescriptors::Internal_AddDescriptor(StandaloneSubsystemDescriptor* descriptor)
{
    StaticClass()->EnsureInitialized();
    // Reading the id up front also validates the argument: a null descriptor raises here, before
    // the list is searched or changed.
    Tarnix::String* id = AsEntry<StandaloneSubsystemDescriptor>(descriptor)->id;
    // Compares by object identity, not by id, so two separate descriptors with the same id are
    // both listed and both reported.
    for (StandaloneSubsystemDescriptor* listed : *s_StandaloneDescriptors)
        if (listed == descriptor)
            return false;
    s_StandaloneDescriptors->Add(descriptor);
    // The manager's type initialiser sets up the native class map, so it has to run before the
    // analytics call. The descriptor is already listed by then.
    SubsystemManager::StaticClass()->EnsureInitialized();
    SubsystemManager::ReportSingleSubsystemAnalytics(id);
    return true;
}

void Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(void* ptr, Tarnix::Object* descriptor)
{
    StaticClass()->EnsureInitialized();
    // The cast comes before any change, so a wrong object leaves the list as it was. There is no
    // duplicate check: an object passed twice is listed twice.
    IntegratedSubsystemDescriptor* integrated = AsEntry<IntegratedSubsystemDescriptor>(descriptor);
    integrated->SetPtr(ptr);
    s_IntegratedDescriptors->Add(integrated);
}

void Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors()
{
    StaticClass()->EnsureInitialized();
    // The pointers are zeroed while the list still reaches the descriptors; script code may hold
    // these objects after the list lets go of them.
    for (IntegratedSubsystemDescriptor* descriptor : *s_IntegratedDescriptors)
        AsEntry<IntegratedSubsystemDescriptor>(descriptor)->SetPtr(nullptr);
    s_IntegratedDescriptors->Clear();
}

void Internal_SubsystemInstances::Cctor()
{
    Tarnix::Collector::Store(&s_IntegratedInstances, Tarnix::List<Tarnix::Object*>::New());
    Tarnix::Collector::Store(&s_StandaloneInstances, Tarnix::List<Tarnix::Object*>::New());
}

void Internal_SubsystemInstances::Internal_InitializeManagedInstance(void* ptr, Tarnix::Object* subsystem)
{
    StaticClass()->EnsureInitialized();
    IntegratedSubsystem* integrated = AsEntry<IntegratedSubsystem>(subsystem);
    // The pointer must be in place before SetHandle, which works on the native subsystem behind
    // it. Listing comes last, so an instance whose SetHandle raises never enters the list.
    integrated->m_Ptr = ptr;
    integrated->SetHandle(integrated);
    s_IntegratedInstances->Add(integrated);
}

void Internal_SubsystemInstances::Internal_ClearManagedInstances()
{
    StaticClass()->EnsureInitialized();
    for (Tarnix::Object* instance : *s_IntegratedInstances)
        AsEntry<IntegratedSubsystem>(instance)->m_Ptr = nullptr;
    s_IntegratedInstances->Clear();
    // Standalone instances are only dropped from their list; no pointer is touched in them.
    s_StandaloneInstances->Clear();
}

void Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(void* ptr)
{
    StaticClass()->EnsureInitialized();
    // Going backwards keeps the remaining indexes valid, as RemoveAt shifts only entries already
    // visited. With pointers p, q, p the walk removes index 2, keeps index 1 and removes index 0,
    // which leaves q. It doesn't stop at the first match, and an unknown pointer changes nothing.
    for (int32_t i = s_IntegratedInstances->Count() - 1; i >= 0; --i)
    {
        IntegratedSubsystem* instance = AsEntry<IntegratedSubsystem>((*s_IntegratedInstances)[i]);
        if (instance->m_Ptr == ptr)
        {
            instance->m_Ptr = nullptr;
            s_IntegratedInstances->RemoveAt(i);
        }
    }
}

void RegisterSubsystemLists(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = "TrelmEngine.Experimental";
    // Abstract together with sealed is how the runtime's metadata expresses a static class;
    // NotPublic keeps it internal to its assembly.
    const uint32_t internalStatic = TypeAttributes::NotPublic | TypeAttributes::Abstract | TypeAttributes::Sealed;
    const uint16_t internalStaticField = FieldAttributes::Public | FieldAttributes::Static;
    using Descriptors = Internal_SubsystemDescriptors;
    ClassBuilder<Descriptors>(module, ns, "Internal_SubsystemDescriptors", internalStatic)
        .StaticField("integratedDescriptors", &Descriptors::s_IntegratedDescriptors, internalStaticField)
        .StaticField("standaloneDescriptors", &Descriptors::s_StandaloneDescriptors, internalStaticField)
        .Method("Internal_AddDescriptor", &Descriptors::Internal_AddDescriptor, kInternal)
        .Method("Internal_InitializeManagedDescriptor", &Descriptors::Internal_InitializeManagedDescriptor, kInternal)
        .Method("Internal_ClearManagedDescriptors", &Descriptors::Internal_ClearManagedDescriptors, kInternal)
        .TypeInitializer<&Descriptors::Cctor>();
    using Instances = Internal_SubsystemInstances;
    ClassBuilder<Instances>(module, ns, "Internal_SubsystemInstances", internalStatic)
        .StaticField("integratedInstances", &Instances::s_IntegratedInstances, internalStaticField)
        .StaticField("standaloneInstances", &Instances::s_StandaloneInstances, internalStaticField)
        .Method("Internal_InitializeManagedInstance", &Instances::Internal_InitializeManagedInstance, kInternal)
        .Method("Internal_ClearManagedInstances", &Instances::Internal_ClearManagedInstances, kInternal)
        .Method("Internal_RemoveInstanceByPtr", &Instances::Internal_RemoveInstanceByPtr, kInternal)
        .TypeInitializer<&Instances::Cctor>();
}
} // namespace TrelmEngine::Experimental
