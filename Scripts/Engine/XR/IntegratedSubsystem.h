#pragma once
// The script side of the native XR subsystems (TrelmEngine.Experimental): the subsystem and
// descriptor bases that hold native pointers, and their generic forms over the matching kind.
// Native code fills the pointers through the instance and descriptor lists (SubsystemLists.h);
// a pointer is zero while no native part stands behind the object. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Class;
class Image;
class String;
}

namespace TrelmEngine::Experimental
{
// The descriptor-pointer interface: one writable pointer property ("ptr").
struct ISubsystemDescriptorImpl
{
    TARNIX_INTERFACE(ISubsystemDescriptorImpl)
};

class IntegratedSubsystemDescriptor : public Tarnix::Object
{
    TARNIX_CLASS(IntegratedSubsystemDescriptor, Tarnix::Object)
public:
    void* GetPtr() const { return m_Ptr; }
    void SetPtr(void* value) { m_Ptr = value; }

    void* m_Ptr;
};

class IntegratedSubsystem : public Tarnix::Object
{
    TARNIX_CLASS(IntegratedSubsystem, Tarnix::Object)
public:
    // Gives the native subsystem behind m_Ptr its managed object; a zero pointer raises
    // ArgumentNullException.
    void SetHandle(IntegratedSubsystem* subsystem);

    void* m_Ptr;
    IntegratedSubsystemDescriptor* m_subsystemDescriptor;
};

// A subsystem kind and its descriptor kind, registered with the plain bases as their parents,
// take their generic parents here: the kind IntegratedSubsystem<descriptor>, the descriptor
// IntegratedSubsystemDescriptor<kind> (each generic parent names the other class, so neither
// can be made with it).
void LinkSubsystemKind(Tarnix::Class* subsystem, Tarnix::Class* descriptor);

// A descriptor registered from script code, by its id.
class StandaloneSubsystemDescriptor : public Tarnix::Object
{
    TARNIX_CLASS(StandaloneSubsystemDescriptor, Tarnix::Object)
public:
    Tarnix::String* id;
};

void RegisterIntegratedSubsystems(Tarnix::Image* module);
} // namespace TrelmEngine::Experimental
