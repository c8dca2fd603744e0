#pragma once
// TrelmEngine.Experimental.Internal_SubsystemDescriptors and Internal_SubsystemInstances: the
// script-side lists of XR subsystem descriptors and instances. The native subsystem manager
// fills and clears them by name during start-up, reloads and subsystem creation; script code
// adds standalone descriptors. An object whose native part went keeps a zero pointer. The lists
// take no lock: every caller is on the main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
template<class T> class List;
}

namespace TrelmEngine::Experimental
{
class IntegratedSubsystemDescriptor;
class StandaloneSubsystemDescriptor;

class Internal_SubsystemDescriptors : public Tarnix::Object
{
    TARNIX_CLASS(Internal_SubsystemDescriptors, Tarnix::Object)
public:
    static void Cctor();

    // False when this very object is listed already; else listed and reported to analytics once.
    static bool Internal_AddDescriptor(StandaloneSubsystemDescriptor* descriptor);
    // The descriptor's pointer set, then listed; anything but a descriptor raises InvalidCastException.
    static void Internal_InitializeManagedDescriptor(void* ptr, Tarnix::Object* descriptor);
    // Every integrated descriptor's pointer zeroed, in order, then the list emptied; the
    // standalone ones stay.
    static void Internal_ClearManagedDescriptors();

    static Tarnix::List<IntegratedSubsystemDescriptor*>* s_IntegratedDescriptors;
    static Tarnix::List<StandaloneSubsystemDescriptor*>* s_StandaloneDescriptors;
};

class Internal_SubsystemInstances : public Tarnix::Object
{
    TARNIX_CLASS(Internal_SubsystemInstances, Tarnix::Object)
public:
    static void Cctor();

    // m_Ptr set, SetHandle called with the subsystem itself, then listed.
    static void Internal_InitializeManagedInstance(void* ptr, Tarnix::Object* subsystem);
    // Every integrated instance's m_Ptr zeroed, then both lists emptied.
    static void Internal_ClearManagedInstances();
    // Walks from the last index to the first: every instance holding the pointer is zeroed and
    // removed.
    static void Internal_RemoveInstanceByPtr(void* ptr);

    // Entries that are no IntegratedSubsystem make the calls above raise InvalidCastException.
    static Tarnix::List<Tarnix::Object*>* s_IntegratedInstances;
    static Tarnix::List<Tarnix::Object*>* s_StandaloneInstances;
};

void RegisterSubsystemLists(Tarnix::Image* module);
} // namespace TrelmEngine::Experimental
