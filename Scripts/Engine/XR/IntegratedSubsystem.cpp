/*
 * Registers the subsystem and descriptor base classes, creates their one-parameter generic
 * definitions, and later splices instances of those generics in as the parents of concrete kinds.
 * Registration has to run before any linking, because it fills the two static definitions that the
 * linking step reads. At run time the one native call made from here is SetHandle.
 */
#include "Scripts/Engine/XR/IntegratedSubsystem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Experimental
{
namespace
{
// The string spells the script-side name and parameter type of the internal call. The C++
// signature has one parameter more, since the receiver is passed first.
Tarnix::InternalCallSite<void(IntegratedSubsystem*, IntegratedSubsystem*)> s_SetHandle(
    "TrelmEngine.Experimental.IntegratedSubsystem::SetHandle(TrelmEngine.Experimental.IntegratedSubsystem)");

// Both stay null until RegisterIntegratedSubsystems sets them.
Tarnix::Class* s_SubsystemDefinition = nullptr;
Tarnix::Class* s_DescriptorDefinition = nullptr;

// The C++ bodies of the generic instances: no instance of them is ever made (the kinds are).
class SubsystemOfKind : public IntegratedSubsystem
{
public:
    using TarnixSelf = SubsystemOfKind;
    using TarnixBase = IntegratedSubsystem;
};

class DescriptorOfKind : public IntegratedSubsystemDescriptor
{
public:
    using TarnixSelf = DescriptorOfKind;
    using TarnixBase = IntegratedSubsystemDescriptor;
};

// Looks for the instance before building it, so a second request with the same definition and
// argument gets the same class, not a duplicate. The argument's address with a count of 1 serves
// as a one-element argument list.
template<class Body>
Tarnix::Class* InstanceOver(Tarnix::Class* definition, Tarnix::Class* argument)
{
    if (Tarnix::Class* existing = Tarnix::ClassFactory::FindGenericInstance(definition, &argument, 1))
        return existing;
    return Tarnix::ClassBuilder<Body>(definition, {argument}).Get();
}
} // namespace

void IntegratedSubsystem::SetHandle(IntegratedSubsystem* subsystem)
{
    s_SetHandle(this, subsystem);
}

// Both classes must already exist, since each becomes the type argument of the other's parent. For
// a kind K with descriptor D, K gets IntegratedSubsystem<D> and D gets
// IntegratedSubsystemDescriptor<K>.
void LinkSubsystemKind(Tarnix::Class* subsystem, Tarnix::Class* descriptor)
{
    Tarnix::ClassFactory::InsertParent(subsystem, InstanceOver<SubsystemOfKind>(s_SubsystemDefinition, descriptor));
    Tarnix::ClassFactory::InsertParent(descriptor, InstanceOver<DescriptorOfKind>(s_DescriptorDefinition, subsystem));
}

void RegisterIntegratedSubsystems(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = "TrelmEngine.Experimental";
    const uint32_t abstractClass = TypeAttributes::Public | TypeAttributes::Abstract;
    ClassBuilder<ISubsystemDescriptorImpl>(module, ns, "ISubsystemDescriptorImpl")
        .AbstractMethod<void*()>("get_ptr", kAccessor)
        .AbstractMethod<void(void*)>("set_ptr", kAccessor);
    // The C++ member is a void*, so FieldAs states the script type, IntPtr, explicitly.
    ClassBuilder<IntegratedSubsystemDescriptor>(module, ns, "IntegratedSubsystemDescriptor", abstractClass)
        .FieldAs("m_Ptr", &IntegratedSubsystemDescriptor::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method("get_ptr", &IntegratedSubsystemDescriptor::GetPtr, kAccessor)
        .Method("set_ptr", &IntegratedSubsystemDescriptor::SetPtr, kAccessor)
        .Interface<ISubsystemDescriptorImpl>();
    ClassBuilder<IntegratedSubsystem>(module, ns, "IntegratedSubsystem", abstractClass)
        .FieldAs("m_Ptr", &IntegratedSubsystem::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("m_subsystemDescriptor", &IntegratedSubsystem::m_subsystemDescriptor, FieldAttributes::Private)
        .Method("SetHandle", &IntegratedSubsystem::SetHandle, kInternal);
    // The `1 suffix is the runtime's naming convention for one type parameter and agrees with the
    // count passed after it.
    s_SubsystemDefinition = ClassFactory::CreateGenericDefinition(module, ns, "IntegratedSubsystem`1", 1, abstractClass);
    s_DescriptorDefinition = ClassFactory::CreateGenericDefinition(module, ns, "IntegratedSubsystemDescriptor`1", 1, abstractClass);
    ClassBuilder<StandaloneSubsystemDescriptor>(module, ns, "StandaloneSubsystemDescriptor", TypeAttributes::Public)
        .Field("id", &StandaloneSubsystemDescriptor::id);
}
} // namespace TrelmEngine::Experimental
