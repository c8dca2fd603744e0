/*
 * Connects a script culling group to its native counterpart in both directions. Dispose and
 * Finalize call into the engine, with m_Ptr as the shared sign of whether a native group is still
 * held. SendEvents goes the other way, taking raw event records from the engine and invoking the
 * script callback once for each.
 */
#include "Scripts/Engine/Core/CullingGroup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <atomic>
#include <cstring>

namespace TrelmEngine
{
namespace CullingGroupCalls
{
Tarnix::InternalCallSite<void(CullingGroup*)> s_DisposeInternal("TrelmEngine.CullingGroup::DisposeInternal()");
Tarnix::InternalCallSite<void(CullingGroup*)> s_FinalizerFailure("TrelmEngine.CullingGroup::FinalizerFailure()");
} // namespace CullingGroupCalls

// The pointer is cleared only after the engine call returns. If that call raises, m_Ptr keeps its
// value and the finaliser still sees an unreleased group.
void CullingGroup::Dispose()
{
    CullingGroupCalls::s_DisposeInternal(this);
    m_Ptr = nullptr;
}

// After a successful Dispose the pointer is null and this does nothing.
void CullingGroup::Finalize()
{
    if (m_Ptr != nullptr)
        CullingGroupCalls::s_FinalizerFailure(this);
}

void CullingGroup::SendEvents(CullingGroup* group, void* events, int32_t count)
{
    if (group == nullptr)
        Tarnix::Raise(nullptr);
    // No callback at the start is normal and drops the events quietly, as does a zero or negative
    // count. The events address is not read in either case.
    if (group->m_OnStateChanged == nullptr || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // A fresh copy on each turn, so a callback handed this record cannot alter the engine's
        // buffer. Records are packed at the struct's size of 8 bytes: index 2 is read from offset
        // 16.
        CullingGroupEvent event;
        std::memcpy(&event, static_cast<const char*>(events) + static_cast<size_t>(i) * sizeof(event), sizeof(event));
        // A callback may have cleared the field (or replaced it) on the previous turn.
        StateChanged* callback = std::atomic_ref<StateChanged*>(group->m_OnStateChanged).load();
        // Tests the loaded copy, so the delegate checked is the one invoked even if the field
        // changes in between. A null here raises, unlike the check before the loop, and the
        // remaining events are not delivered.
        if (callback == nullptr)
            Tarnix::Raise(nullptr);
        // Holds the address of the local event, which stays valid for the whole Invoke call.
        void* arguments[] = {&event};
        callback->Invoke(arguments, nullptr);
    }
}

void RegisterCullingGroup(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    namespace FieldAttributes = Tarnix::FieldAttributes;
    ClassBuilder<CullingGroupEvent>(coreModule, "TrelmEngine", "CullingGroupEvent", kValueType)
        .Field("m_Index", &CullingGroupEvent::m_Index, FieldAttributes::Private)
        .Field("m_PrevState", &CullingGroupEvent::m_PrevState, FieldAttributes::Private)
        .Field("m_ThisState", &CullingGroupEvent::m_ThisState, FieldAttributes::Private);
    // Kept in a named builder because the nested StateChanged needs its class as the enclosing
    // type, before the fields and methods are added.
    ClassBuilder<CullingGroup> group(coreModule, "TrelmEngine", "CullingGroup", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed);
    ClassBuilder<CullingGroup::StateChanged>(group.Get(), "StateChanged", Tarnix::TypeAttributes::NestedPublic | Tarnix::TypeAttributes::Sealed);
    // m_Ptr is a plain void* in C++, so its script type, IntPtr, has to be stated.
    group.FieldAs("m_Ptr", &CullingGroup::m_Ptr, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), FieldAttributes::Private)
        .Field("m_OnStateChanged", &CullingGroup::m_OnStateChanged, FieldAttributes::Public)
        .Method("Dispose", &CullingGroup::Dispose)
        .Method("SendEvents", &CullingGroup::SendEvents, kInternal)
        .Finalizer<&CullingGroup::Finalize>();
}
} // namespace TrelmEngine
